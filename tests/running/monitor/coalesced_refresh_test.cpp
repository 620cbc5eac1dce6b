/*
 * Steps a CoalescedRefresh by hand with coroutines that do nothing, so asking for a refresh,
 * registering its task, taking the pending mark and finishing can be checked one at a time. The
 * mark and the task are separate: taking the mark leaves the task registered until taskFinished.
 * Calls made by a task carry its generation number, which starts at 0.
 */
#include "running/monitor/coalesced_refresh.h"

#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Task<void> idle() {
    co_return;
}

TEST(CoalescedRefreshTest, OnlyTheFirstRequestStartsATaskAndEachPassTakesTheMarkOnce) {
    ManualExecutor executor;
    CoalescedRefresh refresh;

    EXPECT_TRUE(refresh.request());
    refresh.taskStarted(spawn(executor, idle()));
    EXPECT_FALSE(refresh.request());
    EXPECT_TRUE(refresh.isPending());

    EXPECT_TRUE(refresh.takePending(0));
    EXPECT_FALSE(refresh.takePending(0));
    refresh.taskFinished(0);
    EXPECT_FALSE(refresh.hasTask());
    EXPECT_TRUE(refresh.request());
    executor.runUntilIdle();
}

TEST(CoalescedRefreshTest, AStopStartsAGenerationThatEarlierTasksCannotTouch) {
    ManualExecutor executor;
    CoalescedRefresh refresh;
    refresh.request();
    TaskHandle<void> first = spawn(executor, idle());
    refresh.taskStarted(first);

    refresh.stop();
    EXPECT_EQ(refresh.generation(), 1u);
    EXPECT_TRUE(first.isCancelled());
    EXPECT_FALSE(refresh.isPending());
    EXPECT_FALSE(refresh.hasTask());

    refresh.request();
    refresh.taskStarted(spawn(executor, idle()));
    // Number 0 ended with the stop, so its calls neither take the new mark nor clear the new task;
    // the mark is still there for generation 1.
    EXPECT_FALSE(refresh.takePending(0));
    refresh.taskFinished(0);
    EXPECT_TRUE(refresh.hasTask());
    EXPECT_TRUE(refresh.takePending(1));
    executor.runUntilIdle();
}

} // namespace
} // namespace zelmar
