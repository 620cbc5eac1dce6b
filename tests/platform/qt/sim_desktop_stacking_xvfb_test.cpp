// The simulated desktop without a window manager (the virtual X server of `make run`; see
// tests/CMakeLists.txt): it stays beneath every shown window, those shown before it, those shown
// after it and another program's, also after something raised it, activating the program raises
// it over none of them, and two instances' desktops on one screen do not push each other down.
// Skipped where a window manager runs, which stacks it itself.

#include "platform/qt/qt_application.h"

#include "platform/qt/desktop/sim_desktop.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_events.h"
#include "support/sim/sim_world_fixture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* qtConnection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The root's shown children on `connection`, bottom to top, once the server has carried out what
// was asked of it on that connection.
std::vector<xcb_window_t> shownStack(xcb_connection_t* connection) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const Owned<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    std::vector<xcb_window_t> shown;
    if (!tree) {
        return shown;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        const Owned<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[index]),
                                            nullptr),
            &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            shown.push_back(children[index]);
        }
    }
    return shown;
}

// Whether the server shows all of `windows` and `bottom` beneath each of them.
bool isBeneath(xcb_window_t bottom, const std::vector<xcb_window_t>& windows) {
    const std::vector<xcb_window_t> stack = shownStack(qtConnection());
    const auto place = [&](xcb_window_t window) { return std::find(stack.begin(), stack.end(), window); };
    return place(bottom) != stack.end() && std::all_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
               return place(window) != stack.end() && place(window) > place(bottom);
           });
}

// Whether `done` holds within about fifteen seconds of Qt's events.
template <typename Done> bool runUntil(Done done) {
    return test_support::runQtEventsUntil(done, 750);
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Another program's window (a file manager, a terminal), on a connection of its own; with `state`,
// it asks a window manager for that state (_NET_WM_STATE) before it is shown.
class OtherProgramsWindow {
public:
    explicit OtherProgramsWindow(const char* state = nullptr) : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t background = screen->white_pixel;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 900, 150, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
        if (state != nullptr) {
            const xcb_atom_t asked = atomNamed(connection_, state);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atomNamed(connection_, "_NET_WM_STATE"),
                                XCB_ATOM_ATOM, 32, 1, &asked);
        }
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~OtherProgramsWindow() { xcb_disconnect(connection_); }
    OtherProgramsWindow(const OtherProgramsWindow&) = delete;
    OtherProgramsWindow& operator=(const OtherProgramsWindow&) = delete;

    xcb_window_t window() const { return window_; }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
};

class SimDesktopStackingXvfbTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server";
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(qtConnection())).data->root;
        const xcb_atom_t check = atomNamed(qtConnection(), "_NET_SUPPORTING_WM_CHECK");
        const Owned<xcb_get_property_reply_t> manager(
            xcb_get_property_reply(qtConnection(),
                                   xcb_get_property(qtConnection(), 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr),
            &std::free);
        if (manager && xcb_get_property_value_length(manager.get()) > 0) {
            GTEST_SKIP() << "a window manager runs on this X server";
        }
        sim::SimWorldTest::SetUp();
    }

    static xcb_window_t idOf(const QWidget& widget) { return static_cast<xcb_window_t>(widget.winId()); }
};

