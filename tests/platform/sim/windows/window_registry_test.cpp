/*
 * Checks how windows registered by this application and windows of other applications share one
 * front-to-back order, and what the window server reports about them. Own windows enter through
 * host.windowRegistry and foreign ones through world->windows(), and both then appear in the same
 * list. Own frames are given in AppKit coordinates, measured up from the bottom of the primary
 * display, while the world keeps frames measured down from its top, so the tests convert wherever
 * the two meet.
 */
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::platform::sim {
namespace {

class WindowRegistryTest : public SimWorldTest {
protected:
    Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    // The given windows in the registry's order, front to back.
    std::vector<WindowNumber> orderOf(std::initializer_list<WindowNumber> numbers) {
        // Walks the registry's list and not the given numbers, so the result shows the real order.
        // Windows that were not asked about are passed over, and a number that is gone makes the
        // result shorter, which fails the comparison.
        std::vector<WindowNumber> order;
        for (const SimWindow& window : world->windows().list()) {
            if (std::find(numbers.begin(), numbers.end(), window.number) != numbers.end()) {
                order.push_back(window.number);
            }
        }
        return order;
    }

    // Registers a window of this application and orders it above with no other window named, which
    // puts it at the front of its level. A later call with the same level therefore stands in
    // front of an earlier one.
    WindowNumber own(std::int32_t level, Rect frame, bool ignoresMouse = false) {
        OwnWindowState state;
        state.level = level;
        state.frame = frame;
        state.ignoresMouseEvents = ignoresMouse;
        state.isNonActivating = true;
        const WindowNumber number = host.windowRegistry->registerWindow(state);
        host.windowRegistry->order(number, WindowOrdering::above);
        return number;
    }

    // Opens a browser window from an AppKit frame, so that a test can place it with the same
    // numbers as its own windows. With a primary display 900 high, Rect(100, 0, 300, 300) is
    // stored with its top at 900 - 0 - 300 = 600.
    WindowNumber foreign(std::int32_t level, Rect appKitFrame) {
        SimWindowOptions options;
        options.level = level;
        options.frame = windowServerRectFromAppKit(appKitFrame, world->windows().primaryHeight());
        return world->windows().open(browser(), options);
    }
};

TEST_F(WindowRegistryTest, LevelsOrderOurWindowsAndOtherApplicationsTogether) {
    const WindowNumber dock = own(windowLevel(WindowLevelKey::dock), Rect(0, 0, 400, 100));
    const WindowNumber normal = foreign(0, Rect(0, 0, 400, 100));
    const WindowNumber status = own(windowLevel(WindowLevelKey::status), Rect(0, 0, 400, 100));
    const WindowNumber second = own(windowLevel(WindowLevelKey::dock), Rect(0, 0, 400, 100));
    // The level decides first, whoever owns the window. Within the dock level the later window is
    // in front.
    EXPECT_EQ(orderOf({dock, normal, status, second}), (std::vector{status, second, dock, normal}));

    // Ordering relative to a window in the same level, and to the back of the level.
    host.windowRegistry->order(second, WindowOrdering::below, dock);
    EXPECT_EQ(orderOf({dock, normal, status, second}), (std::vector{status, dock, second, normal}));
    host.windowRegistry->order(dock, WindowOrdering::below);
    // Without a window to stand below, the order goes to the back of the level and no further:
    // dock passes behind second but stays in front of normal.
    EXPECT_EQ(orderOf({dock, normal, status, second}), (std::vector{status, second, dock, normal}));

    // A level change puts the window at the front of its new level.
    OwnWindowState state;
    state.level = 0;
    // The same frame the window already has, so the new place in the order comes from the level.
    state.frame = Rect(0, 0, 400, 100);
    state.isVisible = true;
    host.windowRegistry->update(status, state);
    EXPECT_EQ(orderOf({dock, normal, status, second}), (std::vector{second, dock, status, normal}));
    // The same order with the browser's window left out.
    EXPECT_EQ(host.windowRegistry->ownWindowsFrontToBack(), (std::vector{second, dock, status}));
}

TEST_F(WindowRegistryTest, WindowAtPointAnswersForEveryApplicationAndSkipsWindowsThatIgnoreTheMouse) {
    const WindowNumber low = own(windowLevel(WindowLevelKey::normal), Rect(0, 0, 300, 300));
    // The frames overlap in steps across: low covers 0 to 300, middle 100 to 400 and high 200 to
    // 500. The overlay lies over all of them but ignores the mouse.
    const WindowNumber middle = foreign(windowLevel(WindowLevelKey::modalPanel), Rect(100, 0, 300, 300));
    const WindowNumber high = own(windowLevel(WindowLevelKey::dock), Rect(200, 0, 300, 300));
    const WindowNumber overlay = own(windowLevel(WindowLevelKey::popUpMenu), Rect(0, 0, 600, 300), true);
    ASSERT_NE(overlay, 0U);

    struct Case {
        Point point;
        WindowNumber expected;
    };
    // At 250 all three windows overlap and the highest level wins. At 550 there is only the
    // overlay, which does not count, and a height of 310 is just above every frame.
    const Case cases[] = {
        {Point(50, 50), low},   {Point(150, 50), middle}, {Point(250, 50), high},
        {Point(450, 50), high}, {Point(550, 50), 0},      {Point(50, 310), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host.windowServer->windowNumberAt(c.point), c.expected) << c.point.description();
    }
    // Searching behind a window finds the next one down.
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(250, 50), high), middle);
    // The low window of ours also covers this point, but the browser's window is in front of it
    // there, so the answer is no window of ours.
    EXPECT_EQ(ownWindowAt(*host.windowServer, *host.windowRegistry, Point(150, 50)), 0U);
    EXPECT_EQ(ownWindowAt(*host.windowServer, *host.windowRegistry, Point(250, 50)), high);

    const auto all = host.windowServer->windowNumbers(WindowNumberScope::allApplications);
    const auto ours = host.windowServer->windowNumbers(WindowNumberScope::ownApplication);
    ASSERT_TRUE(all && ours);
    // The overlay is listed here although it is never found at a point: ignoring the mouse affects
    // the search by point and not the list of numbers.
    EXPECT_EQ(*ours, (std::vector{overlay, high, low}));
    EXPECT_NE(std::find(all->begin(), all->end(), middle), all->end());
}

