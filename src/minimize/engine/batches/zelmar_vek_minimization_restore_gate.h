#pragma once

// ZelmarVekMinimizationRestoreGate: restores start one batch at a time. A batch acquires a lease
// before it prepares its flights and releases it once its restores are started or given up;
// batches that ask meanwhile wait in line, first come first served.
//
// - `acquire` answers the caller's lease once it holds the gate, or nothing when its task was
//   cancelled (before it queued, while it waited, or just after the gate was handed to it, which
//   then passes the gate on) or when the gate was reset while it waited.
// - A release by a caller that does not hold the gate, and a late cancel, do nothing.
// - The gate keeps no deadline: a holder that never releases blocks later callers until `reset`.
// Main thread only, except `cancel`, which only posts its work to the main thread; the executor
// outlives the gate.

#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationRestoreGate final : public std::enable_shared_from_this<ZelmarVekMinimizationRestoreGate> {
public:
    static std::shared_ptr<ZelmarVekMinimizationRestoreGate> create(Executor& main);
    ~ZelmarVekMinimizationRestoreGate();
    ZelmarVekMinimizationRestoreGate(const ZelmarVekMinimizationRestoreGate&) = delete;
    ZelmarVekMinimizationRestoreGate& operator=(const ZelmarVekMinimizationRestoreGate&) = delete;

    Task<std::optional<Uuid>> acquire();
    void release(const Uuid& lease);
    // Any thread: turns the wait of `lease` away on the main thread later.
    void cancel(const Uuid& lease);
    // Frees the gate and turns every waiting caller away, in arrival order.
    void reset();

    const std::optional<Uuid>& activeLease() const { return activeLease_; }
    std::size_t waiterCount() const { return waiters_.size(); }

private:
    struct Waiter {
        Uuid lease;
        Continuation<std::optional<Uuid>> continuation;
    };

    explicit ZelmarVekMinimizationRestoreGate(Executor& main) : main_(main) {}
    static Task<std::optional<Uuid>> acquireIn(std::weak_ptr<ZelmarVekMinimizationRestoreGate> weak, Executor* main);
    static Task<std::optional<Uuid>> waitForTurn(std::weak_ptr<ZelmarVekMinimizationRestoreGate> weak, Uuid lease);
    void enter(const Uuid& lease, Continuation<std::optional<Uuid>> continuation);
    void turnAway(const Uuid& lease);
    static void postTurnAway(Executor& main, std::weak_ptr<ZelmarVekMinimizationRestoreGate> weak, const Uuid& lease);

    Executor& main_;
    std::optional<Uuid> activeLease_;
    std::vector<Waiter> waiters_;
};

} // namespace zelmar
