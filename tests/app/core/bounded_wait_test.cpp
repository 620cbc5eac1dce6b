/*
 * Lets a task and a six-second bound run out on a manual clock and checks that the waiter receives
 * either the task's answer or nothing. The test's loop drives the answering task and the waiting
 * one through one shared executor.
 */
#include "app/core/bounded_wait.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

Task<bool> answerAfter(Clock& clock, Duration delay, bool answer) {
    co_await sleepUntil(clock, clock.continuousNow() + delay);
    co_return answer;
}

Task<void> record(TaskHandle<bool> task, Clock* clock, Executor* executor, Duration bound,
                  std::shared_ptr<std::optional<std::optional<bool>>> outcome) {
    *outcome = co_await awaitWithin(task, clock, executor, bound);
}

TEST(BoundedWait, AnswersTheTasksResultOrNothingOnceTheBoundRunsOut) {
    struct Case {
        Duration taskTakes;
        std::optional<bool> expected;
    };
    for (const Case& c : {Case{std::chrono::seconds(1), true}, Case{std::chrono::hours(1), std::nullopt}}) {
        ManualExecutor executor;
        ManualClock clock;
        const TaskHandle<bool> task = spawn(executor, answerAfter(clock, c.taskTakes, true));
        // The outer optional tells whether the wait has ended, the inner one what it answered.
        auto outcome = std::make_shared<std::optional<std::optional<bool>>>();
        spawn(executor, record(task, &clock, &executor, std::chrono::seconds(6), outcome));
        // At most 70 steps of 100 ms, 7 s in all: past the 6 s bound but far short of the hour.
        for (int step = 0; step < 70 && !outcome->has_value(); ++step) {
            executor.runUntilIdle();
            clock.advance(std::chrono::milliseconds(100), executor);
        }
        ASSERT_TRUE(outcome->has_value());
        EXPECT_EQ(**outcome, c.expected);
        // The one-hour sleep has not run out here, so the task is ended before its clock and
        // executor go.
        task.cancel();
        executor.runUntilIdle();
    }
}

} // namespace
} // namespace zelmar::app
