// The Dock settings controller as the reservation's and the screenshot work's DockReservationSettings,
// on the simulated Dock.

#include "dock/preferences/dock_settings_fixture.h"

#include "support/foundation/log_contains.h"

#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const DockReservation kLeft{"left", 36};

// While done is false the completion is still suspended. Success is done without a failure.
struct Outcome {
    bool done = false;
    std::optional<Error> failure;
};

// Holds only the completion, which holds the controller weakly.
Task<void> awaitCompletion(Task<void> completion, Outcome& outcome) {
    try {
        co_await std::move(completion);
    } catch (const Error& error) {
        outcome.failure = error;
    } catch (const CancellationError&) {
        // Cancellation arrives as an exception type of its own. Storing it as an Error lets tests
        // ask isCancellation() about the same field as for other failures.
        outcome.failure = Error::cancelled();
    }
    outcome.done = true;
}

class DockReservationEntriesTest : public DockSettingsTest {
public:
    // Runs the executor but does not move the clock, so a completion that waits for a deadline
    // comes back with done still false.
    Outcome completePending(std::function<Expected<void, Error>()> verify = [] { return Expected<void, Error>(); }) {
        Outcome outcome;
        spawn(executor, awaitCompletion(controller->applyPendingReloadsUnderCoverage(std::move(verify)), outcome));
        executor.runUntilIdle();
        return outcome;
    }
    // A completion that owes the timing reload and waits for a restart of a Dock that takes the
    // signal but never goes away: the restart ends only at its deadline.
    void awaitAStalledRestart(Outcome& outcome) {
        // An ASSERT here leaves only this helper, not the test that called it, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(apply(false));
        ASSERT_TRUE(controller->setScreenshotProtectionEnabled(true));
        // Set before the completion is spawned, because the signal is sent as soon as the executor
        // runs.
        world->faults().on("ProcessControl.kill").drop().always();
        // The outcome belongs to the caller because the completion outlives this helper and writes
        // to it when the restart ends.
        spawn(executor,
              awaitCompletion(controller->applyPendingReloadsUnderCoverage([] { return Expected<void, Error>(); }),
                              outcome));
        executor.runUntilIdle();
        ASSERT_TRUE(controller->isDockRestarting());
        ASSERT_FALSE(outcome.done);
    }
};

// The concealment rule, seen in the Dock's domain: which "autohide" and "no-bouncing" it holds.
struct ConcealmentCase {
    const char* name;
    bool hide;
    std::optional<DockReservation> reservation;
    bool concealed;
    // Without a value the key must be absent from the domain, which is different from a stored
    // false.
    std::optional<PlistValue> autoHide;
    std::optional<PlistValue> noBouncing;
};

class ConcealmentRuleTest : public DockReservationEntriesTest, public testing::WithParamInterface<ConcealmentCase> {};

TEST_P(ConcealmentRuleTest, TheDockShowsWhileReservingAndHidesWhileConcealed) {
    const ConcealmentCase& rule = GetParam();
    // Both keys start absent, so whatever the test finds in them was written by the controller,
    // and the quit has to remove them again.
    userSets("autohide", std::nullopt);
    userSets("no-bouncing", std::nullopt);
    const std::optional<PlistValue> orientation = dockValue("orientation");
    ASSERT_TRUE(apply(rule.hide));
    (void)controller->setReservation(rule.reservation, false);
    (void)controller->setReservationConcealed(rule.concealed, false);
    executor.runUntilIdle();
    EXPECT_FALSE(controller->lastErrorDescription()) << *controller->lastErrorDescription();
    EXPECT_EQ(dockValue("autohide"), rule.autoHide);
    EXPECT_EQ(dockValue("no-bouncing"), rule.noBouncing);
    // An absent key and a stored false both make the right side false: the Dock shows in either
    // case.
    EXPECT_EQ(world->dock().autoHide(), rule.autoHide == PlistValue(true)) << "the restarted Dock read it";

    EXPECT_TRUE(quit());
    EXPECT_FALSE(dockValue("autohide"));
    EXPECT_FALSE(dockValue("no-bouncing"));
    // Some cases move the Dock to the left, so the quit must also bring back the orientation.
    EXPECT_EQ(dockValue("orientation"), orientation);
}

