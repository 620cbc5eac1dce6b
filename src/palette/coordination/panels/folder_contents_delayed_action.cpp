#include "palette/coordination/panels/folder_contents_delayed_action.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"

namespace zelmar {

void FolderContentsDelayedAction::schedule(std::function<void()> action, std::function<void()> onCancelled) {
    cancel();
    task_ = spawn(*executor_, runAfterDelay(alive_, this, std::move(action), std::move(onCancelled), delay_, clock_));
}

void FolderContentsDelayedAction::cancel() {
    if (task_) {
        task_->cancel();
        task_.reset();
    }
}

Task<void> FolderContentsDelayedAction::runAfterDelay(std::weak_ptr<bool> alive, FolderContentsDelayedAction* self,
                                                      std::function<void()> action, std::function<void()> onCancelled,
                                                      Duration delay, Clock* clock) {
    try {
        co_await sleepFor(*clock, delay);
    } catch (const CancellationError&) {
        if (onCancelled) {
            onCancelled();
        }
        co_return;
    }
    if (alive.expired() || currentTaskIsCancelled()) {
        co_return;
    }
    self->task_.reset();
    action();
}

} // namespace zelmar
