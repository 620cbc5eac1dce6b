/*
 * Runs the reservation coordinator against a simulated Dock, from taking over its display, edge
 * and depth to giving them back. A test fills the candidates, starts the coordinator, lets time
 * pass and then looks at the Dock, its stored preferences, the mask and the last error. Work is
 * done in passes, which are brought on by a start, a request or a change of the observed inputs.
 * Whether a pass succeeds, fails or is cut short by a stop, a release must leave the Dock's
 * preferences as they were before.
 */
#include "reservation_fixture.h"

#include "platform/sim/input/world_input.h"
#include "platform/sim/system/preferences/world_prefs.h"

#include "support/foundation/log_contains.h"
#include "support/foundation/loop_turns.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::sim::DockMoveOutcome;

const std::string kUnmatchable =
    "The macOS Dock cannot match this palette's depth on the current display. Try a different palette size.";

// The Dock is back as it was: its first display, its own settings, no mask over it.
#define EXPECT_DOCK_GIVEN_BACK(before)                                                                                 \
    do {                                                                                                               \
        EXPECT_EQ(dock().display(), kFirst);                                                                           \
        EXPECT_FALSE(coordinator->hasMask());                                                                          \
        EXPECT_FALSE(environment->isActive());                                                                         \
        EXPECT_TRUE(environment->maskFrames().empty());                                                                \
        EXPECT_FALSE(settings->holdsOverrides());                                                                      \
        EXPECT_EQ(world->prefs().readExternal("com.apple.dock"), before);                                              \
    } while (false)

TEST_F(ReservationTest, TheDockTakesThePalettesDepthOnItsDisplayAndReleaseGivesItBack) {
    // The preferences are saved before the first start, so that each round is compared with the
    // user's own values and not with values left by the round before.
    const PlistDictionary before = world->prefs().readExternal("com.apple.dock");
    // Both a smaller and a larger depth follow the first, each after a complete release, so no
    // round can profit from the size reached earlier.
    for (const double depth : {80.0, 40.0, 100.0}) {
        candidates = {palette(kSecond, depth)};
        coordinator->start(false);
        runFor(std::chrono::seconds(20));

        EXPECT_EQ(dock().display(), kSecond) << depth;
        EXPECT_EQ(dock().edge(), platform::sim::DockEdge::bottom) << depth;
        EXPECT_NEAR(reservedDepth(kSecond), depth, 0.5) << depth;
        // The streamed part is evaluated only when the check fails, and then there is an error, so
        // reading its message does not touch an empty optional.
        EXPECT_FALSE(coordinator->lastError()) << coordinator->lastError()->message;
        EXPECT_TRUE(environment->isActive());
        EXPECT_TRUE(coordinator->hasMask());
        EXPECT_FALSE(dock().autoHide()) << "the Dock is shown again under the mask";

        coordinator->stop(true);
        // The release goes on after stop returns. Its task is there at once and is gone when the
        // Dock has been given back.
        ASSERT_TRUE(coordinator->stoppingTask());
        runFor(std::chrono::seconds(5));
        EXPECT_DOCK_GIVEN_BACK(before);
        EXPECT_FALSE(coordinator->stoppingTask());
    }
}

TEST_F(ReservationTest, ALeftPaletteTurnsTheDockToItsEdge) {
    candidates = {palette(kFirst, 90, PaletteEdge::left)};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));
    EXPECT_EQ(dock().edge(), platform::sim::DockEdge::left);
    EXPECT_NEAR(reservedDepth(kFirst), 90, 0.5);
    EXPECT_FALSE(coordinator->lastError());
}