// Concealment decides first and stores true. Otherwise a reservation stores false, even over the
// hide setting, and only then does hiding store true. With none of the three, "autohide" stays
// absent. "no-bouncing" is true whenever "autohide" is written. The names become part of the test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcealmentRuleTest,
    testing::Values(
        ConcealmentCase{"nothing", false, std::nullopt, false, std::nullopt, std::nullopt},
        ConcealmentCase{"hidden", true, std::nullopt, false, PlistValue(true), PlistValue(true)},
        ConcealmentCase{"visibleReservation", false, kLeft, false, PlistValue(false), PlistValue(true)},
        ConcealmentCase{"visibleReservationOverHiding", true, kLeft, false, PlistValue(false), PlistValue(true)},
        ConcealmentCase{"concealedReservation", true, kLeft, true, PlistValue(true), PlistValue(true)},
        ConcealmentCase{"concealedWithoutReservation", false, std::nullopt, true, PlistValue(true), PlistValue(true)}),
    [](const testing::TestParamInfo<ConcealmentCase>& info) { return std::string(info.param.name); });

TEST_F(DockReservationEntriesTest, AReservationMovesTheDockAndItsEndGivesTheDocksOwnSettingsBack) {
    userSets("orientation", PlistValue("bottom"));
    userSets("tilesize", PlistValue(std::int64_t{64}));
    // Absent at first, so the end of the reservation has to remove the key and not leave the false
    // written meanwhile.
    userSets("magnification", std::nullopt);
    // A copy of the whole domain also catches a leftover key that the test does not name.
    const PlistDictionary before = dockDomain();
    ASSERT_TRUE(apply(false));
    ASSERT_TRUE(controller->setReservation(kLeft, false));
    executor.runUntilIdle();
    EXPECT_EQ(dockValue("orientation"), PlistValue("left"));
    EXPECT_EQ(dockValue("tilesize"), PlistValue(36.0));
    EXPECT_EQ(dockValue("magnification"), PlistValue(false));
    EXPECT_EQ(controller->currentTileSize(), 36.0);
    EXPECT_TRUE(controller->holdsOverrides());

    ASSERT_TRUE(controller->setReservation(std::nullopt, false));
    executor.runUntilIdle();
    EXPECT_EQ(dockDomain(), before);
    EXPECT_FALSE(controller->holdsOverrides());
    EXPECT_FALSE(controller->reservation());
}

// The stored delay goes from 1.5 to 0.3, back to 1.5 during the reservation, to 0.3 after it and
// to 1.5 at quit. The user's 1.5 has to stay on record throughout: if the override were taken for
// the original, the quit would leave 0.3.
TEST_F(DockReservationEntriesTest, StartingAReservationSetsTheUsersDelayAsideAndEndingItAppliesItAgain) {
    userSets("autohide-delay", PlistValue(1.5));
    GlobalSettings settings;
    settings.hideMacOSDock = true;
    settings.overrideMacOSDockAutoHideDelay = true;
    settings.macOSDockAutoHideDelay = 0.3;
    ASSERT_TRUE(controller->applySettings(settings));
    EXPECT_EQ(dockValue("autohide-delay"), PlistValue(0.3));
    ASSERT_TRUE(controller->setReservation(kLeft, false));
    EXPECT_EQ(dockValue("autohide-delay"), PlistValue(1.5));
    ASSERT_TRUE(controller->setReservation(std::nullopt, false));
    EXPECT_EQ(dockValue("autohide-delay"), PlistValue(0.3));
    EXPECT_TRUE(quit());
    EXPECT_EQ(dockValue("autohide-delay"), PlistValue(1.5));
}

