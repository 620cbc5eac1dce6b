/*
 * Drives the simulated Dock on a World with two displays and checks what the program sees of it
 * through the host's services. Moves are requested through the Dock service and settle when the
 * executor runs, with a chosen outcome deciding where the Dock lands and whether an error is
 * reported. Other tests write the Dock's preference domain and relaunch or terminate the Dock to
 * see the values taken up. The remaining ones cover the reserved depth and the windows of a hidden
 * Dock.
 */
#include "platform/sim/dock/world_dock.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_displays.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelmar::platform::sim {
namespace {

constexpr DisplayID kSecond = 2;

class WorldDockReservationTest : public SimWorldTest {
protected:
    // The base set-up has to come first, because attaching the second display needs the World. The
    // queue is drained so that a test starts with no work left over from the attachment.
    void SetUp() override {
        SimWorldTest::SetUp();
        SimDisplay second;
        second.id = kSecond;
        second.name = "Second";
        second.frame = Rect(1440, 0, 1920, 1080);
        world->displays().attach(second);
        executor.runUntilIdle();
    }

    WorldDock& dock() { return world->dock(); }

    // Sends a move through the host's service and collects any transport error.
    std::optional<std::string> sendMove(DisplayID display) {
        // The error stays empty unless the service reports one while the executor runs, so an
        // empty result means no error was reported in that time, not that the Dock moved.
        std::optional<std::string> error;
        close = host.dockService->sendDisplayMove(display, [&error](std::string text) { error = std::move(text); });
        executor.runUntilIdle();
        return error;
    }

    std::function<void()> close;
};

TEST_F(WorldDockReservationTest, MoveServiceAnswersByItsOutcome) {
    struct Case {
        DockMoveOutcome outcome;
        DisplayID expectedDisplay;
        bool expectsError;
    };
    for (const Case& c : {Case{DockMoveOutcome::moves, kSecond, false}, Case{DockMoveOutcome::never, 1, false},
                          Case{DockMoveOutcome::late, 1, false}, Case{DockMoveOutcome::unreachable, 1, true}}) {
        // The Dock is put back on display 1 before each case. Without this the first case would
        // leave it on display 2, and the cases that expect no move would fail.
        dock().move(1, DockEdge::bottom);
        dock().setMoveOutcome(c.outcome);
        const std::optional<std::string> error = sendMove(kSecond);
        EXPECT_EQ(dock().display(), c.expectedDisplay) << static_cast<int>(c.outcome);
        EXPECT_EQ(error.has_value(), c.expectsError) << static_cast<int>(c.outcome);
    }
    // The late move arrives when released, once; a Dock asked for one display may land on another.
    EXPECT_TRUE(dock().completeLateMove());
    // The move held back by the third case is still pending here, although a later case changed
    // the outcome and moved the Dock in between.
    EXPECT_EQ(dock().display(), kSecond);
    EXPECT_FALSE(dock().completeLateMove());
    dock().move(1, DockEdge::bottom);
    dock().setMoveOutcome(DockMoveOutcome::wrongDisplay);
    sendMove(kSecond);
    // The request named display 2, but this outcome leaves the Dock on display 1, so a caller has
    // to read the display back.
    EXPECT_EQ(dock().display(), 1u);
}

TEST_F(WorldDockReservationTest, MoveIsAsynchronousAndAClosedConnectionReportsNothing) {
    std::optional<std::string> error;
    dock().setMoveOutcome(DockMoveOutcome::moves);
    host.dockService->sendDisplayMove(kSecond, {});
    EXPECT_EQ(dock().display(), 1u) << "the Dock moves in a later turn";
    executor.runUntilIdle();
    EXPECT_EQ(dock().display(), kSecond);

    dock().setMoveOutcome(DockMoveOutcome::unreachable);
    auto closeConnection = host.dockService->sendDisplayMove(1, [&error](std::string text) { error = text; });
    // Closing before the executor runs suppresses the error that the unreachable Dock would
    // otherwise report, as the table of outcomes above shows.
    closeConnection();
    executor.runUntilIdle();
    EXPECT_FALSE(error);
}

TEST_F(WorldDockReservationTest, DeferredOrientationWaitsUntilApplied) {
    dock().setDefersOrientation(true);
    world->prefs().setExternal("com.apple.dock", "orientation", PlistValue(std::string("left")));
    dock().relaunch();
    EXPECT_EQ(dock().edge(), DockEdge::bottom);
    // The relaunch has read "left" from the domain, but the edge stays at the bottom and the new
    // value is held as pending. Applying it consumes it, so a second call returns false.
    EXPECT_EQ(dock().pendingOrientation(), DockEdge::left);
    EXPECT_TRUE(dock().applyPendingOrientation());
    EXPECT_EQ(dock().edge(), DockEdge::left);
    EXPECT_FALSE(dock().pendingOrientation());
    EXPECT_FALSE(dock().applyPendingOrientation());
}

TEST_F(WorldDockReservationTest, DepthStallsAboveItsTileSizeWhileTheTileSizeReadsAsAsked) {
    // Reading the reservation dereferences an optional, so the Dock must be on display 1. The tile
    // size stays changed after the call.
    auto depthAt = [&](double tileSize) {
        dock().setTileSize(tileSize);
        return dock().reservation(1)->second;
    };
    const double at40 = depthAt(40);
    const double at60 = depthAt(60);
    EXPECT_LT(at40, at60);
    dock().setDepthStall(50);
    const double stalled = depthAt(60);
    // With the stall at 50, sizes 60 and 80 reserve the same depth, while tileSize() still reports
    // the 80 that was asked for. Size 40 lies below the stall and keeps its normal depth.
    EXPECT_EQ(depthAt(80), stalled);
    EXPECT_EQ(dock().tileSize(), 80);
    // Stored first, because the next call to depthAt() changes the tile size again.
    const double below = depthAt(40);
    EXPECT_LT(below, depthAt(50));
    EXPECT_EQ(below, at40);
    dock().setDepthStall(std::nullopt);
    EXPECT_EQ(depthAt(60), at60);
}

TEST_F(WorldDockReservationTest, AQuitDockComesBackWithANewPidAndReadsItsDomain) {
    const Pid before = dock().pid();
    world->prefs().setExternal("com.apple.dock", "tilesize", PlistValue(70.0));
    ASSERT_TRUE(host.runningApplications->terminate(host.runningApplications->runningApplication(before)));
    // The Dock is already running under its new pid when terminate() returns; the executor is not
    // run in between.
    EXPECT_NE(dock().pid(), before);
    EXPECT_NE(world->apps().process(dock().pid()), nullptr);
    EXPECT_EQ(dock().tileSize(), 70);
}

TEST_F(WorldDockReservationTest, AutoHiddenDockHasNoWindowsOnScreen) {
    dock().setAutoHide(false);
    EXPECT_TRUE(host.dockService->windowsOnScreen());
    dock().setAutoHide(true);
    EXPECT_FALSE(host.dockService->windowsOnScreen());
}

} // namespace
} // namespace zelmar::platform::sim
