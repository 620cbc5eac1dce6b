/*
 * Checks the executor that runs its queue only when told to, on the calling thread, which is what
 * lets a test decide when each step happens. Posting only appends, even from inside a running job.
 */
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmar {
namespace {

TEST(ManualExecutor, RunsJobsInPostOrderAndNeverInline) {
    ManualExecutor executor;
    std::vector<int> order;
    executor.post([&] {
        order.push_back(1);
        executor.post([&] { order.push_back(3); });
        order.push_back(2);
    });
    executor.post([&] { order.push_back(4); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(executor.pendingCount(), 2u);

    // The first job queues its inner one behind the job that pushes 4, so the order is 1, 2, 4, 3.
    // The inner job is run and counted too, giving 3.
    EXPECT_EQ(executor.runUntilIdle(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
    EXPECT_TRUE(executor.isIdle());
}

TEST(ManualExecutor, RunOneRunsExactlyTheOldestJob) {
    ManualExecutor executor;
    std::vector<int> order;
    executor.post([&] { order.push_back(1); });
    executor.post([&] { order.push_back(2); });
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_TRUE(executor.runOne());
    EXPECT_FALSE(executor.runOne());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ManualExecutor, IsCurrentOnlyInsideItsJobs) {
    ManualExecutor executor;
    ManualExecutor other("other");
    bool insideOwn = false;
    // Starts out true so that the false expected below must come from the job.
    bool insideOther = true;
    executor.post([&] {
        insideOwn = executor.isCurrent();
        insideOther = other.isCurrent();
    });
    EXPECT_FALSE(executor.isCurrent());
    executor.runUntilIdle();
    EXPECT_TRUE(insideOwn);
    EXPECT_FALSE(insideOther);
}

TEST(ManualExecutor, RunUntilIdleStopsAtItsLimit) {
    ManualExecutor executor;
    struct Repost {
        ManualExecutor* executor;
        void operator()() const { executor->post(Repost{executor}); }
    };
    // Each run queues a successor, so the queue never empties by itself. After 10 runs the
    // eleventh job is left pending.
    executor.post(Repost{&executor});
    EXPECT_EQ(executor.runUntilIdle(10), 10u);
    EXPECT_EQ(executor.pendingCount(), 1u);
}

TEST(ManualExecutor, DestroyingDropsQueuedJobsAndTheirState) {
    auto state = std::make_shared<int>(7);
    std::weak_ptr<int> watch = state;
    {
        ManualExecutor executor;
        // The closure becomes the sole owner of the state, and the job is never run, so only the
        // executor's destructor can release it.
        executor.post([state = std::move(state)] {});
    }
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace zelmar
