#include "foundation/async/executors/turn_share.h"

#include "foundation/async/coalesced_pass.h"
#include "foundation/async/executors/manual_executor.h"
#include "support/foundation/loop_turns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using test_support::LoopTurnEnds;
using test_support::SharingExecutor;

// The manual executor's turns: each job is a turn, and a wait for a turn's end is one job more.
class ManualTurnEnds final : public TurnEndSource {
public:
    explicit ManualTurnEnds(ManualExecutor& turns) : turns_(turns) {}
    void whenTurnEnds(std::function<void()> ended) override { turns_.post(std::move(ended)); }

private:
    ManualExecutor& turns_;
};

TEST(TurnShareTest, TheFirstQuestionBeginsAShareThatEndsWithTheTurn) {
    ManualExecutor turns;
    ManualTurnEnds turnEnds(turns);
    TurnShare share(turnEnds, 0ms);

    EXPECT_FALSE(share.isSpent()) << "the first question of a turn begins its share";
    EXPECT_TRUE(share.isSpent());
    EXPECT_EQ(turns.pendingCount(), 1u) << "one marker for the turn";
    turns.runUntilIdle();
    EXPECT_FALSE(share.isSpent()) << "the next turn has a share of its own";

    TurnShare generous(turnEnds, 1h);
    EXPECT_FALSE(generous.isSpent());
    EXPECT_FALSE(generous.isSpent());
}

TEST(TurnShareTest, APassThatComesOnceTheShareIsSpentRunsInTheNextTurn) {
    ManualExecutor turns;
    ManualTurnEnds turnEnds(turns);
    // A share of nothing is spent by whatever asks after the first question of a turn.
    TurnShare share(turnEnds, 0ms);
    SharingExecutor main(turns, share);
    int first = 0;
    int second = 0;
    CoalescedPass one(main, nullptr, [&] { ++first; });
    CoalescedPass other(main, nullptr, [&] { ++second; });
    one.request();
    other.request();

    ASSERT_TRUE(turns.runOne());
    EXPECT_EQ(first, 1);
    ASSERT_TRUE(turns.runOne());
    EXPECT_EQ(second, 0) << "the turn's share went to the first pass";
    EXPECT_TRUE(other.isRequested());
    turns.runUntilIdle();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(other.isRequested());
}

TEST(TurnShareTest, AShareBeginsAsTheLoopsTurnBeginsAndEndsOnlyWithIt) {
    ManualExecutor markers;
    LoopTurnEnds loop(markers);
    TurnShare share(loop, 1h);

    // The turn began two hours ago with other work: the first question already finds it spent.
    loop.beginTurn(2h);
    EXPECT_TRUE(share.isSpent()) << "the share counts from the loop's turn, not from its first question";
    markers.runUntilIdle();
    EXPECT_TRUE(share.isSpent()) << "a marker told within the loop's turn does not begin a new share";

    loop.beginTurn(0h);
    EXPECT_FALSE(share.isSpent()) << "the loop's next turn has a share of its own";

    // A share of its own beside the rest begins at its first question, and ends with the loop's turn too.
    TurnShare own(loop, 0ms, TurnShare::Begins::atTheFirstQuestion);
    loop.beginTurn(2h);
    EXPECT_FALSE(own.isSpent()) << "its first question begins it";
    EXPECT_TRUE(own.isSpent());
    markers.runUntilIdle();
    EXPECT_TRUE(own.isSpent()) << "a marker told within the loop's turn does not begin a new share";
    loop.beginTurn(2h);
    EXPECT_FALSE(own.isSpent());
}

TEST(TurnShareTest, WorkThatKeepsWaitingRunsAfterItsMostTurnsWhateverTheShare) {
    ManualExecutor markers;
    LoopTurnEnds loop(markers);
    TurnShare share(loop, 1h);
    TurnShare::Waits waits;

    for (unsigned turn = 1; turn <= TurnShare::kMostTurnsWaited; ++turn) {
        loop.beginTurn(2h);
        EXPECT_TRUE(share.defers(waits)) << "turn " << turn;
        EXPECT_TRUE(share.defers(waits)) << "asking twice in one turn counts one turn waited";
    }
    loop.beginTurn(2h);
    EXPECT_FALSE(share.defers(waits)) << "it has waited its most turns";
    loop.beginTurn(2h);
    EXPECT_TRUE(share.defers(waits)) << "having run, it waits its most turns again";

    // Two that are overdue in one turn run one a turn.
    TurnShare::Waits first;
    TurnShare::Waits second;
    for (unsigned turn = 1; turn <= TurnShare::kMostTurnsWaited; ++turn) {
        loop.beginTurn(2h);
        EXPECT_TRUE(share.defers(first));
        EXPECT_TRUE(share.defers(second));
    }
    loop.beginTurn(2h);
    EXPECT_FALSE(share.defers(first)) << "the first overdue of its turn";
    EXPECT_TRUE(share.defers(second)) << "another overdue of the same turn waits on";
    loop.beginTurn(2h);
    EXPECT_FALSE(share.defers(second));
    EXPECT_TRUE(share.defers(first));

    TurnShare::Waits ran;
    loop.beginTurn(0h);
    EXPECT_FALSE(share.defers(ran));
    EXPECT_EQ(ran.turns, 0u);
}

TEST(TurnShareTest, APassDeferredTurnAfterTurnStillRunsWithinTheMostTurns) {
    ManualExecutor turns;
    LoopTurnEnds loop(turns);
    TurnShare share(loop, 1h);
    SharingExecutor main(turns, share);
    int runs = 0;
    CoalescedPass pass(main, nullptr, [&] { ++runs; });
    pass.request();

    // Every turn's share went to other work before the pass comes.
    unsigned turnsRun = 0;
    while (runs == 0 && turnsRun < 2 * TurnShare::kMostTurnsWaited) {
        loop.beginTurn(2h);
        ASSERT_TRUE(turns.runOne());
        ++turnsRun;
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(turnsRun, TurnShare::kMostTurnsWaited + 1);
}

} // namespace
} // namespace zelmar
