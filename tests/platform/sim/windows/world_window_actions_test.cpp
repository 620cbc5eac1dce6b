/*
 * Drives the simulated desktop the way a user does and checks what becomes of the Browser's
 * windows. Clicks, drags and key presses enter through WorldInput and Dock clicks through
 * WorldWindowActions; the effects are then read back from WorldWindows, WorldMinimizing and
 * WorldDock, which share one world. Minimizing takes simulated time: a transition exists while the
 * window flies, and the minimized flag is checked only once the clock has passed the effect's
 * duration and the executor has run. Frames of windows are in window-server space, while the
 * pointer and the Dock take AppKit points, so the helpers convert between the two.
 */
#include "platform/input/keyboard_layouts.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/input/world_keyboard.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_actions.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::platform::sim {
namespace {

using namespace std::chrono_literals;

// Other applications' windows acted on as a user would: with the pointer, the keyboard and the Dock.
class WorldWindowActionsTest : public SimWorldTest {
protected:
    // Dereferences the lookup without a check, so the Browser must be running in the fixture's
    // scenario.
    Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }
    WorldWindows& windows() { return world->windows(); }
    WorldInput& input() { return world->input(); }

    // A standard window of the Browser, in window-server space.
    WindowNumber openWindow(Rect frame, std::string title = "Start") {
        SimWindowOptions options;
        options.frame = frame;
        options.title = std::move(title);
        options.style = SimWindowStyle::standard();
        return windows().open(browser(), options);
    }

    // The middle of a window's button, as an AppKit point for the pointer.
    Point buttonPoint(WindowNumber window, WindowButton button) {
        // The frame is looked up afresh on each call, so the point follows a window that has moved
        // or been zoomed. The window must still be open, as the lookup is dereferenced.
        const Rect frame = windowButtonFrame(windows().window(window)->frame, button);
        return appKitPointFromWindowServer(Point(frame.midX(), frame.midY()), windows().primaryHeight());
    }

    // The two spaces count y from opposite edges of the primary display, so its height is needed
    // to turn one into the other.
    Point appKit(Point windowServer) { return appKitPointFromWindowServer(windowServer, windows().primaryHeight()); }

    // Carries a running Dock effect to its end. The first run lets queued work start, the clock
    // then moves by the effect's whole duration, and the second run carries out what has come due.
    void finishEffects() {
        executor.runUntilIdle();
        clock.advance(world->minimizing().effectDuration());
        executor.runUntilIdle();
    }

    // Command is put down before the key and let go after it, so that later clicks and keys of the
    // same test do not carry the modifier.
    void commandKey(std::uint16_t keyCode) {
        input().setModifiers(ModifierFlags{ModifierFlags::command});
        input().key(keyCode);
        input().setModifiers(ModifierFlags{});
    }
};

TEST_F(WorldWindowActionsTest, TheMinimizeButtonSendsTheWindowIntoTheDockAndItsTileBringsItBack) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    input().click(buttonPoint(window, WindowButton::minimize));
    // The Dock's effect runs: the window has its tile and flies towards it.
    const std::optional<MinimizeTransition> flying = world->minimizing().transition(window);
    ASSERT_TRUE(flying);
    EXPECT_TRUE(flying->minimizing);
    const std::optional<Rect> tile = world->dock().minimizedWindowTileFrame(window);
    ASSERT_TRUE(tile);
    // The Dock gives the tile in AppKit space and the transition holds it in window-server space;
    // they agree only after conversion.
    EXPECT_EQ(flying->tileFrame, windowServerRectFromAppKit(*tile, windows().primaryHeight()));
    // A flying window still counts as on screen; that changes only when the effect ends.
    EXPECT_TRUE(windows().window(window)->onScreen);
    finishEffects();
    EXPECT_TRUE(windows().window(window)->minimized);
    EXPECT_FALSE(windows().window(window)->onScreen);

    // The tile frame measured during the flight is still good here, since nothing has changed the
    // Dock's tiles in between. On the way back the window is on screen from the click on, before
    // its effect is over.
    EXPECT_TRUE(world->windowActions().clickDock(Point(tile->midX(), tile->midY())));
    EXPECT_TRUE(windows().window(window)->onScreen);
    finishEffects();
    EXPECT_FALSE(windows().window(window)->minimized);
    EXPECT_TRUE(world->dock().minimizedWindows().empty());
    EXPECT_EQ(world->apps().frontmost()->processIdentifier, browser());
}

