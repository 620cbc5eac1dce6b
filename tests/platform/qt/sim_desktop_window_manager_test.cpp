// The simulated desktop beside a real window manager (openbox on the virtual X server; see
// tests/CMakeLists.txt): a desktop-type window kept below, it stays beneath a palette-like window
// kept above and an ordinary window, also after a click on it. Skipped where no window manager runs.

#include "platform/qt/desktop/sim_desktop.h"

#include "platform/sim/desktop_scene.h"

#include "support/qt/qt_application.h"
#include "support/qt/qt_events.h"
#include "support/qt/x_test_pointer.h"
#include "support/sim/sim_world_fixture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace zelmar::platform::qt {
namespace {

xcb_connection_t* connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow() {
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atomNamed(const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The windows of a property of the root window (the window manager's lists), in its order.
std::vector<xcb_window_t> rootWindows(const char* property) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection(),
            xcb_get_property(connection(), 0, rootWindow(), atomNamed(property), XCB_ATOM_WINDOW, 0, 1024), nullptr),
        &std::free);
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
}

// Whether `done` holds within about fifteen seconds of Qt's events.
template <typename Done> bool runUntil(Done done) {
    return test_support::runQtEventsUntil(done, 750);
}

class SimDesktopWindowManagerXvfbTest : public sim::SimWorldTest {
protected:
    void SetUp() override {
        test_support::qtApplication();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X server";
        }
        if (rootWindows("_NET_SUPPORTING_WM_CHECK").empty()) {
            GTEST_SKIP() << "no window manager runs on this X server";
        }
        if (!test_support::XTestPointer::isAvailable()) {
            GTEST_SKIP() << "built without the X test extension's library";
        }
        sim::SimWorldTest::SetUp();
    }
};

TEST_F(SimDesktopWindowManagerXvfbTest, TheDesktopStaysBelowAWindowKeptAboveAndAnOrdinaryWindowAlsoAfterAClick) {
    SimDesktop desktop(*world);
    desktop.show();
    SimDesktopWindow* shown = desktop.window(1);
    ASSERT_NE(shown, nullptr);
    QWidget palette(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    palette.setGeometry(100, 600, 300, 100);
    palette.show();
    QWidget editor;
    editor.setGeometry(500, 200, 300, 300);
    editor.show();
    const xcb_window_t desktopWindow = static_cast<xcb_window_t>(shown->winId());
    const std::vector<xcb_window_t> ours{desktopWindow, static_cast<xcb_window_t>(palette.winId()),
                                         static_cast<xcb_window_t>(editor.winId())};
    // Bottom to top, as the window manager stacks them.
    const auto stacking = [&] {
        std::vector<xcb_window_t> order;
        for (xcb_window_t window : rootWindows("_NET_CLIENT_LIST_STACKING")) {
            if (std::find(ours.begin(), ours.end(), window) != ours.end()) {
                order.push_back(window);
            }
        }
        return order;
    };
    ASSERT_TRUE(runUntil([&] { return stacking().size() == ours.size(); })) << "the window manager lists not all three";
    EXPECT_EQ(stacking().front(), desktopWindow) << "the desktop opens above a window";

    // A click on the desktop, away from the other windows, activates it and must not raise it.
    const std::unique_ptr<test_support::XTestPointer> pointer = test_support::XTestPointer::open();
    ASSERT_TRUE(pointer);
    pointer->moveTo(1000, 750);
    pointer->press();
    pointer->release();
    ASSERT_TRUE(runUntil([&] {
        const std::vector<xcb_window_t> active = rootWindows("_NET_ACTIVE_WINDOW");
        return !active.empty() && active.front() == desktopWindow;
    })) << "the click did not reach the desktop";
    EXPECT_EQ(stacking().front(), desktopWindow) << "a click raised the desktop over a window";
}

// The menu bar belongs to the desktop's picture: the window manager keeps its work area below it,
// and places a window that names no position of its own, title bar and all, beneath it.
TEST_F(SimDesktopWindowManagerXvfbTest, TheWindowManagerPlacesWindowsBelowTheMenuBar) {
    SimDesktop desktop(*world);
    desktop.show();
    ASSERT_NE(desktop.window(1), nullptr);
    const sim::DesktopDisplay display = sim::desktopScene(*world).displays.front();
    const auto barBottom = static_cast<std::uint32_t>(std::lround(display.frame.maxY() - display.menuBar.minY()));
    ASSERT_GT(barBottom, 0u);
    const auto workAreaTop = [] {
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                connection(),
                xcb_get_property(connection(), 0, rootWindow(), atomNamed("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4),
                nullptr),
            &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) {
            return std::uint32_t{0};
        }
        return static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()))[1];
    };
    EXPECT_TRUE(runUntil([&] { return workAreaTop() == barBottom; }))
        << "the work area starts at " << workAreaTop() << ", the menu bar ends at " << barBottom;

    QWidget settings;
    settings.resize(450, 420);
    settings.show();
    ASSERT_TRUE(runUntil([&] { return settings.frameGeometry().top() < settings.geometry().top(); }))
        << "the window manager gives the window no title bar";
    EXPECT_GE(settings.frameGeometry().top(), static_cast<int>(barBottom)) << "the window opens over the menu bar";
}

} // namespace
} // namespace zelmar::platform::qt
