// The Done button as the program draws it: filled with the system's control accent colour, in the
// appearance the system has, following both as they change.

#include "palette/coordination/views/companion_panel_views.h"

#include "platform/qt/qt_color.h"
#include "platform/qt/windows/qt_window_stack.h"

#include "support/qt/fake_system_appearance.h"
#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelmar::test_support {
namespace {

class DoneEditingButtonViewTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        qtApplication();
        SimWorldTest::SetUp();
        stack = std::make_unique<platform::qt::QtWindowStack>(*host.windowRegistry, host.windowServer.get());
    }
    void TearDown() override { stack.reset(); }

    // The colour inside the button, left of its title.
    static QColor fill(views::QtDoneEditingButtonView& view) {
        QWidget& widget = dynamic_cast<const platform::qt::Panel&>(view.window()).widget();
        const Size size = view.fittingSize(DoneEditingButtonTitle::doneEditing);
        widget.resize(static_cast<int>(size.width), static_cast<int>(size.height));
        const QImage image = widget.grab().toImage();
        return image.pixelColor(8, image.height() / 2);
    }
    static bool near(const QColor& shown, const Color& expected) {
        const QColor wanted = platform::qt::toQColor(expected);
        return std::abs(shown.red() - wanted.red()) <= 2 && std::abs(shown.green() - wanted.green()) <= 2 &&
               std::abs(shown.blue() - wanted.blue()) <= 2;
    }

    std::unique_ptr<platform::qt::QtWindowStack> stack;
    FakeSystemAppearance appearance;
};

TEST_F(DoneEditingButtonViewTest, TheButtonIsFilledWithTheSystemsAccentColour) {
    appearance.setAccent(AccentColor::red);
    views::QtDoneEditingButtonView view(*stack, &appearance);
    view.setContent(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, {});
    EXPECT_TRUE(near(fill(view), accentColorValue(AccentColor::red, Appearance::aqua)))
        << fill(view).name().toStdString();

    appearance.setAppearance(Appearance::darkAqua);
    appearance.setAccent(AccentColor::graphite);
    EXPECT_TRUE(near(fill(view), accentColorValue(AccentColor::graphite, Appearance::darkAqua)))
        << fill(view).name().toStdString();
}

// The button moves with its palette: a release reported in the frame it had a moment ago still
// clicks it where the pointer is on screen, and one beside it on screen does not.
TEST_F(DoneEditingButtonViewTest, AReleaseIsJudgedByItsScreenPosition) {
    views::QtDoneEditingButtonView view(*stack, &appearance);
    int clicks = 0;
    view.setContent(DoneEditingButtonTitle::doneEditing, DoneEditingButtonOrientation::horizontal, [&] { ++clicks; });
    QWidget& widget = dynamic_cast<const platform::qt::Panel&>(view.window()).widget();
    const Size size = view.fittingSize(DoneEditingButtonTitle::doneEditing);
    widget.resize(static_cast<int>(size.width), static_cast<int>(size.height));
    const QPointF inside = QRectF(widget.rect()).center();
    const QPointF outside = inside + QPointF(0, 200);
    const auto release = [&](QPointF local, QPointF onScreen) {
        QMouseEvent event(QEvent::MouseButtonRelease, local, widget.mapToGlobal(onScreen), Qt::LeftButton, Qt::NoButton,
                          {});
        QCoreApplication::sendEvent(&widget, &event);
    };
    release(outside, inside);
    EXPECT_EQ(clicks, 1);
    release(inside, outside);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace zelmar::test_support
