// The Dock settings controller with the Dock's private live functions: changes reach the running
// Dock at once, and what it cannot confirm is recovered by restarting exactly that Dock run.

#include "dock/preferences/dock_settings_fixture.h"

#include "support/foundation/log_contains.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::sim::DockEdge;

// The helpers go through `world`, `defaults` and `controller` on each call and keep nothing of
// their own, so what they return is the state at that moment, also after a crash() and launch() in
// the same test.
class DockSettingsLiveTest : public DockSettingsTest {
public:
    // Google Test constructs the fixture before it calls SetUp, so the flag is already true when
    // set-up runs. Setting it in a test body would come after that.
    DockSettingsLiveTest() { liveInterface = true; }

    platform::sim::WorldDockLive& dockLive() { return world->dock().live(); }
    std::optional<PlistValue> record(std::string_view key) { return defaults->object(key); }
    // A missing record, a missing flag and a value that does not read as a Boolean all give false.
    // An EXPECT_FALSE on this helper therefore does not prove that the record exists; a test that
    // depends on the record has to check record() itself.
    bool recordFlag(std::string_view key, std::string_view flag) {
        // The record stays in a local because `value` points into it and is read on the return
        // line.
        const std::optional<PlistValue> saved = record(key);
        const PlistValue* value = saved ? saved->find(flag) : nullptr;
        return value && value->asBool().value_or(false);
    }
    // The result is taken before the queue runs, so it is the direct answer of setReservation. By
    // the time the caller sees it, the work which that call queued has been done as well.
    Expected<void, Error> reserve(std::string orientation, double tileSize) {
        Expected<void, Error> result =
            controller->setReservation(DockReservation{std::move(orientation), tileSize}, false);
        executor.runUntilIdle();
        return result;
    }
};

TEST_F(DockSettingsLiveTest, HidingReachesTheRunningDockAtOnceWithoutARestartAndIsGivenBackAtQuit) {
    // Taken before the change, because an unchanged process identifier is the evidence that no
    // restart happened.
    const platform::Pid dock = world->dock().pid();
    ASSERT_TRUE(apply(true));
    EXPECT_TRUE(world->dock().autoHide());
    EXPECT_EQ(dockValue("autohide"), PlistValue(true));
    EXPECT_EQ(world->dock().pid(), dock) << "a live change needs no restart";
    // Other keys may still owe a reload here; only `autohide` must not.
    EXPECT_TRUE(controller->pendingReloads().empty() || !controller->pendingReloads().contains("autohide"));
    EXPECT_FALSE(recordFlag("savedMacOSDockAutoHide", "liveUpdatePending"));
    quit();
    // Quitting has to undo three separate traces: the running Dock's state, the stored value and
    // the saved record. A record left behind would still claim an original to give back.
    EXPECT_FALSE(world->dock().autoHide());
    EXPECT_EQ(dockValue("autohide"), PlistValue(false));
    EXPECT_FALSE(record("savedMacOSDockAutoHide"));
}

TEST_F(DockSettingsLiveTest, ALiveChangeThatFailedKeepsTheDockRunThatReceivedItAndIsSettledNextTime) {
    // The status stays in force until it is set back to 0 further down, so every call of this
    // setter in between fails with -7, the number that appears in the error text.
    dockLive().failStatus("CoreDockSetAutoHideEnabled", -7);
    LogCapture logs;
    const Expected<void, Error> failed = apply(true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description, "CoreDockSetAutoHideEnabled failed with status -7.");
    // The flag outlives the failed call: it notes that the Dock may hold a change nobody
    // confirmed. The successful apply below is what clears it.
    EXPECT_TRUE(recordFlag("savedMacOSDockAutoHide", "liveUpdatePending"));
    const std::optional<PlistValue> saved = record("savedMacOSDockAutoHide");
    // The identity names the Dock run that got the change, and the boot session ties it to one
    // system start, since process identifiers can recur after a reboot.
    ASSERT_TRUE(saved && saved->find("liveDockIdentity")) << "the Dock that received the change still runs";
    EXPECT_TRUE(saved->find("liveBootSessionIdentifier"));

    dockLive().failStatus("CoreDockSetAutoHideEnabled", 0);
    ASSERT_TRUE(apply(true));
    EXPECT_TRUE(world->dock().autoHide());
    EXPECT_FALSE(recordFlag("savedMacOSDockAutoHide", "liveUpdatePending"));
    quit();
    EXPECT_EQ(dockValue("autohide"), PlistValue(false));
    EXPECT_FALSE(world->dock().autoHide());
}

