// What becomes of a window whose image is flying into its palette cell when the world changes under
// the flight: its application quits, hangs or relaunches, the palette goes, or the program quits.
// The flight ends, nothing stays drawn over the screen, and the window is never lost: it ends
// minimized, or where it was on screen.

#include "support/app/minimization_fixture.h"

#include "platform/sim/input/world_input.h"
#include "platform/sim/windows/world_accessibility.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

class MinimizationDisruptionTest : public MinimizationTest {
protected:
    // Launches with the program's windows and clicks the browser window's minimize button; returns
    // once its image is in flight, over the window the system has minimized.
    platform::WindowNumber minimizeIntoFlight() {
        const platform::WindowNumber window = launchIntercepting(true);
        frame = world->windows().window(window)->frame;
        world->input().click(minimizeButton(window));
        runUntil([&] { return coordinator().service().flightCount() == 1 && minimized(window); });
        EXPECT_EQ(coordinator().service().flightCount(), 1U);
        EXPECT_TRUE(minimized(window));
        return window;
    }

    // The window is minimized, or stands where it stood, fully shown.
    bool isKept(platform::WindowNumber number) {
        const std::optional<platform::sim::SimWindow> shown = world->windows().window(number);
        return shown && (shown->minimized || (shown->onScreen && shown->frame == frame && shown->alpha == 1));
    }

    // How long the flight stays up from now: a flight that has lost its destination ends well
    // before it would have landed.
    Duration flightTimeLeft() {
        const Instant from = clock.now();
        runUntil([&] { return coordinator().service().flightCount() == 0; });
        return clock.now() - from;
    }

    // A genie flight lasts half a second; the test's steps are 10 ms.
    static constexpr Duration kBeforeLanding = std::chrono::milliseconds(250);

    Rect frame;
};

TEST_F(MinimizationDisruptionTest, AnApplicationThatQuitsMidFlightLeavesNoFlightAndNoCell) {
    const platform::WindowNumber window = minimizeIntoFlight();
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    ASSERT_TRUE(world->apps().quit(browser()));
    runUntil([&] { return engine.flightCount() == 0 && cells().empty() && !isTracked(window); });
    EXPECT_EQ(engine.flightCount(), 0U);
    EXPECT_TRUE(cells().empty()) << "no cell for a window that is gone";
    EXPECT_FALSE(world->windows().window(window));
}

TEST_F(MinimizationDisruptionTest, AnApplicationThatRelaunchesMidFlightStartsAfresh) {
    const platform::WindowNumber window = minimizeIntoFlight();
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    ASSERT_TRUE(world->apps().quit(browser()));
    ASSERT_TRUE(world->apps().launch("com.example.Browser"));
    const platform::WindowNumber again = openBrowserWindow();
    runUntil([&] { return engine.flightCount() == 0 && cells().empty() && isTracked(again); });
    EXPECT_EQ(engine.flightCount(), 0U);
    EXPECT_TRUE(cells().empty());
    EXPECT_FALSE(isTracked(window));

    // The new process's window goes into the palette as any other.
    world->input().click(minimizeButton(again));
    runUntil([&] { return minimized(again) && engine.flightCount() == 0 && cells().size() == 1; });
    EXPECT_TRUE(minimized(again));
    ASSERT_EQ(cells().size(), 1U);
    EXPECT_EQ(cells()[0].id.windowID, again);
    EXPECT_EQ(cells()[0].id.processIdentifier, browser());
}

TEST_F(MinimizationDisruptionTest, AnApplicationThatHangsMidFlightKeepsItsWindow) {
    const platform::WindowNumber window = minimizeIntoFlight();
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    world->accessibility().setHung(browser(), true);
    runUntil([&] { return engine.flightCount() == 0; });
    test_support::runFor(executor, clock, std::chrono::seconds(3));
    EXPECT_EQ(engine.flightCount(), 0U);
    EXPECT_TRUE(isKept(window));
    world->accessibility().setHung(browser(), false);
    test_support::runFor(executor, clock, std::chrono::seconds(3));
    EXPECT_TRUE(isKept(window));
}

TEST_F(MinimizationDisruptionTest, APaletteDeletedMidFlightStillMinimizesTheWindow) {
    const platform::WindowNumber window = minimizeIntoFlight();
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    controller().store().setPalettes({});
    EXPECT_LT(flightTimeLeft(), kBeforeLanding) << "the flight ends with its palette";
    runUntil([&] { return engine.flightCount() == 0 && minimized(window); });
    EXPECT_EQ(engine.flightCount(), 0U) << "the flight has nowhere to land";
    EXPECT_TRUE(minimized(window));
    EXPECT_TRUE(cells().empty());
}

TEST_F(MinimizationDisruptionTest, ADisplayDetachedMidFlightStillMinimizesTheWindow) {
    attachSecondDisplay();
    const platform::WindowNumber window = launchIntercepting(true);
    // The window stands on the second display, whose palette it flies to.
    frame = Rect(1640, 100, 640, 400);
    ASSERT_TRUE(world->windows().setFrame(window, frame));
    runUntil([&] {
        const auto& shots = components().minimization.windowTracking->snapshots();
        return std::any_of(shots.begin(), shots.end(),
                           [&](const auto& shot) {
                               return shot.id.windowID == window && shot.frame == std::optional(frame);
                           }) &&
               components().paletteWindows.coordinator->controllers().size() == 2;
    });
    ZelmarVekMinimizedWindows& engine = coordinator().service();
    world->input().click(minimizeButton(window));
    runUntil([&] { return engine.flightCount() == 1; });
    ASSERT_EQ(engine.flightCount(), 1U);

    ASSERT_TRUE(world->displays().detach(2));
    // The palettes' displays follow at once.
    settleOnTheWorldsDisplays();
    EXPECT_LT(flightTimeLeft(), kBeforeLanding) << "the flight ends with its display";
    runUntil([&] { return engine.flightCount() == 0 && minimized(window); });
    EXPECT_EQ(engine.flightCount(), 0U) << "the flight's display is gone";
    EXPECT_TRUE(isKept(window));
    EXPECT_TRUE(minimized(window));
}

TEST_F(MinimizationDisruptionTest, AQuitMidFlightLeavesTheWindowMinimizedOrWhereItWas) {
    const platform::WindowNumber window = minimizeIntoFlight();
    delegate->willTerminate();
    runUntil([&] { return minimized(window); });
    EXPECT_TRUE(isKept(window));
}

} // namespace
} // namespace zelmar::app
