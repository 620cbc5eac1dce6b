/*
 * Parks coroutines on conditions and wakes them through one table of waiters, each under a random
 * id. A wait whose condition is already settled is answered without touching the table; otherwise
 * its continuation is stored beside a deadline task. A refresh, the deadline, `cancelAll` and the
 * waiting task's cancellation all end a wait through `finish`, and the first to remove the entry
 * decides the result. The coroutines hold the object weakly, so a parked wait does not keep it
 * alive.
 */
#include "minimize/engine/zelmar_vek_minimization_destination_readiness.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <exception>
#include <utility>
#include <vector>

namespace zelmar {

std::shared_ptr<ZelmarVekMinimizationDestinationReadiness>
ZelmarVekMinimizationDestinationReadiness::create(Executor& main, Clock& clock) {
    // The constructor is private, out of reach of `std::make_shared`. Shared ownership from the
    // start is what gives `weak_from_this` something to point to.
    return std::shared_ptr<ZelmarVekMinimizationDestinationReadiness>(
        new ZelmarVekMinimizationDestinationReadiness(main, clock));
}

Task<ZelmarVekMinimizationDestinationReadiness::Result>
ZelmarVekMinimizationDestinationReadiness::waitWhilePending(std::function<bool()> isPending) {
    return waitIn(weak_from_this(), std::move(isPending));
}

Task<ZelmarVekMinimizationDestinationReadiness::Result>
ZelmarVekMinimizationDestinationReadiness::waitIn(std::weak_ptr<ZelmarVekMinimizationDestinationReadiness> weak,
                                                  std::function<bool()> isPending) {
    // Cancellation is tested before the condition, so a cancelled task gets `cancelled` even when
    // its cell is already laid out.
    if (currentTaskIsCancelled()) {
        co_return Result::cancelled;
    }
    if (!isPending()) {
        co_return Result::ready;
    }
    if (weak.expired()) {
        co_return Result::cancelled;
    }
    const Uuid id = Uuid::random();
    // The waiting task's cancellation ends exactly this wait.
    const auto withdraw = [weak, id] {
        if (const auto readiness = weak.lock()) {
            readiness->finish(id, Result::cancelled);
        }
    };
    co_return co_await withCancellationHandler(awaitWaiter(weak, id, std::move(isPending)), withdraw);
}

Task<ZelmarVekMinimizationDestinationReadiness::Result>
ZelmarVekMinimizationDestinationReadiness::awaitWaiter(std::weak_ptr<ZelmarVekMinimizationDestinationReadiness> weak,
                                                       Uuid id, std::function<bool()> isPending) {
    const auto registerWaiter = [&weak, &id, &isPending](Continuation<Result> continuation) {
        const std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> readiness = weak.lock();
        if (!readiness) {
            continuation.resume(Result::cancelled);
            return;
        }
        Executor* main = &readiness->main_;
        Clock* clock = &readiness->clock_;
        // The deadline starts as the waiter is stored, so each wait has its own full `kTimeout`,
        // whatever other waits are parked.
        readiness->waiters_.emplace(
            id, Waiter{std::move(isPending), std::move(continuation), spawn(*main, deadlineOf(weak, id, clock))});
    };
    co_return co_await withCheckedContinuation<Result>(registerWaiter);
}

Task<void>
ZelmarVekMinimizationDestinationReadiness::deadlineOf(std::weak_ptr<ZelmarVekMinimizationDestinationReadiness> weak,
                                                      Uuid id, Clock* clock) {
    std::exception_ptr failure;
    try {
        co_await sleepFor(*clock, kTimeout);
    } catch (const CancellationError&) {
        // `finish` cancels the sleep when a wait ends before its deadline; that wait already has
        // its result.
        co_return;
    } catch (...) {
        // Any other exception is kept, so that a failing sleep still ends the wait, as `failed`,
        // and does not leave the waiter parked.
        failure = std::current_exception();
    }
    const std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> self = weak.lock();
    if (failure) {
        std::string description = "unknown error";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            description = error.what();
        } catch (...) {
        }
        Loggers::windows.error("Waiting for minimization destination geometry failed for batch %{public}s: "
                               "%{public}s",
                               id.uuidString(), description);
    }
    if (self) {
        self->finish(id, failure ? Result::failed : Result::timedOut);
    }
}

void ZelmarVekMinimizationDestinationReadiness::finish(const Uuid& id, Result result) {
    const auto found = waiters_.find(id);
    if (found == waiters_.end()) {
        return;
    }
    // The entry leaves the table before the continuation resumes: a second `finish` for the id
    // then finds nothing, and a continuation is never resumed twice.
    Waiter waiter = std::move(found->second);
    waiters_.erase(found);
    waiter.deadline.cancel();
    waiter.continuation.resume(result);
}

void ZelmarVekMinimizationDestinationReadiness::refresh() {
    // The conditions are copied first because `finish` erases from the map. The lookup below skips
    // a wait that ended earlier in the same round.
    std::vector<std::pair<Uuid, std::function<bool()>>> pending;
    for (const auto& [id, waiter] : waiters_) {
        pending.emplace_back(id, waiter.isPending);
    }
    for (const auto& [id, isPending] : pending) {
        if (waiters_.contains(id) && !isPending()) {
            finish(id, Result::ready);
        }
    }
}

void ZelmarVekMinimizationDestinationReadiness::cancelAll() {
    std::vector<Uuid> ids;
    for (const auto& [id, waiter] : waiters_) {
        ids.push_back(id);
    }
    for (const Uuid& id : ids) {
        finish(id, Result::cancelled);
    }
}

} // namespace zelmar