TEST_F(DockReservationEntriesTest, TheSameRequestAnswersTheRecordedFailureAndForceWritesAgain) {
    ASSERT_TRUE(apply(false));
    ASSERT_TRUE(controller->setReservation(kLeft, false));
    // Someone moves the Dock behind the program's back; only a forced request looks again.
    userSets("orientation", PlistValue("bottom"));
    // The request equals the last one, which succeeded, so it answers success without looking at
    // the Dock. The orientation stays "bottom" until the forced call.
    ASSERT_TRUE(controller->setReservation(kLeft, false));
    EXPECT_EQ(dockValue("orientation"), PlistValue("bottom"));
    ASSERT_TRUE(controller->setReservation(kLeft, true));
    EXPECT_EQ(dockValue("orientation"), PlistValue("left"));

    world->faults().on("Preferences.synchronize", "com.apple.dock").fail(Error::cocoa(4, "disk full")).always();
    // It differs from the last request, so it is really applied and meets the fault.
    const Expected<void, Error> failed = controller->setReservation(DockReservation{"right", 40}, false);
    ASSERT_FALSE(failed);
    // With the fault gone a new attempt would succeed, so the error that follows can only be the
    // remembered one.
    world->faults().clear();
    const Expected<void, Error> same = controller->setReservation(DockReservation{"right", 40}, false);
    ASSERT_FALSE(same) << "nothing was applied again";
    EXPECT_EQ(same.error(), failed.error());
    EXPECT_EQ(dockValue("orientation"), PlistValue("left"));
}

// The second argument forces the request, yet with nothing concealed and no failure on record it
// changes nothing. After a failed reservation the same call applies that reservation.
TEST_F(DockReservationEntriesTest, RevealingWhatIsNotConcealedRetriesOnlyAfterAFailure) {
    ASSERT_TRUE(apply(false));
    EXPECT_TRUE(controller->setReservationConcealed(false, true)) << "nothing to reveal, nothing failed";
    world->faults().on("Preferences.synchronize", "com.apple.dock").fail(Error::cocoa(4, "disk full")).always();
    ASSERT_FALSE(controller->setReservation(kLeft, false));
    world->faults().clear();
    ASSERT_TRUE(controller->setReservationConcealed(false, true)) << "the reveal retried the application";
    EXPECT_FALSE(controller->reservationFailure());
    EXPECT_EQ(dockValue("orientation"), PlistValue("left"));
}

TEST_F(DockReservationEntriesTest, ConfirmationNeedsAPendingOrientationOfTheReservation) {
    ASSERT_TRUE(apply(false));
    const Expected<bool, Error> withoutReservation = controller->confirmPendingReservationOrientation();
    ASSERT_FALSE(withoutReservation);
    EXPECT_EQ(withoutReservation.error().description,
              "The macOS Dock cannot confirm completion of the pending live update for orientation.");
    ASSERT_TRUE(controller->setReservation(kLeft, false));
    // Tests the Expected itself, so it asks for an error here and not for a value of false.
    EXPECT_FALSE(controller->confirmPendingReservationOrientation()) << "nothing is pending";
}

// A stored true must not count as 1, and the text "48" is not parsed. Integers and reals both come
// back as a double.
TEST_F(DockReservationEntriesTest, TheTileSizeIsANumberOrNone) {
    const std::vector<std::pair<std::optional<PlistValue>, std::optional<double>>> cases{
        {PlistValue(std::int64_t{48}), 48.0}, {PlistValue(30.5), 30.5},         {std::nullopt, std::nullopt},
        {PlistValue(true), std::nullopt},     {PlistValue("48"), std::nullopt},
    };
    for (const auto& [stored, expected] : cases) {
        userSets("tilesize", stored);
        EXPECT_EQ(controller->currentTileSize(), expected) << (stored ? describeStoredObject(*stored) : "absent");
    }
}

TEST_F(DockReservationEntriesTest, EntriesRefuseOnceTerminating) {
    const std::optional<PlistValue> orientation = dockValue("orientation");
    ASSERT_TRUE(apply(false));
    EXPECT_TRUE(quit());
    EXPECT_TRUE(isCancellation(controller->setReservation(kLeft, false).error()));
    EXPECT_TRUE(isCancellation(controller->setReservationConcealed(true, false).error()));
    EXPECT_TRUE(isCancellation(controller->setScreenshotProtectionEnabled(true).error()));
    EXPECT_TRUE(isCancellation(controller->confirmPendingReservationOrientation().error()));
    // The completion has no result to return its refusal in, so the refusal arrives as an
    // exception that awaitCompletion() records.
    EXPECT_TRUE(completePending().failure);
    // None of the refused calls may have written anything after the quit restored the domain.
    EXPECT_EQ(dockValue("orientation"), orientation);
}

