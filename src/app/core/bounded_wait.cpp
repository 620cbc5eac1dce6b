/*
 * Races a task against a timer over one shared `Race`, which both sides keep alive until they are
 * done. The first to call `finish` takes the waiter out and resumes it. `Race` has no lock: both
 * sides run on `executor`, which must run its jobs one at a time.
 */
#include "app/core/bounded_wait.h"

#include "foundation/async/continuation.h"

#include <memory>
#include <utility>

namespace zelmar::app {

namespace {

// Whichever of the task and the deadline comes first resumes the waiter; the other finds it gone.
struct Race {
    std::optional<Continuation<std::optional<bool>>> waiter;
    Timer deadline;

    void finish(std::optional<bool> result) {
        if (!waiter) {
            return;
        }
        // The waiter is cleared before the resume, so code that runs from it cannot resume it
        // again.
        const Continuation<std::optional<bool>> continuation = std::move(*waiter);
        waiter.reset();
        deadline.cancel();
        continuation.resume(result);
    }
};

Task<void> forward(TaskHandle<bool> task, std::shared_ptr<Race> race) {
    bool result = false;
    try {
        result = co_await task;
    } catch (...) {
        result = false;
    }
    race->finish(result);
}

// Turns an end of either kind into true, so the bool overload's false for a failure does not arise
// here.
Task<bool> ended(TaskHandle<void> task) {
    try {
        co_await task;
    } catch (...) {
    }
    co_return true;
}

} // namespace

Task<std::optional<bool>> awaitWithin(TaskHandle<void> task, Clock* clock, Executor* executor, Duration bound) {
    co_return co_await awaitWithin(spawn(*executor, ended(std::move(task))), clock, executor, bound);
}

Task<std::optional<bool>> awaitWithin(TaskHandle<bool> task, Clock* clock, Executor* executor, Duration bound) {
    const auto race = std::make_shared<Race>();
    co_return co_await withCheckedContinuation<std::optional<bool>>(
        [&](Continuation<std::optional<bool>> continuation) {
            // The waiter is stored before either side starts, because `finish` without one drops
            // its result. With a bound of 8 s and a task of 9 s, the timer answers none at 8 and
            // the task's call at 9 returns early.
            race->waiter = std::move(continuation);
            race->deadline =
                clock->schedule(clock->continuousNow() + bound, *executor, [race] { race->finish(std::nullopt); });
            spawn(*executor, forward(task, race));
        });
}

} // namespace zelmar::app