TEST_F(ReservationTest, AStallingDockSettlesForItsDeepestDepthWithAWarning) {
    LogCapture logs;
    // The simulated Dock now stops short of the depth asked for. The coordinator must take what it
    // can get, with a warning and no error.
    dock().setDepthStall(60);
    candidates = {palette(kFirst, 100)};
    coordinator->start(false);
    runFor(std::chrono::seconds(40));
    EXPECT_FALSE(coordinator->lastError()) << coordinator->lastError()->message;
    EXPECT_TRUE(test_support::logContains(
        logs, "Accepting available Dock reservation depth: palette=Work, requested=100.0, observed="));
    EXPECT_LT(reservedDepth(kFirst), 90);
    EXPECT_TRUE(settings->reservation());
    // Once accepted, further passes change nothing.
    const int restarts = world->dock().pid();
    coordinator->setNeedsUpdate(true, true);
    runFor(std::chrono::seconds(5));
    EXPECT_EQ(world->dock().pid(), restarts);
}

// One way for a pass to fail. The arrange step runs on a fixture that is already set up, and the
// message must appear both as the last error and as the diagnostic of the palette.
struct FailingPass {
    // The name becomes part of the test's name, so it must be unique among the rows and made of
    // characters GoogleTest accepts there.
    const char* name;
    std::function<void(ReservationTest&)> arrange;
    platform::DisplayID display;
    PaletteEdge edge;
    double depth;
    std::string message;
};

class ReservationFailureTest : public ReservationTest, public ::testing::WithParamInterface<FailingPass> {};

