/*
 * Checks when an earlier failure still holds a reservation request back, with the time passed in
 * by the tests. A recorded failure closes the gates for requests that match it, until a given
 * instant or for good. Failed display moves are counted apart from that and pause further moves
 * once there are enough of them. Entering another move context after such failures clears both the
 * pause and the recorded failure.
 */
#include "dock/reservation/reservation_retry_gates.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Verdict = ReservationRetryGates::Verdict;
using namespace std::chrono_literals;

const ContinuousInstant kStart{std::chrono::seconds(100)};

// Each call draws new random IDs, so two results have the same geometry but stand for different
// palettes.
ReservationCandidate request() {
    ReservationCandidate candidate;
    candidate.instanceID = {Uuid::random(), Uuid::random()};
    candidate.iconSize = 64;
    candidate.edge = PaletteEdge::bottom;
    candidate.displayID = 1;
    candidate.displayFrame = Rect(0, 0, 1440, 900);
    candidate.backgroundFrame = Rect(200, 0, 1040, 120);
    return candidate;
}

TEST(ReservationRetryGates, AFailureHoldsForTheSameRequestUntilItsTimeOrForGoodWhenPermanent) {
    const ReservationCandidate failed = request();
    struct Case {
        const char* what;
        ReservationCandidate asked;
        bool permanent;
        Duration later;
        Verdict verdict;
    };
    ReservationCandidate moved = failed;
    // Shifts the background from x 200 to 240 along the bottom edge, which still counts as the
    // same request; the height change from 120 to 128 below makes a new one.
    moved.backgroundFrame.origin.x += 40;
    ReservationCandidate larger = failed;
    larger.backgroundFrame.size.height += 8;
    ReservationCandidate otherEdge = failed;
    otherEdge.edge = PaletteEdge::left;
    const Case cases[] = {
        {"before its time", failed, false, 500ms, Verdict::closed},
        {"once its time has come", failed, false, 1s, Verdict::reopened},
        {"permanent, long after", failed, true, 1h, Verdict::closed},
        {"the palette moved along its edge", moved, true, 0s, Verdict::closed},
        {"a larger background", larger, true, 0s, Verdict::open},
        {"another edge", otherEdge, true, 0s, Verdict::open},
        {"another palette", request(), true, 0s, Verdict::open},
    };
    for (const Case& test : cases) {
        ReservationRetryGates gates;
        // The retry time is kStart + 1s, so 500 ms is too early, and exactly 1 s already counts as
        // reached. A permanent failure ignores that time.
        gates.recordFailure(failed, test.permanent, kStart + 1s);
        EXPECT_EQ(gates.admit(test.asked, [&] { return kStart + test.later; }), test.verdict) << test.what;
        // True in the first case only: reaching the time uses the failure up, and a permanent one
        // does not count as retryable.
        EXPECT_EQ(gates.holdsRetryableFailure(), !test.permanent && test.verdict != Verdict::reopened) << test.what;
    }
}

TEST(ReservationRetryGates, ANewMoveContextAfterFailedMovesForgetsTheirFailure) {
    ReservationRetryGates gates;
    DisplayMoveContext first;
    first.destination = 2;
    first.source = 1;
    // False although the context is new, because there are no failed moves to forget yet.
    EXPECT_FALSE(gates.enterMoveContext(first));
    EXPECT_FALSE(gates.enterMoveContext(first)) << "the same context again";
    const ReservationCandidate failed = request();
    // Four failures leave moves running; the fifth, after the loop, pauses them.
    for (int move = 0; move < 4; ++move) {
        gates.countDisplayMoveFailure();
        EXPECT_FALSE(gates.displayMovesArePaused()) << move;
    }
    gates.countDisplayMoveFailure();
    gates.recordFailure(failed, false, kStart + 1s);
    EXPECT_TRUE(gates.displayMovesArePaused());
    EXPECT_EQ(gates.moveSource(), std::optional<platform::DisplayID>(1));

    DisplayMoveContext second = first;
    // A changed dwell revision is enough for a new context, even with the same source and
    // destination.
    second.dwellRevision = 1;
    EXPECT_TRUE(gates.enterMoveContext(second));
    EXPECT_FALSE(gates.displayMovesArePaused());
    // Asked at kStart, a second before the retry time, so the gates can be open only because the
    // failure was forgotten.
    EXPECT_EQ(gates.admit(failed, [] { return kStart; }), Verdict::open) << "the failure is forgotten";
    gates.forgetMoveContext();
    EXPECT_EQ(gates.moveSource(), std::nullopt);
}

} // namespace
} // namespace zelmar
