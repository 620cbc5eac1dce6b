#include "foundation/async/executors/turn_share.h"

#include "foundation/async/coalesced_pass.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// The manual executor's turns: each job is a turn, and a wait for a turn's end is one job more.
class ManualTurnEnds final : public TurnEndSource {
public:
    explicit ManualTurnEnds(ManualExecutor& turns) : turns_(turns) {}
    void whenTurnEnds(std::function<void()> ended) override { turns_.post(std::move(ended)); }

private:
    ManualExecutor& turns_;
};

// The manual executor's turns, with a turn share: a share of nothing is spent by whatever asks
// after the first question of a turn.
class SharingExecutor final : public Executor {
public:
    explicit SharingExecutor(ManualExecutor& turns) : turns_(turns), turnEnds_(turns) {}
    void post(Job job) override { turns_.post(std::move(job)); }
    bool isCurrent() const override { return turns_.isCurrent(); }
    const std::string& name() const override { return turns_.name(); }
    TurnShare* turnShare() override { return &share_; }

private:
    ManualExecutor& turns_;
    ManualTurnEnds turnEnds_;
    TurnShare share_{turnEnds_, 0ms};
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
    SharingExecutor main(turns);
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

} // namespace
} // namespace zelmar