TEST_F(DockReservationEntriesTest, ScreenshotProtectionOwesAReloadThatOnlyTheCompletionMakes) {
    userSets("autohide-time-modifier", PlistValue(0.5));
    ASSERT_TRUE(apply(false));
    // A restarted Dock has a new process identifier, so comparing it before and after shows
    // whether a restart took place.
    const platform::Pid dock = world->dock().pid();
    ASSERT_TRUE(controller->setScreenshotProtectionEnabled(true));
    // Gives any reload that was scheduled by mistake the chance to run before the identifier is
    // compared.
    executor.runUntilIdle();
    EXPECT_EQ(dockValue("autohide-time-modifier"), PlistValue(0.0));
    EXPECT_TRUE(controller->pendingAutoHideTimingReloadID());
    EXPECT_EQ(world->dock().pid(), dock) << "the timing alone never restarts the Dock by itself";

    bool verified = false;
    // The callback stands for the caller's own check, which a successful completion has to run.
    const Outcome outcome = completePending([&] {
        verified = true;
        return Expected<void, Error>();
    });
    EXPECT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.failure);
    EXPECT_TRUE(verified);
    EXPECT_NE(world->dock().pid(), dock);
    EXPECT_FALSE(controller->hasPendingReloads());

    EXPECT_TRUE(quit());
    EXPECT_EQ(dockValue("autohide-time-modifier"), PlistValue(0.5));
}

// At quit nothing else would make the restored timing take effect: it alone restarts the Dock.
// The user's own timing comes back; one equal to the override's 0 was never changed and needs no
// restart.
TEST_F(DockReservationEntriesTest, AtQuitTheRestoredTimingAloneStillRestartsTheDock) {
    struct Case {
        std::optional<PlistValue> own;
        bool restarts;
    };
    // The override stores 0. The user's 0.5 or an absent key differs from that, so the restored
    // timing needs a restart, while a stored 0.0 is the same before and after.
    for (const Case& test : {Case{PlistValue(0.5), true}, Case{PlistValue(0.0), false}, Case{std::nullopt, true}}) {
        const std::string name = test.own ? describeStoredObject(*test.own) : "absent";
        crash();
        // New defaults between crash() and launch() keep records saved in an earlier round from
        // deciding this one.
        defaults = std::make_shared<FlushedDefaults>();
        launch();
        userSets("autohide-time-modifier", test.own);
        ASSERT_TRUE(apply(false));
        ASSERT_TRUE(controller->setScreenshotProtectionEnabled(true));
        executor.runUntilIdle();
        // Taken after protection is on, so only a restart made by the quit changes it.
        const platform::Pid dock = world->dock().pid();
        EXPECT_TRUE(quit()) << name;
        EXPECT_EQ(dockValue("autohide-time-modifier"), test.own) << name;
        EXPECT_EQ(world->dock().pid() != dock, test.restarts) << name;
        EXPECT_FALSE(controller->hasPendingReloads()) << name;
        EXPECT_FALSE(defaults->object("savedMacOSDockAutoHideTimeModifier")) << name << ": no record lingers";
    }
}

TEST_F(DockReservationEntriesTest, ACompletionWithAPendingFallbackWriteFailsBeforeTheGeometryCheck) {
    bool failsWrites = false;
    DockSettingsAccess access = liveAccess();
    // Keeps a copy of the original write function, because access.write is being replaced and
    // calling it by that name would recurse without end. The flag is captured by reference so the
    // test can switch failures on later.
    access.write = [&, write = access.write](const std::string& key, const std::optional<PlistValue>& value) {
        return failsWrites ? Expected<void, Error>(unexpected(Error::cocoa(4, "disk full"))) : write(key, value);
    };
    controller = ZelmarVekDockSettingsController::create(defaults, access, makeDockReloadScheduler(clock, executor));
    ASSERT_TRUE(apply(false));
    ASSERT_TRUE(controller->setScreenshotProtectionEnabled(true));
    // Writes fail only from here on: protection is already stored, and it is the way back that
    // cannot be written. That leaves the recovery pending, which the completion reports without
    // calling the caller's check.
    failsWrites = true;
    ASSERT_FALSE(controller->setScreenshotProtectionEnabled(false));
    bool verified = false;
    const Outcome outcome = completePending([&] {
        verified = true;
        return Expected<void, Error>();
    });
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(isLiveRecoveryPending(*outcome.failure));
    EXPECT_FALSE(verified);
}

