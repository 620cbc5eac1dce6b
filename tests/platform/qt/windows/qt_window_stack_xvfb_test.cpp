// The window stack on an X server without a window manager: a panel ordered front beneath panels of
// a higher level ends above every other program's window and beneath those panels, and the server
// moves it alone, whatever number of panels stands in front of it. Skipped on the offscreen
// platform; ctest runs it under xvfb-run (see tests/CMakeLists.txt).

#include "platform/qt/windows/panel.h"
#include "support/qt/qt_application.h"
#include "support/qt/x_stacking_watch.h"
#include "support/sim/sim_world_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zelmar::platform::qt {
namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Another program's window, mapped on a connection of its own; `raise` raises it over everything.
class OtherProgramsWindow {
public:
    OtherProgramsWindow() : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t background = screen->white_pixel;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        xcb_map_window(connection_, window_);
        sync();
    }
    ~OtherProgramsWindow() { xcb_disconnect(connection_); }
    OtherProgramsWindow(const OtherProgramsWindow&) = delete;
    OtherProgramsWindow& operator=(const OtherProgramsWindow&) = delete;

    xcb_window_t window() const { return window_; }
    void raise() {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        sync();
    }
    // The root's children, bottom to top, once the server carried out every request made so far.
    std::vector<xcb_window_t> stack() {
        const Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
        if (!tree) {
            return {};
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        return {children, children + xcb_query_tree_children_length(tree.get())};
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
};

class QtWindowStackXvfbTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server (runs under xvfb-run)";
        }
        sim::SimWorldTest::SetUp();
        stack = std::make_unique<QtWindowStack>(*host.windowRegistry);
    }
    void TearDown() override {
        panels.clear();
        stack.reset();
    }

    Panel& shown(int level) {
        panels.push_back(std::make_unique<Panel>(*stack));
        Panel& panel = *panels.back();
        panel.setLevel(level);
        panel.setFrame(Rect(0, 0, 100, 100));
        panel.orderFront();
        return panel;
    }
    static xcb_window_t idOf(const Panel& panel) { return static_cast<xcb_window_t>(panel.widget().winId()); }

    std::unique_ptr<QtWindowStack> stack;
    std::vector<std::unique_ptr<Panel>> panels;
};

// A palette window ordered front beneath the windows of a higher level of a hundred palettes
// raised each of them again, one restack of the server and a round trip each.
TEST_F(QtWindowStackXvfbTest, APanelOrderedFrontBeneathHigherOnesEndsAboveOtherWindowsAndMovesAlone) {
    for (const bool otherOnTop : {false, true}) {
        SCOPED_TRACE(otherOnTop ? "another program's window on top" : "another program's window beneath");
        panels.clear();
        OtherProgramsWindow other;
        std::vector<Panel*> high;
        for (int number = 0; number < 5; ++number) {
            high.push_back(&shown(windowLevel(WindowLevelKey::popUpMenu)));
        }
        if (otherOnTop) {
            other.raise();
        }
        test_support::XStackingWatch watch;
        ASSERT_TRUE(watch.isOpen());
        Panel& low = shown(0);

        // Ours in the registry's order, back to front, then where the server stands them.
        std::vector<xcb_window_t> expected;
        const std::vector<WindowNumber> order = host.windowRegistry->ownWindowsFrontToBack();
        for (auto number = order.rbegin(); number != order.rend(); ++number) {
            for (const auto& panel : panels) {
                if (panel->windowNumber() == *number) {
                    expected.push_back(idOf(*panel));
                }
            }
        }
        ASSERT_EQ(expected.front(), idOf(low));
        // What Qt asked of the server on its own connection, carried out.
        xcb_connection_t* qtConnection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        std::free(xcb_get_input_focus_reply(qtConnection, xcb_get_input_focus(qtConnection), nullptr));
        const std::vector<xcb_window_t> serverStack = other.stack();
        std::vector<xcb_window_t> ours;
        std::ranges::copy_if(serverStack, std::back_inserter(ours), [&](xcb_window_t window) {
            return std::ranges::find(expected, window) != expected.end();
        });
        EXPECT_EQ(ours, expected) << "the registry's order";
        const auto place = [&](xcb_window_t window) { return std::ranges::find(serverStack, window); };
        EXPECT_LT(place(other.window()), place(idOf(low))) << "ordered front over another program's window";
        for (const Panel* panel : high) {
            EXPECT_EQ(watch.wasRestacked(idOf(*panel)), otherOnTop)
                << "a panel in front moves only where another window came above it";
        }
    }
}

} // namespace
} // namespace zelmar::platform::qt