// The application's own tile asks it to reopen: with all its windows minimized it brings back the
// one minimized last; with a window on screen it only comes to the front.
TEST_F(WorldWindowActionsTest, TheApplicationsTileBringsBackItsLastMinimizedWindowWhenNoneIsOnScreen) {
    const WindowNumber first = openWindow(Rect(100, 80, 640, 400), "First");
    const WindowNumber second = openWindow(Rect(200, 120, 640, 400), "Second");
    // Where the tile stands now: the Dock makes room for each minimized window's tile.
    const auto clickTile = [&] {
        const std::vector<DockTile> tiles = world->dock().tiles();
        const auto tile = std::find_if(tiles.begin(), tiles.end(), [](const DockTile& each) {
            return each.bundleIdentifier == "com.example.Browser";
        });
        // A failed ASSERT leaves only this lambda, not the test that calls it; it keeps the end
        // iterator from being used as an index below.
        ASSERT_NE(tile, tiles.end());
        // Tiles and item frames run in the same order, so a tile's position in the list picks its
        // frame.
        const Rect frame =
            world->dock().placement()->layout.itemFrames.at(static_cast<std::size_t>(tile - tiles.begin()));
        EXPECT_TRUE(world->windowActions().clickDock(Point(frame.midX(), frame.midY())));
    };
    // Browser windows that the scenario opened itself are put away first. One left on screen would
    // keep the last click from bringing anything back.
    for (const SimWindow& window : windows().list()) {
        if (window.owner == browser() && window.number != first && window.number != second) {
            ASSERT_TRUE(world->minimizing().minimize(window.number));
            finishEffects();
        }
    }
    // The order matters: the second window goes into the Dock before the first, so the first is
    // the one minimized last when both are there.
    ASSERT_TRUE(world->minimizing().minimize(second));
    finishEffects();

    clickTile();
    finishEffects();
    EXPECT_TRUE(windows().window(first)->onScreen);
    EXPECT_TRUE(windows().window(second)->minimized) << "a window on screen: nothing comes back";

    ASSERT_TRUE(world->minimizing().minimize(first));
    finishEffects();
    clickTile();
    finishEffects();
    EXPECT_TRUE(windows().window(first)->onScreen) << "the window minimized last comes back";
    EXPECT_FALSE(windows().window(first)->minimized);
    EXPECT_TRUE(windows().window(second)->minimized);
}

TEST_F(WorldWindowActionsTest, APressReleasedOffTheButtonDoesNothingAndATitleBarDragMovesTheWindow) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    const Point minimize = buttonPoint(window, WindowButton::minimize);
    // The pointer goes down on the button and comes up 200 points to the right, still at title bar
    // height. The window neither minimizes nor moves, so a press that starts on a button is no
    // title bar drag.
    input().drag({minimize, Point(minimize.x + 200, minimize.y)});
    EXPECT_FALSE(world->minimizing().transition(window));
    EXPECT_EQ(windows().window(window)->frame, Rect(100, 80, 640, 400));

    // The window's top is at 80, so a press at y 90 is in the title bar. The pointer travels from
    // (400, 90) to (500, 130), which is 100 across and 40 down, and the origin goes from (100, 80)
    // to (200, 120).
    input().drag({appKit(Point(400, 90)), appKit(Point(450, 100)), appKit(Point(500, 130))});
    EXPECT_EQ(windows().window(window)->frame, Rect(200, 120, 640, 400));
    // A drag in the window's body leaves it where it is.
    input().drag({appKit(Point(400, 300)), appKit(Point(500, 400))});
    EXPECT_EQ(windows().window(window)->frame, Rect(200, 120, 640, 400));
}

