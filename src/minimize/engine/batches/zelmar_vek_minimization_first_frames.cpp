/*
 * Suspends a batch on one continuation that three sources can resume: the callback of the last
 * flight, a deadline task and the cancellation handler. They all end in Waiting::finish, where the
 * `finished` flag lets the first result through and drops later ones. wait answers a cancelled
 * task and an empty list itself and hands the rest to awaitFrames.
 */
#include "minimize/engine/batches/zelmar_vek_minimization_first_frames.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"

#include <optional>
#include <utility>

namespace zelmar {

namespace {

using Result = ZelmarVekMinimizationFirstFrames::Result;

// One wait's state, shared by the flights' callbacks, the deadline and the cancellation: the first
// of them to finish it resumes the waiting task, the others find it finished.
struct Waiting {
    // Flights that have not called back yet: with two flights it goes 2, 1, 0, and only the step
    // to 0 reports `shown`.
    std::size_t remaining = 0;
    std::optional<Continuation<Result>> continuation;
    // An end that came before the task had suspended (a cancellation at once).
    std::optional<Result> early;
    TaskHandle<void> deadline;
    bool finished = false;

    void finish(Result result) {
        if (finished) {
            return;
        }
        finished = true;
        deadline.cancel();
        if (continuation) {
            continuation->resume(result);
        } else {
            early = result;
        }
    }
};

// Holds the state weakly, since the state itself owns this task's handle; a wait that is already
// gone is left alone.
Task<void> expire(std::weak_ptr<Waiting> weak, Clock* clock) {
    try {
        co_await sleepFor(*clock, ZelmarVekMinimizationFirstFrames::kDeadline);
    } catch (const CancellationError&) {
        co_return;
    }
    if (const auto waiting = weak.lock()) {
        waiting->finish(Result::timedOut);
    }
}

Task<Result> awaitFrames(std::shared_ptr<Waiting> waiting, ZelmarVekMinimizationFirstFrames::Flights flights,
                         Executor* main, Clock* clock) {
    const auto start = [&waiting, &flights, main, clock](Continuation<Result> continuation) {
        // A cancellation that came first found no continuation to resume, so its result is
        // delivered here and no deadline or callback is set up.
        if (waiting->early) {
            continuation.resume(*waiting->early);
            return;
        }
        waiting->continuation = std::move(continuation);
        // Follows the continuation and precedes the callbacks, so a flight that calls back at once
        // finds both in place.
        waiting->deadline = spawn(*main, expire(waiting, clock));
        for (const std::shared_ptr<ZelmarVekMinimizationFlights::Flight>& flight : flights) {
            flight->whenFirstFrameShown([waiting] {
                if (--waiting->remaining == 0) {
                    waiting->finish(Result::shown);
                }
            });
        }
    };
    co_return co_await withCheckedContinuation<Result>(start);
}

} // namespace

Task<Result> ZelmarVekMinimizationFirstFrames::wait(Flights flights, Executor* main, Clock* clock) {
    if (currentTaskIsCancelled()) {
        co_return Result::cancelled;
    }
    if (flights.empty()) {
        co_return Result::shown;
    }
    const auto waiting = std::make_shared<Waiting>();
    waiting->remaining = flights.size();
    const auto withdraw = [weak = std::weak_ptr<Waiting>(waiting)] {
        if (const auto state = weak.lock()) {
            state->finish(Result::cancelled);
        }
    };
    co_return co_await withCancellationHandler(awaitFrames(waiting, std::move(flights), main, clock), withdraw);
}

} // namespace zelmar
