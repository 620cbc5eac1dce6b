#pragma once

// ZelmarVekMinimizationThumbnailCapture: the captures one record of the engine makes of its window
// through `start`: at most `maximumAttempts` (2) attempts in the record's life, one task at a time.
//
// - `canStart` is false while a capture runs, once one delivered (`isSatisfied`), once the record
//   was removed (`isCancelled`) or its thumbnail evicted for the image budget, and after the last
//   attempt; a record made anew for the same window starts counting again.
// - The attempt loop stops, dropping what it got, when the capture was cancelled or evicted, its
//   task cancelled or `stillWanted` says no, before and after every attempt; an attempt that got
//   nothing is repeated only when `retries` and an attempt is left.
// - `deliver` runs at most once, on the main thread; the task holds this object, not its record.
// Main thread only.

#include "minimize/capture/zelmar_vek_minimization_images.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class ZelmarVekMinimizationThumbnailCapture final
    : public std::enable_shared_from_this<ZelmarVekMinimizationThumbnailCapture> {
public:
    using Prepared = ZelmarVekMinimizationImages::Prepared;
    using Capture = std::function<Task<std::optional<Prepared>>()>;

    static constexpr int kMaximumAttempts = 2;

    static std::shared_ptr<ZelmarVekMinimizationThumbnailCapture> create() {
        return std::shared_ptr<ZelmarVekMinimizationThumbnailCapture>(new ZelmarVekMinimizationThumbnailCapture());
    }

    bool canStart() const;
    // Starts the attempt loop on `main`; none when `canStart` is false.
    std::optional<TaskHandle<void>> start(Executor& main, std::function<bool()> stillWanted, Capture capture,
                                          std::function<void(Prepared)> deliver, bool retries);

    int maximumAttempts() const { return kMaximumAttempts; }
    int attemptCount() const { return attemptCount_; }
    bool isCapturing() const { return isCapturing_; }
    bool isSatisfied() const { return isSatisfied_; }
    bool isCancelled() const { return isCancelled_; }
    bool wasEvictedForBudget() const { return wasEvictedForBudget_; }
    const std::optional<TaskHandle<void>>& activeTask() const { return activeTask_; }
    // Neither removed nor evicted: the window may still be captured and refreshed.
    bool isLive() const { return !isCancelled_ && !wasEvictedForBudget_; }

    void cancel() { isCancelled_ = true; }
    void markEvictedForBudget() { wasEvictedForBudget_ = true; }

private:
    ZelmarVekMinimizationThumbnailCapture() = default;

    static Task<void> run(std::shared_ptr<ZelmarVekMinimizationThumbnailCapture> self,
                          std::function<bool()> stillWanted, Capture capture, std::function<void(Prepared)> deliver,
                          bool retries);
    bool mayContinue(const std::function<bool()>& stillWanted) const;

    int attemptCount_ = 0;
    bool isCapturing_ = false;
    bool isSatisfied_ = false;
    bool isCancelled_ = false;
    bool wasEvictedForBudget_ = false;
    std::optional<TaskHandle<void>> activeTask_;
};

} // namespace zelmar