TEST_F(WorldWindowActionsTest, CloseClosesAndZoomFillsTheDisplayAndGoesBack) {
    const WindowNumber zoomed = openWindow(Rect(100, 80, 640, 400));
    input().click(buttonPoint(zoomed, WindowButton::zoom));
    const Rect display = windowServerRectFromAppKit(world->displays().list().front().frame, windows().primaryHeight());
    EXPECT_EQ(windows().window(zoomed)->frame.width(), display.width());
    // The zoomed window has its button in another place, so the point is worked out again from the
    // new frame. The second click restores the frame held before the first.
    input().click(buttonPoint(zoomed, WindowButton::zoom));
    EXPECT_EQ(windows().window(zoomed)->frame, Rect(100, 80, 640, 400));

    input().click(buttonPoint(zoomed, WindowButton::close));
    EXPECT_FALSE(windows().window(zoomed));
}

TEST_F(WorldWindowActionsTest, APressInAWindowOfOursTheWorldDoesNotListReachesNoWindowBeneathIt) {
    // Our settings window stands over the Browser's two windows: its switches and fields lie over
    // their buttons and title bars.
    const WindowNumber back = openWindow(Rect(100, 80, 640, 400), "Back");
    const WindowNumber front = openWindow(Rect(300, 200, 640, 400), "Front");
    // The pointer is moved first because the press takes no point of its own: it happens where the
    // pointer stands.
    const auto pressInOurs = [this](Point from, Point to) {
        input().move(from);
        input().pressInUnlistedOwnWindow();
        input().move(to);
        input().release();
    };
    const Point close = buttonPoint(back, WindowButton::close);
    pressInOurs(close, close);
    ASSERT_TRUE(windows().window(back));
    // The same path along the back window's title bar would shift it by (100, 40) if the press
    // reached it.
    pressInOurs(appKit(Point(400, 90)), appKit(Point(500, 130)));
    EXPECT_EQ(windows().window(back)->frame, Rect(100, 80, 640, 400));
    const std::vector<SimWindow> order = windows().list();
    const auto place = [&order](WindowNumber number) {
        return std::find_if(order.begin(), order.end(), [number](const SimWindow& w) { return w.number == number; });
    };
    // Windows are listed front to back, so the smaller position is the one nearer the user. A
    // press that got through would have raised the back window.
    EXPECT_LT(place(front), place(back));

    // A press in a window of ours the world lists, where it lets the pointer through, is the
    // Browser's.
    input().move(close);
    // The same point now closes the back window, which shows that the earlier press was held back
    // by the window above and not by a wrong position.
    input().pressInOwnWindow();
    input().release();
    EXPECT_FALSE(windows().window(back));
}

TEST_F(WorldWindowActionsTest, CommandMIsTheKeyThatTypesMInTheCurrentLayout) {
    struct Case {
        const char* layout;
        std::uint16_t mKey;
        // A key that types "m" on a US keyboard but not here, or none.
        std::optional<std::uint16_t> usMKey;
    };
    // Key 46 types "m" on US and Dvorak, so there is no wrong key to try there. On AZERTY it is
    // key 41, and key 46 must do nothing.
    const Case cases[] = {{"US", 46, std::nullopt}, {"AZERTY", 41, 46}, {"Dvorak", 46, std::nullopt}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.layout);
        ASSERT_TRUE(world->keyboard().select(each.layout));
        EXPECT_EQ(keyCodeTyping(*host.keyboardLayouts, u"m"), each.mKey);
        const WindowNumber window = openWindow(Rect(100, 80, 640, 400), each.layout);
        // The shortcut is meant for the frontmost application, so the Browser has to be in front
        // before the keys are pressed.
        world->apps().bringToFront(browser());
        // The wrong key goes first, while the window is still up; after the right one a transition
        // would exist anyway.
        if (each.usMKey) {
            commandKey(*each.usMKey);
            EXPECT_FALSE(world->minimizing().transition(window));
        }
        commandKey(each.mKey);
        EXPECT_TRUE(world->minimizing().transition(window));
        finishEffects();
        EXPECT_TRUE(windows().window(window)->minimized);
    }
}

