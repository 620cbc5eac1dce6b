/*
 * Checks that a task group returns results in the order its children were added, and that a
 * failure or a cancellation reaches the children before the group's wait ends. Each child sleeps
 * on a manual clock and logs how it ended, while the parent collects the results or logs the
 * error. The one shared log thus shows the order of events across parent and children.
 */
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task_group.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Log = std::shared_ptr<std::vector<std::string>>;

Task<int> valueAfter(ManualClock* clock, Duration delay, int value, Log log) {
    try {
        co_await sleepFor(*clock, delay);
    } catch (const CancellationError&) {
        log->push_back("child " + std::to_string(value) + " cancelled");
        // Thrown on so that the group sees a cancelled child and not one that finished with a
        // value.
        throw;
    }
    log->push_back("child " + std::to_string(value) + " done");
    // A negative value asks for a failure, and only after the entry above: -1 logs "child -1 done"
    // and then throws.
    if (value < 0) {
        throw std::runtime_error("negative");
    }
    co_return value;
}

struct Child {
    Duration delay;
    int value;
};

// The children come by value because the spawned coroutine runs after the temporary list at the
// call is gone; its frame keeps a copy.
Task<void> runGroup(ManualClock* clock, std::vector<Child> children, Log log) {
    TaskGroup<int> group;
    for (const auto& child : children) {
        group.add(valueAfter(clock, child.delay, child.value, log));
    }
    try {
        std::vector<int> results = co_await group.waitForAll();
        std::string joined;
        for (int result : results) {
            joined += std::to_string(result) + " ";
        }
        log->push_back("results " + joined);
    } catch (const std::exception& error) {
        // Takes in both a child's runtime_error and a cancellation, so the text logged tells which
        // one ended the group.
        log->push_back(std::string("group failed: ") + error.what());
    }
}

class TaskGroupTest : public ::testing::Test {
protected:
    ManualExecutor main_;
    ManualClock clock_;
    Log log_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(TaskGroupTest, ResultsComeInTheOrderChildrenWereAdded) {
    spawn(main_, runGroup(&clock_, {{3s, 1}, {1s, 2}, {2s, 3}}, log_));
    // The sleeps end at 1s, 2s and 3s, so the children log in the order 2, 3, 1, while the results
    // still read 1 2 3.
    clock_.advance(5s, main_);
    EXPECT_EQ(*log_, (std::vector<std::string>{"child 2 done", "child 3 done", "child 1 done", "results 1 2 3 "}));
}

TEST_F(TaskGroupTest, AFailingChildCancelsTheOthersAndTheErrorIsRethrown) {
    spawn(main_, runGroup(&clock_, {{1s, -1}, {60s, 2}, {60s, 3}}, log_));
    // Two seconds fall far short of the 60s sleeps, so children 2 and 3 can end only by
    // cancellation. The group reports the failure that came first, not theirs.
    clock_.advance(2s, main_);
    EXPECT_EQ(*log_, (std::vector<std::string>{"child -1 done", "child 2 cancelled", "child 3 cancelled",
                                               "group failed: negative"}));
    EXPECT_EQ(clock_.pendingTimerCount(), 0u);
}

TEST_F(TaskGroupTest, CancellingTheParentCancelsEveryChild) {
    auto parent = spawn(main_, runGroup(&clock_, {{60s, 1}, {60s, 2}}, log_));
    // Brings both children to their sleep. The clock does not move in this test, so the
    // cancellation alone wakes them.
    main_.runUntilIdle();
    parent.cancel();
    main_.runUntilIdle();
    EXPECT_EQ(*log_, (std::vector<std::string>{"child 1 cancelled", "child 2 cancelled",
                                               "group failed: The operation was cancelled."}));
}

TEST_F(TaskGroupTest, ChildrenAddedToTheGroupOfACancelledTaskStartCancelled) {
    auto parent = spawn(main_, runGroup(&clock_, {{60s, 1}}, log_));
    // The parent has not run yet. It starts cancelled, still adds its child, and the child's sleep
    // throws without the clock moving.
    parent.cancel();
    main_.runUntilIdle();
    EXPECT_EQ(*log_, (std::vector<std::string>{"child 1 cancelled", "group failed: The operation was cancelled."}));
}

} // namespace
} // namespace zelmar
