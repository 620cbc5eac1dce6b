/*
 * Keeps a quit waiting for the Dock and answers it at most once, from finish or from the timer
 * that wait starts, whichever comes first.
 */
#include "dock/preferences/controller/dock_termination.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

DockTermination::~DockTermination() {
    cancelBound();
}

void DockTermination::wait(std::function<void()> completion) {
    if (!completion_) {
        completion_ = std::move(completion);
    }
    if (cancelBound_) {
        return;
    }
    // The timer is cancelled before this object goes, so it never sees a dead one.
    cancelBound_ = scheduler_(kWaitBound, [this] {
        // The timer has fired, so its cancel function is dropped before finish could call it.
        cancelBound_ = nullptr;
        if (finished_) {
            return;
        }
        Loggers::dock.error("macOS Dock restart did not finish within %{public}d seconds. Quitting without "
                            "waiting for it.",
                            static_cast<int>(kWaitBound / std::chrono::seconds(1)));
        finish();
    });
}

void DockTermination::finish() {
    finished_ = true;
    allowsWait_ = false;
    cancelBound();
    // Emptied before the call, so a completion that enters finish again finds nothing left to
    // answer.
    if (std::function<void()> completion = std::exchange(completion_, nullptr)) {
        completion();
    }
}

void DockTermination::cancelBound() {
    if (std::function<void()> cancel = std::exchange(cancelBound_, nullptr)) {
        cancel();
    }
}

} // namespace zelmar
