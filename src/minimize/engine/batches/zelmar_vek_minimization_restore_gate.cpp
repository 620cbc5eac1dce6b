/*
 * Lets one restore batch at a time set up its flights, handing a lease from holder to holder in
 * order of arrival. A caller gets its lease from acquire and must give it back with release, which
 * wakes the next waiter. State changes on the main executor, and waiting tasks hold the gate only
 * weakly, so its destruction answers them with no lease.
 */
#include "minimize/engine/batches/zelmar_vek_minimization_restore_gate.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"

#include <algorithm>
#include <utility>

namespace zelmar {

// Shared ownership is required: acquire and cancel use weak_from_this, which yields an empty
// pointer for an object no shared_ptr owns.
std::shared_ptr<ZelmarVekMinimizationRestoreGate> ZelmarVekMinimizationRestoreGate::create(Executor& main) {
    return std::shared_ptr<ZelmarVekMinimizationRestoreGate>(new ZelmarVekMinimizationRestoreGate(main));
}

ZelmarVekMinimizationRestoreGate::~ZelmarVekMinimizationRestoreGate() {
    // Every wait is answered: a dropped continuation would leave its task suspended for good.
    reset();
}

Task<std::optional<Uuid>> ZelmarVekMinimizationRestoreGate::acquire() {
    return acquireIn(weak_from_this(), &main_);
}

Task<std::optional<Uuid>>
ZelmarVekMinimizationRestoreGate::acquireIn(std::weak_ptr<ZelmarVekMinimizationRestoreGate> weak, Executor* main) {
    if (currentTaskIsCancelled()) {
        co_return std::nullopt;
    }
    const Uuid lease = Uuid::random();
    const auto onCancel = [weak, main, lease] { postTurnAway(*main, weak, lease); };
    std::optional<Uuid> delivered;
    bool cancelled = false;
    try {
        delivered = co_await withCancellationHandler(waitForTurn(weak, lease), onCancel);
    } catch (const CancellationError&) {
        cancelled = true;
    }
    // The active lease decides, not the delivered value. With A holding and B and C waiting,
    // releasing A makes B active; if B was cancelled just then, B releases its lease here and C
    // gets the gate.
    const auto gate = weak.lock();
    if (!gate || gate->activeLease_ != lease) {
        co_return std::nullopt;
    }
    // Handed over to a task cancelled meanwhile: the next caller gets the gate.
    if (cancelled || !delivered || currentTaskIsCancelled()) {
        gate->release(lease);
        co_return std::nullopt;
    }
    co_return delivered;
}

Task<std::optional<Uuid>>
ZelmarVekMinimizationRestoreGate::waitForTurn(std::weak_ptr<ZelmarVekMinimizationRestoreGate> weak, Uuid lease) {
    const auto wait = [weak, lease](Continuation<std::optional<Uuid>> continuation) {
        if (const auto gate = weak.lock()) {
            gate->enter(lease, std::move(continuation));
        } else {
            continuation.resume(std::nullopt);
        }
    };
    co_return co_await withCheckedContinuation<std::optional<Uuid>>(wait);
}

// Cancellation is checked before queuing, because the turn-away of a task cancelled earlier may
// already have run and would not find a waiter added afterwards.
void ZelmarVekMinimizationRestoreGate::enter(const Uuid& lease, Continuation<std::optional<Uuid>> continuation) {
    if (currentTaskIsCancelled()) {
        continuation.resume(std::nullopt);
    } else if (!activeLease_) {
        activeLease_ = lease;
        continuation.resume(lease);
    } else {
        waiters_.push_back({lease, std::move(continuation)});
    }
}

// A lease that is not active is ignored, so a second release, or one after reset, cannot free the
// gate under another holder.
void ZelmarVekMinimizationRestoreGate::release(const Uuid& lease) {
    if (activeLease_ != lease) {
        return;
    }
    activeLease_.reset();
    if (waiters_.empty()) {
        return;
    }
    Waiter next = std::move(waiters_.front());
    waiters_.erase(waiters_.begin());
    // The next lease is made active before its task is resumed, so the gate is not seen free in
    // between and nobody can overtake the queue.
    activeLease_ = next.lease;
    next.continuation.resume(next.lease);
}

void ZelmarVekMinimizationRestoreGate::cancel(const Uuid& lease) {
    postTurnAway(main_, weak_from_this(), lease);
}

void ZelmarVekMinimizationRestoreGate::postTurnAway(Executor& main,
                                                    std::weak_ptr<ZelmarVekMinimizationRestoreGate> weak,
                                                    const Uuid& lease) {
    // Any thread: the gate is only looked at again on the main thread.
    main.post([weak = std::move(weak), lease] {
        if (const auto gate = weak.lock()) {
            gate->turnAway(lease);
        }
    });
}

// Affects waiters only. A lease already handed over is not found here and is given back by
// acquireIn instead.
void ZelmarVekMinimizationRestoreGate::turnAway(const Uuid& lease) {
    const auto found =
        std::find_if(waiters_.begin(), waiters_.end(), [&](const Waiter& waiter) { return waiter.lease == lease; });
    if (found == waiters_.end()) {
        return;
    }
    Waiter waiter = std::move(*found);
    waiters_.erase(found);
    waiter.continuation.resume(std::nullopt);
}

void ZelmarVekMinimizationRestoreGate::reset() {
    activeLease_.reset();
    // The list is emptied before the first continuation runs, so a resumed task that enters again
    // does not alter the list being walked.
    for (Waiter& waiter : std::exchange(waiters_, {})) {
        waiter.continuation.resume(std::nullopt);
    }
}

} // namespace zelmar