TEST_F(DockReservationEntriesTest, AQuitWhileTheCompletionAwaitsItsRestartFinishesWhenTheRestartEnds) {
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(awaitAStalledRestart(outcome));
    ASSERT_TRUE(controller->isDockRestarting());
    bool finished = false;
    // False means the quit has to wait, and the callback tells when it is over.
    EXPECT_FALSE(controller->prepareForTermination([&] { finished = true; }));
    // The dropped signal leaves the deadline as the only end of this restart, so the clock has to
    // reach it.
    clock.advance(ZelmarVekDockRestart::kDeadline);
    executor.runUntilIdle();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(outcome.done);
    // The Dock never went away, so the completion ends with a failure although the quit itself
    // finishes.
    EXPECT_TRUE(outcome.failure);
}

TEST_F(DockReservationEntriesTest, AQuitWaitsNoLongerThanItsBoundForARestartThatNeverReportsItsEnd) {
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(awaitAStalledRestart(outcome));
    bool finished = false;
    EXPECT_FALSE(controller->prepareForTermination([&] { finished = true; }));
    LogCapture logs;
    // An attempt that is dropped says nothing to those who wait on its end.
    controller->dockRestart().cancel();
    executor.runUntilIdle();
    // Cancelling the attempt notifies nobody, so the quit is still waiting and only its own time
    // bound can end it.
    EXPECT_FALSE(finished);
    clock.advance(ZelmarVekDockSettingsController::kTerminationWaitBound);
    executor.runUntilIdle();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(test_support::logContains(logs, "macOS Dock restart did not finish within 10 seconds."));
    // The bound must end the suspended completion too, not only the quit.
    EXPECT_TRUE(outcome.done);
}

TEST_F(DockReservationEntriesTest, AControllerDestroyedWhileTheCompletionAwaitsItsRestartEndsTheCompletion) {
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(awaitAStalledRestart(outcome));
    ASSERT_FALSE(outcome.done);
    // Drops the test's reference. If the suspended completion held the controller strongly, the
    // controller would live on and the wait would not end here.
    controller.reset();
    executor.runUntilIdle();
    EXPECT_TRUE(outcome.done);
    ASSERT_TRUE(outcome.failure);
    EXPECT_TRUE(isCancellation(*outcome.failure));
}

// While the Dock run whose recovery restart timed out still runs, the completion restarts nothing:
// it fails with that failure before the caller's geometry check.
TEST_F(DockReservationEntriesTest, ACompletionRestartsNoDockRunWhoseRecoveryRestartFailed) {
    // Set before launch(), so that the controller started there works with the live interface.
    liveInterface = true;
    crash();
    launch();
    failTheDelaysRecoveryRestart();
    ASSERT_TRUE(controller->setScreenshotProtectionEnabled(true));
    ASSERT_TRUE(controller->pendingAutoHideTimingReloadID());

    // Counted after the failed recovery, so only signals sent by the completion could raise the
    // number.
    const std::size_t restarts = world->calls().count("ProcessControl.kill");
    bool checked = false;
    const Outcome outcome = completePending([&] {
        checked = true;
        return Expected<void, Error>();
    });
    ASSERT_TRUE(outcome.done);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->description, "The macOS Dock did not restart. Retry Dock settings recovery.");
    EXPECT_FALSE(checked);
    EXPECT_EQ(world->calls().count("ProcessControl.kill"), restarts);
}

} // namespace
} // namespace zelmar