TEST_F(DockSettingsLiveTest, ADelayTheDockCannotConfirmIsRecoveredByRestartingThatDockAndWrittenAgain) {
    // The Dock takes the delay into its dictionary but keeps reporting its old one.
    dockLive().ignoreSetter("CoreDockSetPreferences");
    // The apply succeeds although the delay went unconfirmed. The problem shows only in
    // lastErrorDescription() and in the pending flag, so the return value alone does not say that
    // the Dock follows.
    ASSERT_TRUE(apply(true, 2.0));
    EXPECT_EQ(controller->lastErrorDescription(), "The macOS Dock did not confirm the live value for autohideDelay.");
    EXPECT_TRUE(recordFlag("lastAppliedMacOSDockAutoHideDelay", "liveUpdatePending"));
    // A crash rather than a quit: the pending flag has to survive into the next run, because the
    // recovery starts from it.
    crash();

    // The next run finds a Dock that can no longer finish a dictionary update.
    dockLive().ignoreSetter("CoreDockSetPreferences", false);
    // Without the copy function a pending dictionary update cannot be finished live, which leaves
    // a restart as the way to settle it.
    dockLive().removeFunction("CoreDockCopyPreferences");
    // Read before launch(), so a restart made either by the launch or by the apply counts as the
    // replacement.
    const platform::Pid before = world->dock().pid();
    launch();
    LogCapture logs;
    ASSERT_TRUE(apply(true, 2.0));
    EXPECT_NE(world->dock().pid(), before) << "the Dock run that held the change was replaced";
    EXPECT_TRUE(controller->pendingLiveRecovery().empty());
    EXPECT_FALSE(controller->lastErrorDescription());
    EXPECT_EQ(dockValue("autohide-delay"), PlistValue(2.0));
    EXPECT_FALSE(recordFlag("lastAppliedMacOSDockAutoHideDelay", "liveUpdatePending"));
    EXPECT_FALSE(test_support::logContains(logs, "Failed updating macOS Dock auto-hide delay"))
        << "a requested recovery is work outstanding, not a failure";
    quit();
    // No delay was stored before the first apply, so giving it back means removing the key, not
    // writing some default.
    EXPECT_FALSE(dockValue("autohide-delay"));
}

// The completion of a live recovery applies the latest settings again, and an observer of that
// application applies settings of its own: both run while the outcome is processed, so neither
// restarts the Dock; what they stored takes effect with one restart once the completion ends.
TEST_F(DockSettingsLiveTest, AnApplyDuringALiveRecoverysCompletionLeavesItsRestartToTheEndOfTheCompletion) {
    // Both originals are read before anything is applied and stay optional, so "the key was
    // absent" is compared at the end just like a value.
    const std::optional<PlistValue> autoHide = dockValue("autohide");
    const std::optional<PlistValue> delay = dockValue("autohide-delay");
    leaveAnUnconfirmedDelay();
    // Hiding and the delay now take the stored path: each owes a Dock restart.
    dockLive().removeFunction("CoreDockSetAutoHideEnabled");
    launch();

    GlobalSettings hidden;
    hidden.hideMacOSDock = true;
    hidden.overrideMacOSDockAutoHideDelay = true;
    hidden.macOSDockAutoHideDelay = 2.0;
    ASSERT_TRUE(controller->applySettings(hidden));
    // The queue has not run since the apply, so the recovery is still outstanding. Running the
    // executor earlier would let the completion pass before the observer below is connected.
    ASSERT_FALSE(controller->pendingLiveRecovery().empty()) << "the delay's recovery waits for its restart";
    // Kill calls are counted instead of comparing process identifiers, because a changed
    // identifier cannot tell one restart from two.
    auto restarts = [&] { return world->calls().count("ProcessControl.kill"); };

    bool reentered = false;
    std::size_t restartsBeforeNestedApply = 0;
    std::size_t restartsAfterNestedApply = 0;
    const Connection observing = controller->changed().connect([&] {
        if (reentered) {
            return;
        }
        // Raised before the nested apply, so that a change signal sent by that apply returns at
        // the check above instead of recursing.
        reentered = true;
        restartsBeforeNestedApply = restarts();
        (void)controller->applySettings(GlobalSettings{});
        restartsAfterNestedApply = restarts();
    });
    executor.runUntilIdle();
    ASSERT_TRUE(reentered) << "the completion applied the latest settings";
    // If one kill had been counted before the nested apply, the count must still be 1 right after
    // it and 2 once the queue is idle. A count of 3 would mean that the nested apply and the
    // completion each restarted the Dock.
    EXPECT_EQ(restartsAfterNestedApply, restartsBeforeNestedApply) << "no restart while the outcome is processed";
    EXPECT_EQ(restarts(), restartsBeforeNestedApply + 1) << "one restart once the completion ended";
    EXPECT_TRUE(controller->pendingReloads().empty());
    EXPECT_TRUE(controller->pendingLiveRecovery().empty());
    EXPECT_FALSE(controller->lastErrorDescription());
    // The nested apply with default settings came last and wins over `hidden`, so both keys are
    // back at their originals even before quit().
    EXPECT_EQ(dockValue("autohide"), autoHide);
    EXPECT_EQ(dockValue("autohide-delay"), delay);
    // An absent `autohide` counts as a Dock that stays shown.
    EXPECT_EQ(world->dock().autoHide(), autoHide && autoHide->asBool().value_or(false));
    quit();
    EXPECT_EQ(dockValue("autohide"), autoHide);
    EXPECT_EQ(dockValue("autohide-delay"), delay);
}

