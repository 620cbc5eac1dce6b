#include "items/customization/asset_mutation_gate.h"

#include "foundation/async/cancellation.h"

#include <utility>

namespace zelmar {

AssetMutationGate::Lease::~Lease() {
    if (const std::shared_ptr<AssetMutationGate> gate = gate_.lock()) {
        gate->leave();
    }
}

AssetMutationGate::~AssetMutationGate() {
    // Dropped waiters could never continue; resumed, they find the gate gone and end.
    for (Continuation<void>& waiter : std::exchange(waiters_, {})) {
        waiter.resume();
    }
}

Task<std::optional<AssetMutationGate::Lease>> AssetMutationGate::enter(std::weak_ptr<AssetMutationGate> weak) {
    bool mustWait = false;
    {
        const std::shared_ptr<AssetMutationGate> gate = weak.lock();
        if (!gate) {
            co_return std::nullopt;
        }
        mustWait = std::exchange(gate->active_, true);
    }
    if (mustWait) {
        // Handed over by `leave`, the flag staying set, or resumed as the gate goes away.
        const auto wait = [&weak](Continuation<void> waiter) {
            if (const std::shared_ptr<AssetMutationGate> gate = weak.lock()) {
                gate->waiters_.push_back(std::move(waiter));
            } else {
                waiter.resume();
            }
        };
        co_await withCheckedContinuation<void>(wait);
    }
    TaskHandle<void> startUpSweep;
    {
        const std::shared_ptr<AssetMutationGate> gate = weak.lock();
        if (!gate) {
            co_return std::nullopt;
        }
        startUpSweep = gate->startUpSweep_;
    }
    Lease lease(weak);
    if (startUpSweep) {
        try {
            co_await startUpSweep;
        } catch (const CancellationError&) {
            // A sweep stopped early removed less; holders go on all the same.
        }
    }
    if (weak.expired()) {
        co_return std::nullopt;
    }
    co_return std::optional<Lease>(std::move(lease));
}

void AssetMutationGate::leave() {
    if (waiters_.empty()) {
        active_ = false;
        return;
    }
    // The flag stays set: the gate passes straight to the oldest waiter.
    Continuation<void> next = std::move(waiters_.front());
    waiters_.pop_front();
    next.resume();
}

} // namespace zelmar