TEST_F(WorldWindowActionsTest, ATapThatSwallowsTheClickKeepsItFromTheApplication) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    // An active filter may withhold events, and this one swallows both the press and the release
    // of the left button.
    const std::shared_ptr<EventTap> tap =
        host.eventTaps->createTap({TapLocation::annotatedSession, 0, TapPlacement::head, TapOption::activeFilter,
                                   eventMask({EventType::leftMouseDown, EventType::leftMouseUp})},
                                  [](std::uint32_t, TapEvent&) { return TapVerdict::swallow; });
    ASSERT_TRUE(tap);
    ASSERT_TRUE(host.eventTaps->addToRunLoop(tap, nullptr));
    input().click(buttonPoint(window, WindowButton::minimize));
    EXPECT_FALSE(world->minimizing().transition(window));

    // The same click works once the tap is gone, so it was the tap that kept the first one from
    // the window.
    host.eventTaps->invalidate(tap);
    input().click(buttonPoint(window, WindowButton::minimize));
    EXPECT_TRUE(world->minimizing().transition(window));
}

TEST_F(WorldWindowActionsTest, AnApplicationMayLagRefuseOrFailToMinimize) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    world->minimizing().setBehaviour(browser(), MinimizeBehaviour{.lag = 800ms});
    // True means only that the request was taken. With a lag of 800 ms there is no transition
    // after 799 ms, and there is one after 1 ms more.
    EXPECT_TRUE(world->minimizing().minimize(window));
    clock.advance(799ms);
    executor.runUntilIdle();
    EXPECT_FALSE(world->minimizing().transition(window));
    clock.advance(1ms);
    executor.runUntilIdle();
    EXPECT_TRUE(world->minimizing().transition(window));
    finishEffects();
    EXPECT_TRUE(windows().window(window)->minimized);

    const WindowNumber refusing = openWindow(Rect(100, 80, 640, 400));
    world->minimizing().setBehaviour(browser(), MinimizeBehaviour{.refuses = true});
    // A refusing application takes the request just like a willing one; the refusal shows only in
    // the window staying up after the effect's time has passed.
    EXPECT_TRUE(world->minimizing().minimize(refusing));
    finishEffects();
    EXPECT_FALSE(windows().window(refusing)->minimized);

    // The refusal is lifted first, so that the failure below comes from the fault alone.
    world->minimizing().setBehaviour(browser(), {});
    // The fault is keyed by the Browser's process identifier and used up by one call: the first
    // minimize fails and the next is accepted.
    world->faults().on("Windows.minimize", std::to_string(browser())).fail({});
    EXPECT_FALSE(world->minimizing().minimize(refusing));
    EXPECT_TRUE(world->minimizing().minimize(refusing));
}

TEST_F(WorldWindowActionsTest, AMinimizedWindowThatClosesLeavesTheDock) {
    const WindowNumber window = openWindow(Rect(100, 80, 640, 400));
    world->minimizing().minimize(window);
    finishEffects();
    ASSERT_EQ(world->dock().minimizedWindows(), std::vector<WindowNumber>{window});
    // The window is closed directly, without being brought back first, and its Dock entry has to
    // go with it.
    windows().close(window);
    EXPECT_TRUE(world->dock().minimizedWindows().empty());
}

} // namespace
} // namespace zelmar::platform::sim