TEST_F(DockSettingsLiveTest, ARecoveryRestartThatTimesOutHoldsBackRestartsOfThatDockUntilARetry) {
    LogCapture logs;
    failTheDelaysRecoveryRestart();
    EXPECT_EQ(controller->lastErrorDescription(), "The macOS Dock did not restart. Retry Dock settings recovery.");
    EXPECT_TRUE(test_support::logContains(logs, "Could not recover pending macOS Dock preferences: "));
    // Empty does not mean recovered here: the attempt is no longer outstanding, and the error text
    // above is what remains of it.
    EXPECT_TRUE(controller->pendingLiveRecovery().empty());

    // The same Dock still runs: no further recovery restart is made for it.
    const platform::Pid stuck = world->dock().pid();
    (void)apply(false, 2.0);
    // The unchanged identifier shows that the apply made no restart, and the error text has to
    // stay so that the user still sees that a retry is needed.
    EXPECT_EQ(world->dock().pid(), stuck);
    EXPECT_EQ(controller->lastErrorDescription(), "The macOS Dock did not restart. Retry Dock settings recovery.");

    GlobalSettings settings;
    settings.hideMacOSDock = true;
    (void)controller->retryDockSettingsChanges(settings);
    executor.runUntilIdle();
    EXPECT_NE(world->dock().pid(), stuck) << "the retry lifts the hold";
}

TEST_F(DockSettingsLiveTest, AQuitWhileARecoveryRestartAwaitsADockThatNeverComesBackIsAnsweredWithinItsBound) {
    leaveAnUnconfirmedDelay();
    launch();
    // With the kill dropped no new Dock appears, so the restart begun by the apply below stays
    // open for the rest of the test.
    world->faults().on("ProcessControl.kill").drop();
    GlobalSettings hidden;
    hidden.hideMacOSDock = true;
    hidden.overrideMacOSDockAutoHideDelay = true;
    hidden.macOSDockAutoHideDelay = 2.0;
    (void)controller->applySettings(hidden);
    ASSERT_TRUE(controller->isDockRestarting()) << "the recovery restart awaits the Dock";

    bool answered = false;
    // False means "not yet": the callback gives the answer later.
    EXPECT_FALSE(controller->prepareForTermination([&] { answered = true; }));
    // The queue is drained without moving the clock first. That no answer comes shows that it is
    // the elapsed bound, and not some queued work, that releases the quit.
    executor.runUntilIdle();
    EXPECT_FALSE(answered);
    clock.advance(ZelmarVekDockSettingsController::kTerminationWaitBound);
    executor.runUntilIdle();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(controller->terminationFinished());
    controller->completeTermination();
    executor.runUntilIdle();
    EXPECT_EQ(dockValue("autohide-delay"), std::nullopt) << "the restoration was written all the same";
}

TEST_F(DockSettingsLiveTest, AnOrientationPendingOnADockThatWasReplacedIsIssuedAgain) {
    ASSERT_TRUE(apply(false));
    world->dock().setDefersOrientation(true);
    // An orientation the Dock has accepted but not yet turned to is no failure, so the reservation
    // succeeds and the edge is kept as pending.
    ASSERT_TRUE(reserve("left", 48));
    EXPECT_EQ(controller->pendingReservationOrientation(), "left");
    // The answer holds false rather than an error: the Dock can still turn, and asking again later
    // is allowed.
    EXPECT_FALSE(controller->confirmPendingReservationOrientation().value());

    // Another write restarts the Dock; the new one never saw the pending orientation.
    world->dock().setDefersOrientation(false);
    world->dock().relaunch();
    executor.runUntilIdle();
    // Makes sure that the new Dock really starts at the bottom; otherwise the confirmation below
    // could succeed without issuing anything.
    ASSERT_EQ(world->dock().edge(), DockEdge::bottom);
    const Expected<bool, Error> confirmed = controller->confirmPendingReservationOrientation();
    ASSERT_TRUE(confirmed) << confirmed.error().description;
    // One call both sends the orientation to the new Dock and confirms it, which works because
    // deferral was switched off before the relaunch.
    EXPECT_TRUE(*confirmed);
    EXPECT_EQ(world->dock().edge(), DockEdge::left);
    EXPECT_EQ(dockValue("orientation"), PlistValue("left"));
    EXPECT_FALSE(controller->pendingReservationOrientation());
    quit();
    EXPECT_EQ(dockValue("orientation"), PlistValue("bottom"));
    EXPECT_EQ(world->dock().edge(), DockEdge::bottom);
}

