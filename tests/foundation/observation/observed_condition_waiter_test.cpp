/*
 * Checks how a wait on an observed condition ends: with true when the condition holds in time,
 * with false on a deadline, a cancellation or a failed sleep. Each wait runs as a coroutine on a
 * manual executor and stores its answer in a shared optional, so a test can tell a wait that is
 * still suspended from one that answered false. The deadline is measured on a manual clock, and a
 * counter in the condition shows when it was evaluated. Changes and clock steps take effect on the
 * wait once the executor is drained.
 */
#include "foundation/observation/observed_condition_waiter.h"

#include <gtest/gtest.h>

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/logging/log_sink.h"
#include "foundation/observation/observed.h"

#include <stdexcept>

namespace zelmar {
namespace {

using namespace std::chrono_literals;

// Takes its arguments by value because they must live in the coroutine frame across the
// suspension. The optional stays empty until the task has answered.
Task<void> capture(Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// The co_return after the throw is never reached, but it makes this function a coroutine, so the
// exception travels through the returned task instead of leaving the call itself.
Task<void> failingSleep(ContinuousInstant) {
    throw std::runtime_error("the clock went away");
    co_return;
}

class ObservedConditionWaiterTest : public ::testing::Test {
protected:
    // The deadline is fixed here, relative to the clock's present time, and not when the wait
    // starts. Zero or a negative duration gives a deadline that has already been reached.
    std::shared_ptr<ObservedConditionWaiter> makeWaiter(Duration untilDeadline) {
        return ObservedConditionWaiter::create(
            [this] {
                ++evaluations;
                return ready.get();
            },
            clock.continuousNow() + untilDeadline, [this] { return clock.continuousNow(); }, main);
    }
    ObservedConditionWaiter::SleepUntilDeadline sleeper() {
        return [this](ContinuousInstant deadline) { return sleepUntil(clock, deadline); };
    }
    // Drains the executor once before returning, so the first evaluation is done and the result is
    // either filled in or the wait is suspended. An empty sleep function selects the one driven by
    // the manual clock.
    std::shared_ptr<std::optional<bool>> start(const std::shared_ptr<ObservedConditionWaiter>& waiter,
                                               ObservedConditionWaiter::SleepUntilDeadline sleep = {}) {
        auto result = std::make_shared<std::optional<bool>>();
        handle = spawn(main, capture(ObservedConditionWaiter::wait(waiter, sleep ? sleep : sleeper()), result));
        main.runUntilIdle();
        return result;
    }

    LogCapture logs{LogLevel::info};
    ManualExecutor main;
    ManualClock clock;
    Observed<bool> ready{false};
    int evaluations = 0;
    TaskHandle<void> handle;
};

TEST_F(ObservedConditionWaiterTest, AConditionAlreadyTrueWinsEvenPastTheDeadlineWithoutADeadlineTask) {
    ready.set(true);
    // The condition is evaluated before the deadline is looked at, so true wins although the
    // deadline passed a second ago.
    const auto waiter = makeWaiter(-1s);
    const auto result = start(waiter);
    EXPECT_EQ(*result, true);
    EXPECT_FALSE(waiter->hasDeadlineTask());
}

TEST_F(ObservedConditionWaiterTest, AFalseConditionWithADeadlineInThePastFailsAtOnce) {
    const auto result = start(makeWaiter(0s));
    EXPECT_EQ(*result, false);
}

TEST_F(ObservedConditionWaiterTest, AChangeBeforeTheDeadlineResumesOnceWithTrue) {
    const auto waiter = makeWaiter(30s);
    const auto result = start(waiter);
    EXPECT_FALSE(result->has_value());
    ready.set(true);
    // All three changes come before the executor runs, so the passing false is not what the wait
    // acts on; it finds true.
    ready.set(false);
    ready.set(true);
    main.runUntilIdle();
    EXPECT_EQ(*result, true);
    EXPECT_FALSE(waiter->hasDeadlineTask());
}

TEST_F(ObservedConditionWaiterTest, ReachingTheDeadlineFailsWithoutEvaluatingAgain) {
    const auto result = start(makeWaiter(30s));
    EXPECT_EQ(evaluations, 1);
    clock.advance(30s, main);
    main.runUntilIdle();
    EXPECT_EQ(*result, false);
    // Still the one evaluation from the start: the deadline ends the wait without asking the
    // condition again.
    EXPECT_EQ(evaluations, 1);
}

TEST_F(ObservedConditionWaiterTest, AConditionTrueOnlyAfterTheDeadlineCountsAsATimeout) {
    const auto result = start(makeWaiter(30s));
    // The clock moves without the executor, so the passed deadline and the change to true are both
    // in place before the wait can run again. The deadline decides.
    clock.advance(31s);
    ready.set(true);
    main.runUntilIdle();
    EXPECT_EQ(*result, false);
}

TEST_F(ObservedConditionWaiterTest, CancellingBeforeTheWaitAnswersFalseWithoutEvaluating) {
    const auto waiter = makeWaiter(30s);
    waiter->cancel();
    const auto result = start(waiter);
    EXPECT_EQ(*result, false);
    EXPECT_EQ(evaluations, 0);
}

TEST_F(ObservedConditionWaiterTest, AFailedDeadlineSleepIsLoggedAndAnswersFalse) {
    const auto result = start(makeWaiter(30s), failingSleep);
    EXPECT_EQ(*result, false);
    EXPECT_EQ(logs.messages("app"),
              std::vector<std::string>{"Waiting for an observed condition's deadline failed: Error "
                                       "Domain=ObservedConditionWaiter Code=1 \"the clock went "
                                       "away\" UserInfo={}"});
}

TEST_F(ObservedConditionWaiterTest, WithoutADeadlineItWaitsForTheChangeOrForTheTaskToBeCancelled) {
    // Built by hand because makeWaiter always sets a deadline.
    const auto counted = [this] {
        ++evaluations;
        return ready.get();
    };
    auto result = std::make_shared<std::optional<bool>>();
    handle =
        spawn(main, capture(ObservedConditionWaiter::waitCancellably(ObservedConditionWaiter::create(counted, main)),
                            result));
    main.runUntilIdle();
    clock.advance(24h, main);
    EXPECT_FALSE(result->has_value()) << "no time runs out";
    ready.set(true);
    main.runUntilIdle();
    EXPECT_EQ(*result, true);

    // Back to false, or the second wait would finish at its first evaluation and leave nothing to
    // cancel.
    ready.set(false);
    const auto waiter = ObservedConditionWaiter::create(counted, main);
    auto cancelled = std::make_shared<std::optional<bool>>();
    handle = spawn(main, capture(ObservedConditionWaiter::waitCancellably(waiter), cancelled));
    main.runUntilIdle();
    // Cancels the task and not the waiter; the waiter must notice this by itself, finish, and
    // answer false when the executor next runs.
    handle.cancel();
    main.runUntilIdle();
    EXPECT_EQ(*cancelled, false);
    EXPECT_TRUE(waiter->isFinished());
    const int evaluated = evaluations;
    ready.set(true);
    main.runUntilIdle();
    EXPECT_EQ(evaluations, evaluated) << "a cancelled wait stops observing";
}

} // namespace
} // namespace zelmar
