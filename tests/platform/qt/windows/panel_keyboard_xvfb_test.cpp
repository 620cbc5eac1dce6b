// Panels and the keyboard on a real X server (Xvfb) without a window manager, as `make run` shows
// them: nothing gives a clicked window the focus there but the panel itself. The X server's test
// extension clicks and types as the user. Skipped on the offscreen platform; ctest runs it under
// xvfb-run (see tests/CMakeLists.txt).

#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/panel.h"
#include "support/qt/qt_application.h"
#include "support/qt/x_test_pointer.h"
#include "support/sim/sim_world_fixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zelmar::platform::qt {
namespace {

class PanelKeyboardXvfbTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        if (!test_support::XTestPointer::isAvailable()) {
            GTEST_SKIP() << "built without the X test extension's library (libxtst-dev)";
        }
        pointer = test_support::XTestPointer::open();
        ASSERT_TRUE(pointer) << "the X server has no test extension";
        sim::SimWorldTest::SetUp();
        stack = std::make_unique<QtWindowStack>(*host.windowRegistry);
    }
    void TearDown() override {
        panels.clear();
        stack.reset();
    }

    // A shown panel of `style` holding one text field.
    QLineEdit& fieldPanel(PanelStyle style, Rect frame) {
        auto widget = std::make_unique<QWidget>();
        auto* field = new QLineEdit(widget.get());
        (new QVBoxLayout(widget.get()))->addWidget(field);
        Panel& panel = *panels.emplace_back(std::make_unique<Panel>(*stack, std::move(widget), style));
        panel.setFrame(frame);
        panel.orderFront();
        return *field;
    }

    void click(const QWidget& widget) {
        const QPoint at = widget.mapToGlobal(widget.rect().center());
        pointer->moveTo(at.x(), at.y());
        pointer->press();
        pointer->release();
    }

    // Runs Qt's events until `done` holds, for at most about four seconds.
    static bool runUntil(const std::function<bool()>& done) {
        for (int round = 0; round < 200; ++round) {
            if (done()) {
                return true;
            }
            QEventLoop turn;
            QTimer::singleShot(20, &turn, &QEventLoop::quit);
            turn.exec();
        }
        return done();
    }

    std::unique_ptr<test_support::XTestPointer> pointer;
    std::unique_ptr<QtWindowStack> stack;
    std::vector<std::unique_ptr<Panel>> panels;
};

TEST_F(PanelKeyboardXvfbTest, AClickGivesTheKeyboardToAPanelThatTakesTextButNotToANonActivatingOne) {
    QLineEdit& typed = fieldPanel(PanelStyle::borderlessTakingKeyboard, Rect(100, 500, 240, 60));
    QLineEdit& untyped = fieldPanel(PanelStyle::borderlessNonActivating, Rect(100, 300, 240, 60));
    ASSERT_TRUE(runUntil([&] { return typed.isVisible() && untyped.isVisible(); }));
    EXPECT_FALSE(typed.window()->isActiveWindow()) << "showing it takes no keyboard";

    click(typed);
    ASSERT_TRUE(runUntil([&] { return typed.window()->isActiveWindow(); })) << "the click gives no keyboard";
    pointer->type("Scratch");
    EXPECT_TRUE(runUntil([&] { return typed.text() == "Scratch"; })) << typed.text().toStdString();

    // A click on a non-activating panel leaves the keyboard where it was.
    click(untyped);
    pointer->type("pad");
    EXPECT_TRUE(runUntil([&] { return typed.text() == "Scratchpad"; })) << typed.text().toStdString();
    EXPECT_TRUE(untyped.text().isEmpty());
    EXPECT_FALSE(untyped.window()->isActiveWindow());
}

} // namespace
} // namespace zelmar::platform::qt
