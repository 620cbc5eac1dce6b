#pragma once

// FolderContentsDelayedAction: one action that runs once the pointer or a load has waited long
// enough: resting on a folder row opens it, resting on "Sort By" opens the sort menu, a slow
// folder shows its loading state. Scheduling again or cancelling drops the action waiting; the
// action runs on the main executor, never inline, and destroying the part cancels it. The owner
// checks in the action that what it acts on still exists. Main thread only.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class FolderContentsDelayedAction {
public:
    FolderContentsDelayedAction(Executor* executor, Clock* clock, Duration delay)
        : executor_(executor), clock_(clock), delay_(delay) {}
    ~FolderContentsDelayedAction() { cancel(); }
    FolderContentsDelayedAction(const FolderContentsDelayedAction&) = delete;
    FolderContentsDelayedAction& operator=(const FolderContentsDelayedAction&) = delete;

    // `onCancelled` runs when the wait is cancelled before it ends.
    void schedule(std::function<void()> action, std::function<void()> onCancelled = {});
    void cancel();
    bool isWaiting() const { return task_.has_value(); }

private:
    static Task<void> runAfterDelay(std::weak_ptr<bool> alive, FolderContentsDelayedAction* self,
                                    std::function<void()> action, std::function<void()> onCancelled, Duration delay,
                                    Clock* clock);

    Executor* executor_;
    Clock* clock_;
    Duration delay_;
    std::optional<TaskHandle<void>> task_;
    // Tells a waking task whether this part still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zelmar
