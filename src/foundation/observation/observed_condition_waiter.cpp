/*
 * Turns a condition over observed state into an answer a task can await. `wait` suspends the task
 * and hands its continuation to `begin`, which evaluates at once and starts a deadline task only
 * if the wait is still open. After that a change of observed state, the deadline task or `cancel`
 * may end it. They all meet in `finish`, where `isFinished_` lets only the first one resume the
 * continuation. Nothing here is locked, so the hops to the main executor are what keep these paths
 * from overlapping.
 */
#include "foundation/observation/observed_condition_waiter.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observation_tracking.h"

namespace zelmar {

std::shared_ptr<ObservedConditionWaiter>
ObservedConditionWaiter::create(Condition condition, ContinuousInstant deadline, Now now, Executor& mainExecutor) {
    return std::shared_ptr<ObservedConditionWaiter>(
        new ObservedConditionWaiter(std::move(condition), deadline, std::move(now), mainExecutor));
}

std::shared_ptr<ObservedConditionWaiter> ObservedConditionWaiter::create(Condition condition, Executor& mainExecutor) {
    // The empty clock is never called, because `isPastDeadline` tests for a deadline first.
    return std::shared_ptr<ObservedConditionWaiter>(
        new ObservedConditionWaiter(std::move(condition), std::nullopt, {}, mainExecutor));
}

ObservedConditionWaiter::ObservedConditionWaiter(Condition condition, std::optional<ContinuousInstant> deadline,
                                                 Now now, Executor& mainExecutor)
    : condition_(std::move(condition)), deadline_(deadline), now_(std::move(now)), mainExecutor_(mainExecutor) {}

Task<bool> ObservedConditionWaiter::wait(std::shared_ptr<ObservedConditionWaiter> waiter,
                                         SleepUntilDeadline sleepUntilDeadline) {
    // A task that is already cancelled gets false without the condition being run, and the waiter
    // itself stays unfinished.
    if (waiter->isFinished_ || currentTaskIsCancelled()) {
        co_return false;
    }
    auto begin = [waiter, sleepUntilDeadline](Continuation<bool> continuation) {
        waiter->begin(std::move(continuation), sleepUntilDeadline);
    };
    co_return co_await withCheckedContinuation<bool>(begin);
}

Task<bool> ObservedConditionWaiter::waitCancellably(std::shared_ptr<ObservedConditionWaiter> waiter,
                                                    SleepUntilDeadline sleepUntilDeadline) {
    // Cancellation may come on any thread: only hop to the main executor from there.
    auto onCancel = [waiter] { waiter->mainExecutor_.post([waiter] { waiter->cancel(); }); };
    co_return co_await withCancellationHandler(wait(waiter, std::move(sleepUntilDeadline)), onCancel);
}

void ObservedConditionWaiter::begin(Continuation<bool> continuation, SleepUntilDeadline sleepUntilDeadline) {
    // Stored before the evaluation, which may already finish the wait and needs something to
    // resume.
    continuation_ = std::move(continuation);
    evaluate(true);
    if (isFinished_ || !deadline_) {
        return;
    }
    timeoutTask_ = spawn(mainExecutor_, runDeadline(weak_from_this(), std::move(sleepUntilDeadline), *deadline_));
}

Task<void> ObservedConditionWaiter::runDeadline(std::weak_ptr<ObservedConditionWaiter> waiter,
                                                SleepUntilDeadline sleepUntilDeadline, ContinuousInstant deadline) {
    std::optional<Error> failure;
    try {
        co_await sleepUntilDeadline(deadline);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        failure.emplace();
        failure->domain = "ObservedConditionWaiter";
        failure->code = 1;
        failure->description = error.what();
    }
    // A failed sleep is logged and then treated like a reached deadline, so the caller gets false
    // instead of waiting on without a time limit.
    if (failure) {
        Loggers::app.error("Waiting for an observed condition's deadline failed: %{public}@", *failure);
    }
    // The sleep may also return normally after `finish` has cancelled this task; there is nothing
    // left to end then.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const auto self = waiter.lock()) {
        self->finish(false);
    }
}

bool ObservedConditionWaiter::evaluateTracked() {
    auto [holds, handle] = withObservationTracking([this] { return condition_(); },
                                                   [this, weakSelf = weak_from_this()] {
                                                       mainExecutor_.post([weakSelf] {
                                                           if (const auto self = weakSelf.lock()) {
                                                               self->evaluate(false);
                                                           }
                                                       });
                                                   });
    tracking_ = std::move(handle);
    return holds;
}

void ObservedConditionWaiter::evaluate(bool first) {
    if (isFinished_) {
        return;
    }
    if (!first && isPastDeadline()) {
        finish(false);
        return;
    }
    if (evaluateTracked()) {
        // The clock is read again because running the condition takes time. With a deadline of 10,
        // a re-evaluation that starts at 9.9 and yields true at 10.1 ends with false, while a
        // first evaluation would end with true.
        finish(first || !isPastDeadline());
        return;
    }
    if (isPastDeadline()) {
        finish(false);
    }
}

void ObservedConditionWaiter::finish(bool result) {
    if (isFinished_) {
        return;
    }
    isFinished_ = true;
    tracking_ = {};
    if (timeoutTask_) {
        timeoutTask_->cancel();
        timeoutTask_.reset();
    }
    if (continuation_) {
        // Moved to a local and cleared first, since the resumed code may call back into this
        // waiter or drop the last reference to it.
        Continuation<bool> continuation = std::move(*continuation_);
        continuation_.reset();
        continuation.resume(result);
    }
}

} // namespace zelmar
