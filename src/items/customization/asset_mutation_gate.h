#pragma once

// AssetMutationGate: the one gate that every change of custom icon files together with the records
// that refer to them passes, one holder at a time, first come first served.
//
// - `enter` completes once the caller holds the gate and the start-up sweep, when one was set, has
//   finished; the sweep works from the references read when it started, so no holder stores a
//   reference to a file that sweep could still remove. The sweep itself takes no gate.
// - The answer is a Lease that hands the gate back exactly once, when it goes away. The gate passes
//   straight to the oldest waiter, so no newcomer slips in. It is not re-entrant.
// - Tasks hold the gate weakly. When the gate goes away (its owners are gone) every waiter is
//   resumed and `enter` answers none, and a lease that outlives the gate does nothing.
// Main thread only.

#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <deque>
#include <memory>
#include <optional>

namespace zelmar {

class AssetMutationGate {
public:
    class Lease {
    public:
        explicit Lease(std::weak_ptr<AssetMutationGate> gate) : gate_(std::move(gate)) {}
        Lease(Lease&& other) noexcept = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease();

    private:
        std::weak_ptr<AssetMutationGate> gate_;
    };

    AssetMutationGate() = default;
    ~AssetMutationGate();
    AssetMutationGate(const AssetMutationGate&) = delete;
    AssetMutationGate& operator=(const AssetMutationGate&) = delete;

    static Task<std::optional<Lease>> enter(std::weak_ptr<AssetMutationGate> gate);

    // The start-up sweep every holder waits for; set once, never cleared.
    void setStartUpSweep(TaskHandle<void> sweep) { startUpSweep_ = std::move(sweep); }
    bool hasStartUpSweep() const { return static_cast<bool>(startUpSweep_); }
    bool isActive() const { return active_; }

private:
    void leave();

    bool active_ = false;
    std::deque<Continuation<void>> waiters_;
    TaskHandle<void> startUpSweep_;
};

} // namespace zelmar