TEST_P(ReservationFailureTest, EndsWithTheFailureRecordedAndTheDockGivenBack) {
    const PlistDictionary before = world->prefs().readExternal("com.apple.dock");
    const FailingPass& failing = GetParam();
    // A row may leave this function empty when the palette alone causes the failure, as the
    // shallow one does; calling an empty std::function would throw.
    if (failing.arrange) {
        failing.arrange(*this);
    }
    candidates = {palette(failing.display, failing.depth, failing.edge)};
    coordinator->start(false);
    runFor(std::chrono::seconds(10));
    ASSERT_TRUE(coordinator->lastError());
    EXPECT_EQ(coordinator->lastError()->message, failing.message);
    EXPECT_EQ(coordinator->diagnosticMessage(candidates.front().instanceID), failing.message);
    EXPECT_FALSE(coordinator->hasMask());
    EXPECT_FALSE(settings->holdsOverrides());
    // A failed pass must also undo the settings it had already written, whichever step it failed
    // at.
    EXPECT_EQ(world->prefs().readExternal("com.apple.dock"), before);
    EXPECT_EQ(dock().display(), kFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ReservationFailureTest,
    ::testing::Values(
        FailingPass{"unreachable", [](ReservationTest& t) { t.dock().setMoveOutcome(DockMoveOutcome::unreachable); }, 2,
                    PaletteEdge::bottom, 80, "Could not move the macOS Dock to another display: Connection invalid"},
        FailingPass{"never", [](ReservationTest& t) { t.dock().setMoveOutcome(DockMoveOutcome::never); }, 2,
                    PaletteEdge::bottom, 80, "The macOS Dock did not confirm its move to display 2."},
        FailingPass{"wrongDisplay", [](ReservationTest& t) { t.dock().setMoveOutcome(DockMoveOutcome::wrongDisplay); },
                    2, PaletteEdge::bottom, 80, "The macOS Dock did not confirm its move to display 2."},
        FailingPass{"neverHides",
                    [](ReservationTest& t) {
                        // The fixture's coordinator already exists with its normal access, so it
                        // is dropped and composed again for the changed access to take effect.
                        t.coordinator.reset();
                        // The Dock stays on screen once; the release afterwards finds it hidden.
                        t.adjustAccess = [](ZelmarVekDockReservationCoordinator::Access& access) {
                            // The capture copies the original function before the assignment
                            // replaces it, so the wrapper does not call itself. The lambda is
                            // mutable because it remembers whether it has failed.
                            access.waitForHidden = [live = access.waitForHidden, failed = false]() mutable {
                                // The exchange returns the old value: false on the first call,
                                // which fails, and true on later calls, which go to the original
                                // wait.
                                return std::exchange(failed, true)
                                           ? live()
                                           : failWith("The macOS Dock has not finished hiding.");
                            };
                        };
                        t.compose();
                    },
                    1, PaletteEdge::bottom, 80, "The macOS Dock has not finished hiding."},
        FailingPass{"shallow", {}, 1, PaletteEdge::bottom, 15.5, kUnmatchable}),
    [](const ::testing::TestParamInfo<FailingPass>& info) { return info.param.name; });

TEST_F(ReservationTest, APassingFailureWaitsASecondAndThenRetriesOnTheNextChange) {
    dock().setMoveOutcome(DockMoveOutcome::unreachable);
    candidates = {palette(kSecond, 80)};
    coordinator->start(false);
    // The first failure falls within these 500 ms and starts a hold of one second.
    runFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(coordinator->lastError());
    EXPECT_EQ(dock().moveRequests(), 1);

    // This request comes inside the hold, about half a second after the failure, so it must not
    // lead to a second move.
    coordinator->setNeedsUpdate(false, true);
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(dock().moveRequests(), 1) << "no retry within a second";

    // The hold is over after this, but the end of the hold does not itself start a move. The next
    // change does, and by then the Dock can be moved.
    runFor(std::chrono::seconds(1));
    EXPECT_EQ(dock().moveRequests(), 1) << "no retry without a change";
    dock().setMoveOutcome(DockMoveOutcome::moves);
    coordinator->setNeedsUpdate(false, true);
    runFor(std::chrono::seconds(20));
    EXPECT_EQ(dock().moveRequests(), 2);
    EXPECT_FALSE(coordinator->lastError());
    EXPECT_EQ(dock().display(), kSecond);
}

// The macOS Dock can stand at the left, the bottom or the right, so a palette at the top has
// nothing to reserve with. That is no error, and the Dock's preferences stay untouched.
TEST_F(ReservationTest, APaletteOnTheTopEdgeNeverTakesTheDock) {
    const PlistDictionary before = world->prefs().readExternal("com.apple.dock");
    candidates = {palette(kFirst, 80, PaletteEdge::top)};
    coordinator->start(false);
    runFor(std::chrono::seconds(10));
    EXPECT_FALSE(coordinator->lastError());
    EXPECT_FALSE(coordinator->hasMask());
    EXPECT_FALSE(settings->reservation());
    EXPECT_EQ(world->prefs().readExternal("com.apple.dock"), before);
}

TEST_F(ReservationTest, APermanentFailureHoldsUntilThePaletteChanges) {
    candidates = {palette(kFirst, 15.5)};
    coordinator->start(false);
    runFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(coordinator->lastError());
    // The count is compared below to show that another pass did run, so the refusal comes from a
    // decision in that pass and not from a pass that never came.
    const int passes = coordinator->passCount();

    runFor(std::chrono::seconds(5));
    coordinator->setNeedsUpdate(true, true);
    runFor(std::chrono::milliseconds(500));
    EXPECT_GT(coordinator->passCount(), passes);
    EXPECT_TRUE(coordinator->lastError()) << "the same palette stays refused";
    EXPECT_FALSE(settings->reservation());

    // Only the frame changes and the instance stays the same. The new depth of 80 is enough to
    // lift the refusal of 15.5.
    candidates.front().backgroundFrame = palette(kFirst, 80).backgroundFrame;
    coordinator->setNeedsUpdate(false, true);
    runFor(std::chrono::seconds(20));
    EXPECT_FALSE(coordinator->lastError());
    EXPECT_NEAR(reservedDepth(kFirst), 80, 0.5);
}

TEST_F(ReservationTest, FiveFailedMovesPauseAutomaticMoves) {
    dock().setMoveOutcome(DockMoveOutcome::unreachable);
    candidates = {palette(kSecond, 80)};
    coordinator->start(false);
    for (int attempt = 1; attempt <= 6; ++attempt) {
        // Each round waits 1100 ms, just over the hold of one second, so a retry is missing only
        // when moves are paused.
        runFor(std::chrono::milliseconds(1100));
        coordinator->setNeedsUpdate(false, true);
    }
    runFor(std::chrono::milliseconds(500));
    // The start makes the first move, and the requests after rounds 1 to 4 make moves 2 to 5. The
    // requests after rounds 5 and 6 move nothing.
    EXPECT_EQ(dock().moveRequests(), 5);
    ASSERT_TRUE(coordinator->lastError());
    // The message keeps the cause of the last failure and adds the pause after it.
    EXPECT_EQ(coordinator->lastError()->message,
              "Could not move the macOS Dock to another display: Connection invalid Automatic Dock display moves are "
              "paused after 5 failed attempts. Turn space reservation off and on to retry.");
}

// Each move takes a second and leaves the Dock where it is; the first pass is moving when this returns.
class SlowMoveTest : public ReservationTest {
public:
    // The counter is captured by reference, so the caller must keep it alive for as long as a pass
    // can still ask for a move. The coordinator is composed anew because its access is taken when
    // it is built.
    void startWithSlowMoves(int& moves) {
        coordinator.reset();
        adjustAccess = [this, &moves](ZelmarVekDockReservationCoordinator::Access& access) {
            access.moveDock = [this, &moves](platform::DisplayID, Duration) {
                // The count goes up when the move is asked for, before its second has passed, so
                // it also includes a move still under way.
                ++moves;
                return sleepOn(clock, std::chrono::seconds(1));
            };
        };
        compose();
        candidates = {palette(kSecond, 80)};
        coordinator->start(false);
        // After 100 ms the pass is still waiting for its move, which leaves about 900 ms in which
        // a test can interfere.
        runFor(std::chrono::milliseconds(100));
    }
};

TEST_F(SlowMoveTest, RequestsDuringAPassLeadToExactlyOneMorePass) {
    int moves = 0;
    startWithSlowMoves(moves);
    ASSERT_EQ(coordinator->passCount(), 1);
    // Three requests arrive while the first pass is moving, with the first argument both true and
    // false. They are gathered into one later pass instead of starting three.
    for (int request = 0; request < 3; ++request) {
        coordinator->setNeedsUpdate(request == 1, true);
    }
    // The first move ends one second after the start and the next pass begins then. At 1600 ms its
    // own move is still under way, so both counts are 2.
    runFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(coordinator->passCount(), 2);
    EXPECT_EQ(moves, 2);
}

// The pass holds the coordinator only weakly: let go while a move is under way, it is gone at once,
// and the pass that wakes afterwards ends without touching it.
TEST_F(SlowMoveTest, ACoordinatorLetGoDuringAPassIsGoneAndItsPassEndsQuietly) {
    int moves = 0;
    startWithSlowMoves(moves);
    ASSERT_EQ(moves, 1);
    // Only a weak pointer is kept, as a second strong one in the test would keep the coordinator
    // alive and spoil the check.
    const std::weak_ptr<ZelmarVekDockReservationCoordinator> weak = coordinator;
    coordinator.reset();
    // This is checked before the executor runs again, so the sleeping pass itself cannot be
    // holding a strong reference.
    EXPECT_TRUE(weak.expired());
    // Three seconds are enough for the sleeping move to end and wake the pass. Reaching for the
    // coordinator then would be use after destruction.
    runFor(std::chrono::seconds(3));
    EXPECT_EQ(moves, 1);
}

TEST_F(ReservationTest, SetNeedsUpdateWhileInactiveStartsNothing) {
    candidates = {palette(kFirst, 80)};
    // A request before the start is dropped and not saved up, so no update is left pending.
    coordinator->setNeedsUpdate(true, true);
    runFor(std::chrono::seconds(1));
    EXPECT_EQ(coordinator->passCount(), 0);
    EXPECT_FALSE(coordinator->pendingUpdate());
}

// A quit gives the Dock back whatever the pass was doing.
struct QuitPhase {
    const char* name;
    DockMoveOutcome outcome;
    platform::DisplayID display;
    // The time the pass is given before the stop, which decides how far it has got.
    Duration before;
};

class ReservationQuitTest : public ReservationTest, public ::testing::WithParamInterface<QuitPhase> {};

TEST_P(ReservationQuitTest, ReleasesTheDock) {
    const PlistDictionary before = world->prefs().readExternal("com.apple.dock");
    dock().setMoveOutcome(GetParam().outcome);
    candidates = {palette(GetParam().display, 80)};
    coordinator->start(false);
    runFor(GetParam().before);
    // The stop must end a pass that may be waiting for a move or changing the size, and release
    // whatever that pass had taken so far.
    coordinator->stop(true);
    ASSERT_TRUE(coordinator->stoppingTask());
    auto stopping = *coordinator->stoppingTask();
    runFor(std::chrono::seconds(5));
    EXPECT_DOCK_GIVEN_BACK(before);
    // Being cancelled is not a failure of the reservation, so no message may remain for the user.
    EXPECT_FALSE(coordinator->lastError()) << "a cancelled pass records nothing";
    EXPECT_FALSE(coordinator->pendingUpdate());
    // Without this the test could succeed because no pass had begun and there was nothing to give
    // back.
    EXPECT_GT(coordinator->passCount(), 0);
}

// The same release is asked for at four points: during a move that is slow to come, soon after a
// start that moves the Dock, half a second into work on display 1, and 20 seconds after the start.
INSTANTIATE_TEST_SUITE_P(
    Phases, ReservationQuitTest,
    ::testing::Values(QuitPhase{"stalledMove", DockMoveOutcome::late, 2, std::chrono::milliseconds(500)},
                      QuitPhase{"afterMove", DockMoveOutcome::moves, 2, std::chrono::milliseconds(150)},
                      QuitPhase{"sizing", DockMoveOutcome::moves, 1, std::chrono::milliseconds(500)},
                      QuitPhase{"reserved", DockMoveOutcome::moves, 2, std::chrono::seconds(20)}),
    [](const ::testing::TestParamInfo<QuitPhase>& info) { return info.param.name; });

// A palette shown on both displays: the Dock serves the one the pointer rests on for a second.
TEST_F(ReservationTest, ThePointerRestingOnAnotherDisplayOfThePaletteTakesTheDockThere) {
    // A copy is kept because its display frame supplies the pointer position used below.
    ReservationCandidate onSecond = palette(kSecond, 80);
    candidates = {palette(kFirst, 80), onSecond};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));
    // With no request from the pointer the Dock serves the first display, so the later move can be
    // put down to the pointer.
    ASSERT_EQ(dock().display(), kFirst);
    EXPECT_TRUE(pointerTracking) << "two displays to choose from";

    // The reservation's pointer monitor forwards the pointer while tracking is on.
    const Point onSecondDisplay(onSecond.displayFrame.midX(), onSecond.displayFrame.midY());
    // The simulated pointer is moved and the selection is told as well, so both have the same
    // position.
    world->input().move(onSecondDisplay);
    selection->pointerMoved(onSecondDisplay);
    // The dwell lasts one second, so after 900 ms there must be no request yet.
    runFor(std::chrono::milliseconds(900));
    EXPECT_EQ(dock().display(), kFirst) << "not before the dwell";
    runFor(std::chrono::seconds(20));
    EXPECT_EQ(dock().display(), kSecond);
    EXPECT_NEAR(reservedDepth(kSecond), 80, 0.5);
    EXPECT_FALSE(coordinator->lastError());
}