TEST_F(SimDesktopStackingXvfbTest, TheDesktopStaysBeneathWindowsShownBeforeAndAfterItAndOtherProgramsWindows) {
    // An editor and a palette shown before the desktop, as a start in edit mode shows them.
    QWidget editor;
    editor.setGeometry(500, 200, 300, 300);
    editor.show();
    QWidget palette(nullptr,
                    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    palette.setAttribute(Qt::WA_ShowWithoutActivating);
    palette.setGeometry(100, 780, 400, 90);
    palette.show();
    ASSERT_TRUE(runUntil([&] { return isBeneath(idOf(editor), {}) && isBeneath(idOf(palette), {}); }));

    SimDesktop desktop(*world);
    desktop.show();
    SimDesktopWindow* shown = desktop.window(1);
    ASSERT_NE(shown, nullptr);
    const OtherProgramsWindow other;
    const std::vector<xcb_window_t> windows{idOf(editor), idOf(palette), other.window()};
    EXPECT_TRUE(runUntil([&] { return isBeneath(idOf(*shown), windows); }))
        << "the desktop covers a window shown before it or another program's";

    // Raised (as an activation of the program used to raise it), it goes back beneath them.
    const std::uint64_t lowered = shown->stackLowerings();
    shown->raise();
    EXPECT_TRUE(runUntil([&] { return shown->stackLowerings() > lowered && isBeneath(idOf(*shown), windows); }))
        << "the raised desktop stays over the windows";
}

TEST_F(SimDesktopStackingXvfbTest, ActivatingTheProgramWithOnlyPalettesShownRaisesNoDesktop) {
    QWidget palette(nullptr,
                    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    palette.setAttribute(Qt::WA_ShowWithoutActivating);
    palette.setGeometry(100, 780, 400, 90);
    palette.show();
    SimDesktop desktop(*world);
    desktop.show();
    SimDesktopWindow* shown = desktop.window(1);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(runUntil([&] { return isBeneath(idOf(*shown), {idOf(palette)}); }));

    // What the activation asks of the server is carried out before this thread next reads the
    // desktop's notices, so the stack is read before anything could lower the desktop again.
    QtApplication application;
    application.activate(true);
    EXPECT_TRUE(isBeneath(idOf(*shown), {idOf(palette)})) << "activating the program raised the desktop";
}

TEST_F(SimDesktopStackingXvfbTest, TheDesktopStaysBeneathAWindowThatAsksToStayBelowOthers) {
    // A desktop widget (a clock, a system monitor) is no desktop: it shows over the desktop.
    const OtherProgramsWindow widget("_NET_WM_STATE_BELOW");
    SimDesktop desktop(*world);
    desktop.show();
    SimDesktopWindow* shown = desktop.window(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(runUntil([&] { return isBeneath(idOf(*shown), {widget.window()}); }))
        << "the desktop covers a window that asks to stay below others";
}

TEST_F(SimDesktopStackingXvfbTest, TwoDesktopsStayBeneathOtherWindowsWithoutPushingEachOtherDown) {
    // Another program's window, and two instances' desktops on the one screen, the second shown after
    // the first.
    const OtherProgramsWindow other;
    SimDesktop first(*world);
    first.show();
    SimDesktop second(*world);
    second.show();
    SimDesktopWindow* one = first.window(1);
    SimDesktopWindow* two = second.window(1);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    const auto lowerings = [&] { return std::pair(one->stackLowerings(), two->stackLowerings()); };
    const auto bothBeneath = [&] {
        return isBeneath(idOf(*one), {other.window()}) && isBeneath(idOf(*two), {other.window()});
    };
    ASSERT_TRUE(runUntil(bothBeneath)) << "the desktops do not go beneath the other window";

    // Each raise of the first desktop lowers it once, and the second, which sees it come back down
    // beneath it, leaves it there: over the raises and lowerings it has read, neither lowers again.
    const auto [oneBefore, twoBefore] = lowerings();
    const std::uint64_t read = two->stackNoticesRead();
    constexpr std::uint64_t kRaises = 3;
    for (std::uint64_t raise = 1; raise <= kRaises; ++raise) {
        one->raise();
        ASSERT_TRUE(runUntil([&] { return one->stackLowerings() >= oneBefore + raise && bothBeneath(); }))
            << "the raised desktop stays over the other window";
    }
    // The second desktop's keeper hears at least a raise and a lowering each time.
    ASSERT_TRUE(runUntil([&] { return two->stackNoticesRead() >= read + 2 * kRaises; }));
    EXPECT_EQ(one->stackLowerings(), oneBefore + kRaises);
    EXPECT_EQ(two->stackLowerings(), twoBefore) << "the desktops push each other down";
}

} // namespace
} // namespace zelmar::platform::qt
