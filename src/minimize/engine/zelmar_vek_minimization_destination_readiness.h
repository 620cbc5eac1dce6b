#pragma once

// ZelmarVekMinimizationDestinationReadiness: a batch's wait, of at most one second, until a palette
// has laid out what the batch needs (a cell to fly into, a restore layout). The condition is asked
// when the wait begins and at every `refresh`, never polled; the wait ends exactly once: `ready`
// at the first refresh that finds it no longer pending, `timedOut` at the deadline, `cancelled` by
// `cancelAll` or when the waiting task is cancelled, before or while it waits.
// Main thread only; the executor and clock outlive the object, which outlives its waits' tasks.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/uuid.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace zelmar {

class ZelmarVekMinimizationDestinationReadiness final
    : public std::enable_shared_from_this<ZelmarVekMinimizationDestinationReadiness> {
public:
    enum class Result { ready, timedOut, cancelled, failed };
    static constexpr Duration kTimeout = std::chrono::seconds(1);

    static std::shared_ptr<ZelmarVekMinimizationDestinationReadiness> create(Executor& main, Clock& clock);

    Task<Result> waitWhilePending(std::function<bool()> isPending);
    void refresh();
    void cancelAll();
    std::size_t waiterCount() const { return waiters_.size(); }

private:
    struct Waiter {
        std::function<bool()> isPending;
        Continuation<Result> continuation;
        TaskHandle<void> deadline;
    };

    ZelmarVekMinimizationDestinationReadiness(Executor& main, Clock& clock) : main_(main), clock_(clock) {}
    static Task<Result> waitIn(std::weak_ptr<ZelmarVekMinimizationDestinationReadiness> weak,
                               std::function<bool()> isPending);
    static Task<Result> awaitWaiter(std::weak_ptr<ZelmarVekMinimizationDestinationReadiness> weak, Uuid id,
                                    std::function<bool()> isPending);
    static Task<void> deadlineOf(std::weak_ptr<ZelmarVekMinimizationDestinationReadiness> weak, Uuid id, Clock* clock);
    void finish(const Uuid& id, Result result);

    Executor& main_;
    Clock& clock_;
    std::map<Uuid, Waiter> waiters_;
};

} // namespace zelmar