TEST_F(DockSettingsLiveTest, APendingOrientationIsConfirmedOnceTheDockHasTurned) {
    ASSERT_TRUE(apply(false));
    world->dock().setDefersOrientation(true);
    LogCapture logs;
    ASSERT_TRUE(reserve("right", 48));
    EXPECT_TRUE(test_support::logContains(logs, "Awaiting native Dock orientation confirmation for right"));
    EXPECT_FALSE(controller->reservationFailure());
    // Turns the Dock without any new request, so the confirmation that follows rests on the first
    // one.
    world->dock().applyPendingOrientation();
    EXPECT_TRUE(controller->confirmPendingReservationOrientation().value());
    EXPECT_EQ(dockValue("orientation"), PlistValue("right"));
    EXPECT_FALSE(recordFlag("savedMacOSDockReservationOrientation", "liveUpdatePending"));
    quit();
    EXPECT_EQ(dockValue("orientation"), PlistValue("bottom"));
}

TEST_F(DockSettingsLiveTest, ALiveChangeLeftInTheDockByACrashBeforeItsStorageWriteIsTakenBack) {
    // The user's domain has no orientation of its own; the Dock shows its default edge.
    userSets("orientation", std::nullopt);
    ASSERT_TRUE(apply(false));
    // The live change lands, the storage write does not: as a crash right between the two.
    world->prefs().dropWrites("com.apple.dock");
    (void)reserve("left", 48);
    ASSERT_EQ(world->dock().edge(), DockEdge::left);
    // The fault is lifted before the next run so that its writes reach the domain; the orientation
    // write is already lost by then.
    world->faults().clear();
    crash();
    launch();
    quit();
    // The domain had no orientation even before this quit, so this check alone would pass with
    // nothing taken back. The edge on the next line is the real proof.
    EXPECT_FALSE(dockValue("orientation"));
    EXPECT_EQ(world->dock().edge(), DockEdge::bottom) << "the Dock must not keep the program's orientation";
}

TEST_F(DockSettingsLiveTest, ACaptureHidesTheDockAtOnceAndAFailedOneIsRetriedOnce) {
    // Protection on and a saved original for "autohide": the capture hides live, with no pass.
    ASSERT_TRUE(apply(false));
    ASSERT_TRUE(reserve("bottom", 48));
    ASSERT_TRUE(controller->setScreenshotProtectionEnabled(true));
    executor.runUntilIdle();
    ASSERT_FALSE(world->dock().autoHide()) << "a visible reservation keeps the Dock shown";
    ASSERT_TRUE(controller->setScreenshotCaptureActive(true));
    // The executor does not run between the call and this check, so the Dock must be hidden within
    // the call itself. The same holds for showing it again below.
    EXPECT_TRUE(world->dock().autoHide());
    EXPECT_TRUE(controller->screenshotCaptureIsActive());
    ASSERT_TRUE(controller->setScreenshotCaptureActive(false));
    EXPECT_FALSE(world->dock().autoHide());

    // A Dock that refuses the live call and a domain that drops writes: the capture fails and
    // one retry follows as soon as the main thread is free.
    dockLive().failStatus("CoreDockSetAutoHideEnabled", -1);
    world->prefs().dropWrites("com.apple.dock");
    LogCapture logs;
    EXPECT_FALSE(controller->setScreenshotCaptureActive(true));
    EXPECT_TRUE(test_support::logContains(logs, "Immediate screenshot Dock hiding or persistence failed: "));
    EXPECT_TRUE(controller->screenshotCaptureFailure());
    // Both faults end before the queue runs, so the queued retry is the first attempt to meet a
    // Dock and a domain that work. Draining the queue earlier would use up the one retry.
    dockLive().failStatus("CoreDockSetAutoHideEnabled", 0);
    world->faults().clear();
    executor.runUntilIdle();
    EXPECT_TRUE(world->dock().autoHide()) << "the retry hid the Dock";
    EXPECT_FALSE(controller->screenshotCaptureFailure());
    EXPECT_FALSE(test_support::logContains(logs, "Retrying screenshot Dock concealment failed"));
    quit();
    EXPECT_EQ(dockValue("autohide"), PlistValue(false));
}

} // namespace
} // namespace zelmar
