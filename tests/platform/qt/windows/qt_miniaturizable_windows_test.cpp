/*
 * Checks how panels on a window stack are described by QtMiniaturizableWindows and which notices
 * it sends when they are miniaturized, brought back or closed. The fixture builds it over the same
 * stack as the panels and collects each notice with its window number. Tests change a window
 * through that object or through Qt itself, then look the window up again by number, since an
 * earlier description does not follow later changes.
 */
#include "platform/qt/windows/qt_miniaturizable_windows.h"

#include "platform/qt/windows/panel.h"
#include "support/qt/qt_application.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <memory>
#include <tuple>
#include <vector>

namespace zelmar::platform::qt {
namespace {

class QtMiniaturizableWindowsTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        sim::SimWorldTest::SetUp();
        stack = std::make_unique<QtWindowStack>(*host.windowRegistry);
        windows = std::make_unique<QtMiniaturizableWindows>(*stack);
        connection = windows->notices().connect(
            [this](WindowNotice notice, WindowNumber number, std::uint64_t) { notices.emplace_back(notice, number); });
    }
    // Undone in the reverse order of SetUp: first the connection, so that no notice is collected
    // during the teardown, then the windows object, then the stack it was built over.
    void TearDown() override {
        connection.disconnect();
        windows.reset();
        stack.reset();
    }

    // Asks for the whole list at each call and returns a copy of the match, or nothing when no
    // window has the number.
    std::optional<MiniaturizableWindow> find(WindowNumber number) const {
        for (const MiniaturizableWindow& window : windows->windows()) {
            if (window.number == number) {
                return window;
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<QtWindowStack> stack;
    std::unique_ptr<QtMiniaturizableWindows> windows;
    Connection connection;
    std::vector<std::tuple<WindowNotice, WindowNumber>> notices;
};

TEST_F(QtMiniaturizableWindowsTest, AWindowWithAMinimizeButtonIsMiniaturizableAndAPanelIsNot) {
    // With keepsOwnFlags the panel leaves the widget's flags alone, so the plain Qt::Window
    // decides which title bar buttons there are, here including the minimize button.
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Window);
    widget->setWindowTitle("Settings");
    Panel titled(*stack, std::move(widget), PanelStyle::keepsOwnFlags);
    titled.setFrame(Rect(100, 100, 300, 200));
    titled.orderFront();
    Panel borderless(*stack);
    borderless.orderFront();
    Panel withoutButton(*stack, PanelStyle::titled);
    withoutButton.orderFront();

    const std::optional<MiniaturizableWindow> settings = find(titled.windowNumber());
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->isPanel);
    EXPECT_TRUE(settings->isMiniaturizable);
    EXPECT_TRUE(settings->isVisible);
    ASSERT_TRUE(settings->miniaturizeButton);
    EXPECT_FALSE(settings->miniaturizeButton->frame) << "the window manager draws it where it likes";
    EXPECT_EQ(settings->miniwindowTitle, "Settings");
    EXPECT_NE(settings->instance, 0U);
    EXPECT_EQ(find(titled.windowNumber())->instance, settings->instance) << "the same object, the same instance";

    const std::optional<MiniaturizableWindow> panel = find(borderless.windowNumber());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isPanel);
    EXPECT_FALSE(panel->isMiniaturizable);
    EXPECT_FALSE(panel->miniaturizeButton);

    // The third combination: a titled panel is no panel in this description and still cannot be
    // miniaturized, so neither answer may be derived from the other.
    const std::optional<MiniaturizableWindow> titledPanel = find(withoutButton.windowNumber());
    ASSERT_TRUE(titledPanel);
    EXPECT_FALSE(titledPanel->isPanel);
    EXPECT_FALSE(titledPanel->isMiniaturizable) << "its title bar has only the close button";
}

TEST_F(QtMiniaturizableWindowsTest, MiniaturizingAsksTheWindowAndItsStateChangeIsANotice) {
    Panel titled(*stack, std::make_unique<QWidget>(nullptr, Qt::Window), PanelStyle::keepsOwnFlags);
    titled.orderFront();
    const WindowNumber number = titled.windowNumber();

    ASSERT_TRUE(windows->miniaturize(number));
    // The change of state may arrive as an event, so the queue is run before the state and the
    // notices are read.
    QApplication::processEvents();
    EXPECT_TRUE(find(number)->isMiniaturized);
    EXPECT_FALSE(find(number)->isVisible);
    // Searches the notices instead of comparing the whole list, because ordering the window in may
    // have added others before.
    EXPECT_NE(std::find(notices.begin(), notices.end(), std::tuple(WindowNotice::didMiniaturize, number)),
              notices.end());

    ASSERT_TRUE(windows->deminiaturize(number));
    QApplication::processEvents();
    EXPECT_FALSE(find(number)->isMiniaturized);
    EXPECT_NE(std::find(notices.begin(), notices.end(), std::tuple(WindowNotice::didDeminiaturize, number)),
              notices.end());
    EXPECT_FALSE(windows->miniaturize(number + 1000)) << "no such window";
}

TEST_F(QtMiniaturizableWindowsTest, AModalWindowOfItsOwnIsAnAttachedSheet) {
    Panel titled(*stack, PanelStyle::titled);
    titled.orderFront();
    EXPECT_FALSE(find(titled.windowNumber())->hasAttachedSheet);
    // A child of the titled widget that lives on the stack. It is declared after the panel so that
    // it is destroyed first; otherwise the parent would try to delete it.
    QDialog sheet(&titled.widget());
    // Set before show(), because Qt applies a change of modality only when the window is next
    // shown.
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_TRUE(find(titled.windowNumber())->hasAttachedSheet);
    sheet.hide();
}

TEST_F(QtMiniaturizableWindowsTest, ClosingAWindowIsANoticeBeforeItGoes) {
    Panel titled(*stack, PanelStyle::titled);
    titled.orderFront();
    // close() delivers its close event within the call, so no event turn is needed. The panel
    // object is still alive, which keeps its number valid for the check.
    titled.widget().close();
    EXPECT_NE(std::find(notices.begin(), notices.end(), std::tuple(WindowNotice::willClose, titled.windowNumber())),
              notices.end());
}

} // namespace
} // namespace zelmar::platform::qt
