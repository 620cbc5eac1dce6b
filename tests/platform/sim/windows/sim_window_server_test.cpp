/*
 * Opens, changes and closes windows in a simulated world and checks what can then be asked about
 * them: list entries, the Space a window is on and the window at a point. Changes go in through
 * world->windows(), world->desktop() and world->apps(), while most answers are read back through
 * host.windowServer, so a test sees both ends of the same state. Failures are arranged through
 * world->faults() just before the call they are meant to hit.
 */
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/windows/window_spaces.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::platform::sim {
namespace {

SimWindowOptions at(Rect frame) {
    SimWindowOptions options;
    options.frame = frame;
    return options;
}

class SimWindowServerTest : public SimWorldTest {
protected:
    // Without the windows the default scenario opens at start: the tests count those they open.
    void SetUp() override {
        Scenario scenario = defaultScenario();
        scenario.windows.clear();
        createWorld(scenario);
    }

    // Looks the process up at each call, so the result follows a relaunch. The browser must be
    // running, because the lookup is dereferenced here.
    Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    // The applications' windows: the desktop's own windows left out.
    std::vector<PlistValue> list(WindowListScope scope = WindowListScope::all) {
        std::optional<std::vector<PlistValue>> entries = host.windowServer->copyWindowInfo({scope, true});
        EXPECT_TRUE(entries);
        // A missing list has already failed the expectation above. The empty vector lets the test
        // go on to its own checks.
        return entries.value_or(std::vector<PlistValue>{});
    }
};

TEST_F(SimWindowServerTest, EntriesCarryTheWindowServerKeysWithTheirTypes) {
    // The four numbers of the frame all differ, so a swapped key in the bounds would show: X must
    // give 10 and Height 200.
    const WindowNumber number = world->windows().open(browser(), {Rect(10, 20, 300, 200), true, 3, "Start"});
    const std::vector<PlistValue> entries = list();
    ASSERT_EQ(entries.size(), 1U);
    const PlistDictionary& entry = *entries[0].asDictionary();
    EXPECT_EQ(entry.find(kCGWindowNumber)->asInt64(), number);
    EXPECT_EQ(entry.find(kCGWindowOwnerPID)->asInt64(), browser());
    EXPECT_EQ(entry.find(kCGWindowIsOnscreen)->asBool(), true);
    EXPECT_EQ(entry.find(kCGWindowLayer)->asInt64(), 3);
    EXPECT_EQ(*entry.find(kCGWindowName)->asString(), "Start");
    const PlistDictionary& bounds = *entry.find(kCGWindowBounds)->asDictionary();
    EXPECT_EQ(bounds.find("X")->asNumber(), 10);
    EXPECT_EQ(bounds.find("Height")->asNumber(), 200);
}

TEST_F(SimWindowServerTest, TheSpaceOfAWindowIsAskedThroughThePrivateCallWhichMayBeMissingOrMalformed) {
    const WindowNumber placed = world->windows().open(browser(), at(Rect(10, 20, 300, 200)));
    const WindowNumber unplaced = world->windows().open(browser(), at(Rect(40, 60, 300, 200)));
    // Both windows are opened alike, so this call alone accounts for the different answers below.
    world->desktop().setOnNoSpace(unplaced, true);
    EXPECT_EQ(windowHasAssignedSpace(*host.windowServer, placed), true);
    EXPECT_EQ(windowHasAssignedSpace(*host.windowServer, unplaced), false);
    // A number that names no window is on no Space either.
    EXPECT_EQ(windowHasAssignedSpace(*host.windowServer, 99999), false);
    world->faults().on("WindowServer.copySpacesForWindows").fail(Error::posix(EIO));
    // Not knowing is kept apart from knowing there is none: a failed, malformed or missing call
    // gives nullopt, while the unknown number above gave false.
    EXPECT_EQ(windowHasAssignedSpace(*host.windowServer, placed), std::nullopt);
    world->desktop().setSpacesCall(WorldDesktop::SpacesCall::malformed);
    EXPECT_EQ(windowHasAssignedSpace(*host.windowServer, placed), std::nullopt);
    world->desktop().setSpacesCall(WorldDesktop::SpacesCall::missing);
    EXPECT_FALSE(host.windowServer->spacesForWindowsCall());
    EXPECT_EQ(windowHasAssignedSpace(*host.windowServer, placed), std::nullopt);
}

TEST_F(SimWindowServerTest, MinimizedHiddenAndOrderedOutWindowsAreOffScreen) {
    const WindowNumber minimized = world->windows().open(browser(), at(Rect(0, 100, 300, 200)));
    const WindowNumber orderedOut = world->windows().open(browser(), at(Rect(0, 100, 300, 200)));
    world->windows().setMinimized(minimized, true);
    world->windows().setOnScreen(orderedOut, false);
    world->windows().open(browser(), at(Rect(0, 100, 300, 200)));
    // Three windows are open, one minimized and one ordered out, which leaves one on screen. The
    // full list still counts all three.
    EXPECT_EQ(list(WindowListScope::onScreenOnly).size(), 1U);
    EXPECT_EQ(list().size(), 3U);

    // Hiding the application takes away the one window that was left on screen.
    world->windows().setApplicationHidden(browser(), true);
    EXPECT_TRUE(list(WindowListScope::onScreenOnly).empty());
}

TEST_F(SimWindowServerTest, WindowsOfAQuitProcessLeaveAndAFaultAnswersNoList) {
    // Kept in a variable because browser() can no longer find the process once it has quit.
    const Pid pid = browser();
    world->windows().open(pid, at(Rect(0, 100, 300, 200)));
    ASSERT_TRUE(world->apps().quit(pid));
    EXPECT_TRUE(list().empty());
    // 0 is the number that stands for no window, so opening one for a process that is gone is
    // refused.
    EXPECT_EQ(world->windows().open(pid, at(Rect(0, 100, 300, 200))), 0U);

    world->faults().on("WindowServer.copyWindowInfo").fail(Error{});
    EXPECT_FALSE(host.windowServer->copyWindowInfo({}));
    // The fault is spent by the single call above, so the same question is answered again.
    EXPECT_TRUE(host.windowServer->copyWindowInfo({}));
}

// The window at a point is asked on every pointer move, from a list kept between changes: each
// change that moves a window off the point, or out of the list, shows at once.
TEST_F(SimWindowServerTest, TheWindowAtAPointFollowsEveryChangeOfTheWindows) {
    WorldWindows& windows = world->windows();
    // Lies inside the frame used below, which spans 0 to 300 across and 100 to 300 down. Moving
    // the left edge to 500 takes the window off it.
    const Point point(50, 150);
    // The quit has to stay last: each turn of the loop begins with browser(), which needs the
    // process to be running.
    const std::vector<std::pair<std::string, std::function<void(WindowNumber)>>> changes = {
        {"moved", [&](WindowNumber number) { windows.setFrame(number, Rect(500, 100, 300, 200)); }},
        {"ignoring the mouse", [&](WindowNumber number) { windows.setIgnoresMouseEvents(number, true); }},
        {"ordered out", [&](WindowNumber number) { windows.setOnScreen(number, false); }},
        {"minimized", [&](WindowNumber number) { windows.setMinimized(number, true); }},
        {"closed", [&](WindowNumber number) { windows.close(number); }},
        {"its application hidden", [&](WindowNumber) { windows.setApplicationHidden(browser(), true); }},
        {"its application quit", [&](WindowNumber) { world->apps().quit(browser()); }},
    };
    for (const auto& [name, change] : changes) {
        const Pid pid = browser();
        const WindowNumber number = windows.open(pid, at(Rect(0, 100, 300, 200)));
        ASSERT_NE(number, 0U) << name;
        // Asked before the change as well, so that a list from before the change could already be
        // kept when the second question comes.
        ASSERT_EQ(windows.windowAt(point), number) << name;
        ASSERT_EQ(windows.window(number)->frame, Rect(0, 100, 300, 200)) << name;
        change(number);
        EXPECT_EQ(windows.windowAt(point), 0U) << name;
        // Clears up for the next turn. These two calls also run after the window was closed or its
        // application quit, so they have to accept a number or a process that is gone.
        windows.setApplicationHidden(pid, false);
        windows.close(number);
    }
    // A window opened in front is found at once.
    const WindowNumber back =
        windows.open(world->apps().launch("com.example.Browser").value(), at(Rect(0, 100, 300, 200)));
    ASSERT_EQ(windows.windowAt(point), back);
    const WindowNumber front = windows.open(browser(), at(Rect(0, 100, 300, 200)));
    EXPECT_EQ(windows.windowAt(point), front);
    // With no other window named, the window goes to the front, past the one opened after it.
    windows.order(back, SimOrdering::above);
    EXPECT_EQ(windows.windowAt(point), back);
}

} // namespace
} // namespace zelmar::platform::sim