TEST_F(WindowRegistryTest, ChildWindowsStandByTheirParentMoveWithItAndHideWithIt) {
    const WindowNumber parent = own(0, Rect(0, 0, 100, 100));
    const WindowNumber above = own(0, Rect(10, 10, 20, 20));
    const WindowNumber below = own(0, Rect(50, 50, 20, 20));
    const WindowNumber other = foreign(0, Rect(0, 0, 100, 100));
    ASSERT_TRUE(host.windowRegistry->addChildWindow(parent, above, WindowOrdering::above));
    ASSERT_TRUE(host.windowRegistry->addChildWindow(parent, below, WindowOrdering::below));
    // A window cannot become the parent of its own parent, nor of itself. Either would close a
    // loop that moving or hiding along the children could not finish.
    EXPECT_FALSE(host.windowRegistry->addChildWindow(above, parent, WindowOrdering::above));
    EXPECT_FALSE(host.windowRegistry->addChildWindow(parent, parent, WindowOrdering::above));
    // Adding the children has not moved the family past the browser's window, which was opened
    // last on the same level.
    EXPECT_EQ(orderOf({parent, above, below, other}), (std::vector{other, above, parent, below}));

    // Bringing the parent forward brings its children along.
    host.windowRegistry->order(parent, WindowOrdering::above);
    EXPECT_EQ(orderOf({parent, above, below, other}), (std::vector{above, parent, below, other}));

    OwnWindowState state;
    // The parent moves by 100 across and 200 up, and each child by the same amount: the one at
    // (10, 10) goes to (110, 210) and the one at (50, 50) to (150, 250).
    state.frame = Rect(100, 200, 100, 100);
    state.isVisible = true;
    host.windowRegistry->update(parent, state);
    const double height = world->windows().primaryHeight();
    EXPECT_EQ(appKitRectFromWindowServer(world->windows().window(above)->frame, height), Rect(110, 210, 20, 20));
    EXPECT_EQ(appKitRectFromWindowServer(world->windows().window(below)->frame, height), Rect(150, 250, 20, 20));

    state.isVisible = false;
    host.windowRegistry->update(parent, state);
    EXPECT_FALSE(world->windows().window(above)->onScreen);
    // The point is inside the moved frames of both the parent and the child above it, so 0 shows
    // that neither can be hit any more.
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(115, 215)), 0U);

    host.windowRegistry->removeChildWindow(parent, above);
    // The parent is still hidden. Once released, the child no longer follows it and is shown
    // again.
    EXPECT_TRUE(world->windows().window(above)->onScreen);
}