TEST_F(ReservationTest, NoReservingPaletteReleasesTheDock) {
    const PlistDictionary before = world->prefs().readExternal("com.apple.dock");
    candidates = {palette(kSecond, 80)};
    coordinator->start(false);
    runFor(std::chrono::seconds(20));
    ASSERT_EQ(dock().display(), kSecond);
    // The palette stays in the list and only its wish for space goes. The coordinator has to
    // release the Dock but remain active, ready for a palette that asks again.
    candidates.front().reserveSpaceInMacOS = false;
    coordinator->setNeedsUpdate(false, true);
    runFor(std::chrono::seconds(5));
    EXPECT_DOCK_GIVEN_BACK(before);
    EXPECT_TRUE(coordinator->isActive());
}

} // namespace
} // namespace zelmar

#include "foundation/observation/observed.h"

namespace zelmar {
namespace {

// A change of what the palettes ask for brings a pass by itself; a stopped coordinator no longer
// follows it.
TEST_F(ReservationTest, AChangedPaletteInputBringsAPassWithoutBeingAsked) {
    Observed<std::vector<ReservationCandidate>> asked;
    // The pass reads its candidates through an observed value, and that reading is what lets a
    // later change be noticed.
    sources->on.candidates = [&asked] { return asked.get(); };
    coordinator->start(false);
    runFor(std::chrono::seconds(2));
    ASSERT_FALSE(coordinator->hasMask());
    // No update is requested here. The mask and the depth below can come only from the change
    // being followed.
    asked.set({palette(kFirst, 80)});
    runFor(std::chrono::seconds(20));
    EXPECT_TRUE(coordinator->hasMask());
    EXPECT_NEAR(reservedDepth(kFirst), 80, 0.5);

    coordinator->stop(false);
    runFor(std::chrono::seconds(5));
    // The count is taken after the release has had time to finish, so a difference could come only
    // from the change made next.
    const int passes = coordinator->passCount();
    asked.set({palette(kSecond, 60)});
    runFor(std::chrono::seconds(2));
    EXPECT_EQ(coordinator->passCount(), passes);
    // The function above refers to a local value, so the fixture's own source is put back before
    // that value goes out of scope.
    sources->on.candidates = [this] { return candidates; };
}

// Work on the main executor shares each turn with other work. Re-reading the inputs may be put off
// while the turn's share is used up, but only for a limited number of turns.
TEST_F(ReservationTest, AChangedPaletteInputWaitsWhileTheTurnsShareIsSpentYetIsReadWithinAFewTurns) {
    test_support::LoopTurnEnds loop(executor);
    // The share is an hour so that the real running time of the test cannot use it up; only the
    // times given to beginTurn decide whether it is spent.
    TurnShare share(loop, std::chrono::hours(1));
    test_support::SharingExecutor main(executor, share);
    coordinator.reset();
    // The old coordinator's remaining work is drained before a new one is composed on the sharing
    // executor, so that it cannot be counted among the turns below.
    executor.runUntilIdle();
    coordinatorExecutor = &main;
    compose();
    Observed<std::vector<ReservationCandidate>> asked;
    int reads = 0;
    sources->on.candidates = [&] {
        ++reads;
        return asked.get();
    };
    // This turn begins with nothing spent, so the start and the first reading are not held back.
    loop.beginTurn(std::chrono::hours(0));
    coordinator->start(false);
    runFor(std::chrono::seconds(2));
    ASSERT_FALSE(coordinator->hasMask());

    // Every turn from now on has spent its share before the re-reading of the inputs comes.
    const int readsBefore = reads;
    asked.set({palette(kFirst, 80)});
    unsigned turns = 0;
    // The loop ends when the inputs are read again. The bound on turns makes a reading that never
    // comes fail the test instead of hanging it, and the idle check stops when there is nothing
    // left to run.
    while (reads == readsBefore && turns < 10 * TurnShare::kMostTurnsWaited && !executor.isIdle()) {
        // Two hours are used against a share of one, so the share is spent before the turn's
        // single piece of work runs.
        loop.beginTurn(std::chrono::hours(2));
        executor.runOne();
        ++turns;
    }
    EXPECT_GT(reads, readsBefore) << "the inputs are read again within a few turns";
    // Together the two bounds allow one result: the reading comes in the turn right after the
    // greatest number of turns that may be waited.
    EXPECT_GT(turns, TurnShare::kMostTurnsWaited) << "they waited while the share was spent";
    EXPECT_LE(turns, TurnShare::kMostTurnsWaited + 1);
    coordinator->stop(false);
    runFor(std::chrono::seconds(5));
    sources->on.candidates = [this] { return candidates; };
}

} // namespace
} // namespace zelmar
