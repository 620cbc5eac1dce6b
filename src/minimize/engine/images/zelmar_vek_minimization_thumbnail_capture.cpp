/*
 * Runs a bounded loop of capture attempts for one record: start claims the single slot and spawns
 * run, which asks mayContinue around each attempt and hands over a result at the end.
 */
#include "minimize/engine/images/zelmar_vek_minimization_thumbnail_capture.h"

#include "foundation/async/cancellation.h"

#include <utility>

namespace zelmar {

bool ZelmarVekMinimizationThumbnailCapture::canStart() const {
    return !isCapturing_ && !isSatisfied_ && isLive() && attemptCount_ < kMaximumAttempts;
}

std::optional<TaskHandle<void>>
ZelmarVekMinimizationThumbnailCapture::start(Executor& main, std::function<bool()> stillWanted, Capture capture,
                                             std::function<void(Prepared)> deliver, bool retries) {
    if (!canStart()) {
        return std::nullopt;
    }
    // Set before the task is spawned, so another start is refused even if the loop has not begun.
    isCapturing_ = true;
    activeTask_ =
        spawn(main, run(shared_from_this(), std::move(stillWanted), std::move(capture), std::move(deliver), retries));
    return activeTask_;
}

bool ZelmarVekMinimizationThumbnailCapture::mayContinue(const std::function<bool()>& stillWanted) const {
    return isLive() && !currentTaskIsCancelled() && (!stillWanted || stillWanted());
}

Task<void> ZelmarVekMinimizationThumbnailCapture::run(std::shared_ptr<ZelmarVekMinimizationThumbnailCapture> self,
                                                      std::function<bool()> stillWanted, Capture capture,
                                                      std::function<void(Prepared)> deliver, bool retries) {
    std::optional<Prepared> value;
    while (self->mayContinue(stillWanted) && self->attemptCount_ < kMaximumAttempts) {
        // Counted before the wait, so an attempt whose result is dropped is still spent. Without
        // retries one empty attempt leaves the count at 1, and a later start may use the second.
        ++self->attemptCount_;
        value = co_await capture();
        if (!self->mayContinue(stillWanted)) {
            value.reset();
            break;
        }
        if (value || !retries) {
            break;
        }
    }
    // The state is settled before deliver runs, so a callback that looks at this object sees a
    // finished, satisfied capture and cannot start another.
    self->isCapturing_ = false;
    self->activeTask_.reset();
    if (value) {
        self->isSatisfied_ = true;
        deliver(std::move(*value));
    }
}

} // namespace zelmar
