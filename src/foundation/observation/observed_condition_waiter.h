#pragma once

// ObservedConditionWaiter: suspends one caller until a condition over observed state holds, or a
// deadline on the continuous clock passes (when it has one), and resumes it exactly once with true
// or false.
//
// - No polling: the condition runs under observation tracking, and the first change of anything it
//   read schedules a fresh evaluation on the main executor.
// - A condition true at the first evaluation wins even past the deadline; one that becomes true
//   only after the deadline counts as a time-out.
// - One wait per waiter: a finished waiter answers false at once. `cancel` ends the wait with false;
//   `waitCancellably` also ends it when the waiting task is cancelled.
// - The caller holds the waiter for the whole wait; the change handler and the deadline task hold
//   it weakly.
// Main thread only.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/observation/observation_handle.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class ObservedConditionWaiter : public std::enable_shared_from_this<ObservedConditionWaiter> {
public:
    using Condition = std::function<bool()>;
    using Now = std::function<ContinuousInstant()>;
    // Returns once the deadline has been reached; may fail.
    using SleepUntilDeadline = std::function<Task<void>(ContinuousInstant)>;

    static std::shared_ptr<ObservedConditionWaiter> create(Condition condition, ContinuousInstant deadline, Now now,
                                                           Executor& mainExecutor);
    // A waiter without a deadline: it waits until the condition holds or the wait is cancelled.
    static std::shared_ptr<ObservedConditionWaiter> create(Condition condition, Executor& mainExecutor);

    // True when the condition held in time; false on the deadline, cancellation, or a second wait.
    static Task<bool> wait(std::shared_ptr<ObservedConditionWaiter> waiter, SleepUntilDeadline sleepUntilDeadline = {});
    // The same, ended with false as soon as the waiting task is cancelled (from any thread).
    static Task<bool> waitCancellably(std::shared_ptr<ObservedConditionWaiter> waiter,
                                      SleepUntilDeadline sleepUntilDeadline = {});
    void cancel() { finish(false); }

    bool isFinished() const { return isFinished_; }
    bool hasDeadlineTask() const { return timeoutTask_.has_value(); }

private:
    ObservedConditionWaiter(Condition condition, std::optional<ContinuousInstant> deadline, Now now,
                            Executor& mainExecutor);
    bool isPastDeadline() const { return deadline_ && now_() >= *deadline_; }

    void begin(Continuation<bool> continuation, SleepUntilDeadline sleepUntilDeadline);
    void evaluate(bool first);
    bool evaluateTracked();
    void finish(bool result);
    static Task<void> runDeadline(std::weak_ptr<ObservedConditionWaiter> waiter, SleepUntilDeadline sleepUntilDeadline,
                                  ContinuousInstant deadline);

    Condition condition_;
    std::optional<ContinuousInstant> deadline_;
    Now now_;
    Executor& mainExecutor_;
    std::optional<Continuation<bool>> continuation_;
    std::optional<TaskHandle<void>> timeoutTask_;
    ObservationHandle tracking_;
    bool isFinished_ = false;
};

} // namespace zelmar