TEST_F(WindowRegistryTest, AnUpdateThatChangesNothingAnnouncesNothingAndAChangeIsAnnouncedOnce) {
    OwnWindowState state;
    state.frame = Rect(0, 0, 100, 100);
    state.isVisible = true;
    state.title = "Palette";
    const WindowNumber number = host.windowRegistry->registerWindow(state);
    // Done before the counter is connected, so that anything this first update settles is not
    // counted.
    host.windowRegistry->update(number, state);
    int announced = 0;
    const Connection counting = world->windows().windowsChanged().connect([&announced] { ++announced; });
    // The revision is compared as well as the count, since a change could raise it without being
    // announced.
    const std::uint64_t revision = world->windows().revision();

    host.windowRegistry->update(number, state);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(world->windows().revision(), revision);

    // A move and a new title in one update: one announcement, and the list shows both.
    state.frame = Rect(40, 50, 100, 100);
    state.title = "Moved";
    host.windowRegistry->update(number, state);
    EXPECT_EQ(announced, 1);
    const std::optional<SimWindow> moved = world->windows().window(number);
    ASSERT_TRUE(moved);
    // The world holds the frame measured from the top, so it is turned back before it is compared
    // with the state that was sent.
    EXPECT_EQ(appKitRectFromWindowServer(moved->frame, world->windows().primaryHeight()), state.frame);
    EXPECT_EQ(moved->title, "Moved");
}

TEST_F(WindowRegistryTest, OurWindowsAreListedUnderOurNameWithTheirAlpha) {
    OwnWindowState state;
    state.frame = Rect(0, 0, 10, 10);
    state.alpha = 0.5;
    state.isVisible = true;
    state.title = "Palette";
    const WindowNumber number = host.windowRegistry->registerWindow(state);
    // The second value leaves desktop windows in, so the entry is searched for by its number and
    // not by its place.
    const auto entries = host.windowServer->copyWindowInfo({WindowListScope::all, false});
    ASSERT_TRUE(entries);
    const auto entry = std::find_if(entries->begin(), entries->end(), [number](const PlistValue& value) {
        // The braces allow only a widening conversion, so a window number that did not fit would
        // fail to compile.
        return value.asDictionary()->find(kCGWindowNumber)->asInt64() == std::int64_t{number};
    });
    ASSERT_NE(entry, entries->end());
    EXPECT_EQ(entry->asDictionary()->find(kCGWindowOwnerPID)->asInt64(), host.windowRegistry->ownPid());
    EXPECT_EQ(entry->asDictionary()->find(kCGWindowAlpha)->asNumber(), 0.5);
    host.windowRegistry->unregisterWindow(number);
    // Unregistering removes the window from the world altogether and does not merely take it off
    // screen.
    EXPECT_FALSE(world->windows().window(number));
}

} // namespace
} // namespace zelmar::platform::sim
