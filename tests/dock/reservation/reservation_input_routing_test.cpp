/*
 * Drives presses and tap failures through a simulated world to check how input is led around a
 * masked Dock. The fixture first brings the coordinator to a state with a mask and no error; the
 * tests then press inside the router's input frame or break its session tap. The press test judges
 * by the world's delivery log, the failure tests by what the coordinator and the router report.
 * Those checks come in two steps, because a break is reported at once while the end of the
 * reservation needs time to run.
 */
#include "reservation_fixture.h"

#include "platform/sim/input/world_input.h"
#include "platform/sim/input/world_taps.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/windows/registered_window.h"

#include "support/foundation/log_contains.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const std::string kRoutingFailure =
    "Could not route input around the concealed Dock. Allow Zelmar Vek in Privacy & Security > Accessibility.";

class ReservationInputRoutingTest : public ReservationTest {
public:
    // The ASSERT macros return from this helper only, so after a failed reservation the calling
    // test still runs on.
    void reserve() {
        candidates = {palette(kFirst, 80)};
        coordinator->start(false);
        runFor(std::chrono::seconds(20));
        ASSERT_TRUE(coordinator->hasMask());
        ASSERT_FALSE(coordinator->lastError()) << coordinator->lastError()->message;
    }

    // The session tap breaks for good: the system disables it and it cannot be enabled again.
    void breakSessionTap() {
        platform::sim::WorldTaps& taps = world->input().taps();
        for (const auto& tap : taps.list()) {
            // A tap is told apart by its location and its event mask together; the first that
            // matches both is broken.
            if (tap->options().location == platform::TapLocation::annotatedSession &&
                tap->options().mask == ZelmarVekDockMaskInputRouter::kSessionMask) {
                // The refusal is set up before the tap is disabled, so it is already in place when
                // the router answers the disabling by trying to enable the tap again.
                taps.failReenable(1);
                taps.disable(tap, platform::kTapDisabledByUserInput);
                return;
            }
        }
        ADD_FAILURE() << "no session tap";
    }
};

TEST_F(ReservationInputRoutingTest, APressOnTheConcealedDockReachesThePaletteWindowBeneathIt) {
    reserve();
    // Guards the front() below, which is undefined on an empty vector.
    ASSERT_FALSE(router->inputFrames().empty());
    EXPECT_TRUE(router->hasRegistration(ZelmarVekDockMaskInputRouter::TapTarget::session()));
    EXPECT_TRUE(router->hasRegistration(ZelmarVekDockMaskInputRouter::TapTarget::process(dock().pid())));

    // The Dock's own window over the strip, and one of our palette windows beneath it.
    const Rect strip = router->inputFrames().front();
    // AppKit counts y up from the bottom of the primary display and the window server counts down
    // from its top, so the flip needs the primary display's height.
    const double height = world->windows().primaryHeight();
    platform::sim::SimWindowOptions dockWindow;
    dockWindow.frame = windowServerRectFromAppKit(strip, height);
    dockWindow.level = host.windowServer->dockWindowLevel();
    const platform::WindowNumber dockNumber = world->windows().open(dock().pid(), dockWindow);
    platform::RegisteredWindow paletteWindow(*host.windowRegistry);
    paletteWindow.setFrame(Rect(strip.minX(), strip.minY(), 400, 100));
    paletteWindow.orderFront();

    // The palette window shares the strip's lower left corner, so a point 50 and 10 past that
    // corner is Point(50, 10) in the window's own coordinates, whatever the strip's position.
    const Point inside(strip.minX() + 50, strip.minY() + 10);
    world->input().move(inside);
    world->input().press();
    world->input().release();
    executor.runUntilIdle();

    int redirected = 0;
    bool pressSwallowed = false;
    for (const auto& delivery : world->input().log()) {
        // The press shows up twice in the log: once swallowed on its way to the Dock's window, and
        // once delivered to our own process for the palette window.
        if (delivery.event.type == platform::EventType::leftMouseDown && delivery.swallowed &&
            delivery.event.windowNumber == dockNumber) {
            pressSwallowed = true;
        }
        if (delivery.target == world->windows().ownPid() && !delivery.swallowed &&
            delivery.event.windowNumber == paletteWindow.windowNumber() &&
            (delivery.event.type == platform::EventType::leftMouseDown ||
             delivery.event.type == platform::EventType::leftMouseUp)) {
            ++redirected;
            EXPECT_EQ(delivery.event.locationInWindow, Point(50, 10));
        }
    }
    EXPECT_TRUE(pressSwallowed);
    // One press and one release make 2; a lost release or a doubled event changes the count.
    EXPECT_EQ(redirected, 2);
}

TEST_F(ReservationInputRoutingTest, BrokenRoutingIsShownAndEndsTheReservationUntilTheNextTry) {
    LogCapture log;
    reserve();
    breakSessionTap();
    // No time has run since the break, so the error and the routing failure must be set by the
    // tap's failure itself.
    EXPECT_EQ(coordinator->lastError()->message, kRoutingFailure);
    EXPECT_TRUE(coordinator->inputRoutingFailure());
    EXPECT_TRUE(test_support::logContains(log, "Palette Dock input routing failed: "));
    runFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(test_support::logContains(log, "Palette Dock reservation failed: " + kRoutingFailure));
    EXPECT_FALSE(coordinator->hasMask());
    EXPECT_FALSE(coordinator->inputRoutingFailure());
    // Ending the reservation also clears the router's frames and its failure, while the
    // coordinator's last error keeps the message.
    EXPECT_TRUE(router->inputFrames().empty());
    EXPECT_FALSE(router->routingFailure());
    EXPECT_EQ(coordinator->lastError()->message, kRoutingFailure);
}

TEST_F(ReservationInputRoutingTest, ARoutingFailureWithoutAMaskOrAfterStopChangesNothing) {
    coordinator->start(false);
    runFor(std::chrono::seconds(2));
    ASSERT_FALSE(coordinator->hasMask());
    // The router is given a frame directly, so its session tap exists although the coordinator has
    // no mask.
    ASSERT_TRUE(router->route({Rect(0, 0, 100, 50)}));
    breakSessionTap();
    EXPECT_FALSE(coordinator->lastError());
    EXPECT_FALSE(coordinator->inputRoutingFailure());
    // Ends the hand-made route so that the reservation below starts with a stopped router.
    router->stop();

    reserve();
    coordinator->stop(false);
    runFor(std::chrono::seconds(5));
    ASSERT_TRUE(router->route({Rect(0, 0, 100, 50)}));
    breakSessionTap();
    EXPECT_FALSE(coordinator->inputRoutingFailure());
    // Another error, or none, is allowed here; only the routing message must not appear.
    EXPECT_NE(coordinator->lastError() ? coordinator->lastError()->message : "", kRoutingFailure);
}

} // namespace
} // namespace zelmar
