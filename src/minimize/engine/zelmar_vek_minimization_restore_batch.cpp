/*
 * Brings a request's windows back from a palette in stages, re-checking the engine after a
 * suspension because other main-thread work may have stopped monitoring or replaced an operation
 * meanwhile. The static planning step picks the restorable windows and the tasks already running
 * for them. The run coroutine then launches flights while it holds the restore gate, restores the
 * windows one by one and deals with focus last. Operations, flights and tasks live in the engine
 * and are shared between batches; the token tells a batch which of them are its own.
 */
#include "minimize/engine/zelmar_vek_minimization_restore_batch.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

ZelmarVekMinimizationRestoreBatch::ZelmarVekMinimizationRestoreBatch(std::vector<ZelmarVekMinimizedWindowID> windows,
                                                                     ZelmarVekMinimizedWindowID primary,
                                                                     PaletteInstanceID palette, Uuid token,
                                                                     std::uint64_t epoch,
                                                                     std::vector<TaskHandle<void>> earlier)
    : windows_(std::move(windows)), primary_(std::move(primary)), palette_(std::move(palette)), token_(token),
      epoch_(epoch), earlier_(std::move(earlier)) {}

// Reads the engine without changing it. Duplicates go first, keeping the first occurrence, so no
// window is restored twice. Being restorable and having a running operation are judged separately,
// so a window may add to both lists or to neither. For A, B, A with both under token T, the unique
// list is A, B and T's task is added once.
ZelmarVekMinimizationRestoreBatch::Plan
ZelmarVekMinimizationRestoreBatch::plan(const ZelmarVekMinimizedWindows& engine,
                                        const std::vector<ZelmarVekMinimizedWindowID>& windows) {
    std::vector<ZelmarVekMinimizedWindowID> unique;
    for (const ZelmarVekMinimizedWindowID& window : windows) {
        if (std::find(unique.begin(), unique.end(), window) == unique.end()) {
            unique.push_back(window);
        }
    }
    Plan plan;
    std::vector<Uuid> running;
    for (const ZelmarVekMinimizedWindowID& window : unique) {
        if (engine.canRestore(window)) {
            plan.restorable.push_back(window);
        }
        const ZelmarVekMinimizationOperation* open = engine.operation(window);
        // A minimizing operation is not a restore, so it is not waited for. Windows of one batch
        // share a token, hence the search in `running`.
        if (!open || open->phase == ZelmarVekMinimizationOperation::Phase::minimizing ||
            std::find(running.begin(), running.end(), open->token) != running.end()) {
            continue;
        }
        running.push_back(open->token);
        if (const auto task = engine.tasks_.find(open->token); task != engine.tasks_.end()) {
            plan.earlier.push_back(task->second);
        }
    }
    return plan;
}

// Locks the engine for one step; null when it is gone or its epoch has passed. Ask again after
// each suspension, since an earlier answer says nothing about the present.
std::shared_ptr<ZelmarVekMinimizedWindows>
ZelmarVekMinimizationRestoreBatch::current(const std::weak_ptr<ZelmarVekMinimizedWindows>& weak) const {
    auto self = weak.lock();
    return self && self->monitoring_.isCurrent(epoch_) ? self : nullptr;
}

// Owns the handles in the coroutine frame while suspended. Only cancellation is swallowed: another
// exception ends the loop and leaves the later tasks unawaited.
Task<void> ZelmarVekMinimizationRestoreBatch::waitFor(std::vector<TaskHandle<void>> tasks) {
    for (TaskHandle<void>& task : tasks) {
        try {
            co_await task;
        } catch (const CancellationError&) {
        }
    }
}

// The shared `batch` parameter keeps the batch alive until the coroutine ends, while the engine is
// held weakly between steps so that a waiting restore does not prolong its life.
Task<void> ZelmarVekMinimizationRestoreBatch::run(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                  std::weak_ptr<ZelmarVekMinimizedWindows> weak) {
    // The gate gets its own shared pointer, so the lease can still be released if the engine goes
    // away while the batch waits for its turn.
    std::shared_ptr<ZelmarVekMinimizationRestoreGate> gate;
    if (const auto self = batch->current(weak)) {
        gate = self->restoreStartGate_;
    }
    std::optional<Uuid> lease;
    if (gate) {
        lease = co_await gate->acquire();
    }
    std::vector<TaskHandle<void>> flights;
    if (const auto self = lease ? batch->current(weak) : nullptr) {
        // Copied so that the later steps can call tracking without holding the engine across a
        // suspension.
        batch->tracking_ = self->environment_.tracking;
        flights = batch->startFlights(*self);
    }
    if (lease) {
        gate->release(*lease);
    }
    co_await waitFor(std::move(flights));
    co_await batch->restoreWindows(weak);
    co_await waitFor(std::move(batch->earlier_));
    const auto self = batch->current(weak);
    if (!self) {
        co_return;
    }
    self->tasks_.erase(batch->token_);
    // Only the newest request may take the focus. If request B arrives while A is running, A still
    // restores its windows but leaves the focus to B.
    if (self->latestRestoreRequest_ != batch->token_ || !batch->tracking_.focusWindow || currentTaskIsCancelled()) {
        co_return;
    }
    co_await batch->focusPrimary(weak);
}

// Has no suspension point, so the whole batch is prepared in one main-thread turn. The style and
// the decision to animate are settled once for all its windows.
std::vector<TaskHandle<void>> ZelmarVekMinimizationRestoreBatch::startFlights(ZelmarVekMinimizedWindows& engine) {
    using Phase = ZelmarVekMinimizationOperation::Phase;
    std::vector<TaskHandle<void>> flights;
    const ZelmarVekMinimizationAnimationStyle style = engine.styleOf(palette_);
    // `prepareTransition` is called only when the engine animates this duration, and its refusal
    // stops the flights of the whole batch. An engine without it counts as ready.
    const bool animated =
        engine.animates(style.restoreDuration) && (!engine.prepareTransition || engine.prepareTransition());
    for (const ZelmarVekMinimizedWindowID& window : windows_) {
        const auto record = engine.records_.find(window);
        const auto snapshot = engine.snapshots_.find(window);
        std::optional<Image> image;
        // The animation image is preferred and the artwork is the fallback. A window without a
        // record has neither, so it cannot fly.
        if (record != engine.records_.end()) {
            image = record->second.images.animationImage();
            if (!image) {
                image = record->second.images.artwork();
            }
        }
        const std::optional<ZelmarVekMinimizedWindowDestination> source =
            engine.sourceArtwork ? engine.sourceArtwork(window, palette_) : std::nullopt;
        const std::optional<Rect> target =
            snapshot == engine.snapshots_.end() ? std::nullopt : engine.screenFrame(snapshot->second.frame);
        if (!animated || !image || !source || !target) {
            engine.operations_[window].phase = Phase::restoringNative;
            continue;
        }
        std::shared_ptr<ZelmarVekMinimizedWindows::Flight> made = engine.environment_.makeFlight(
            {style, ZelmarVekMinimizedWindows::Direction::restore, *image, source->artworkFrame, *target,
             source->paletteEdge, std::nullopt, std::nullopt, std::nullopt});
        if (!made) {
            continue;
        }
        engine.operations_[window].hasStartedRestoreAnimation = true;
        engine.flights_[window] = made;
        // Each flight is a task of its own, so the windows move at the same time although the
        // caller awaits the handles in turn.
        flights.push_back(spawn(engine.environment_.main, ZelmarVekMinimizedWindows::fly(made, style.restoreDuration)));
    }
    engine.publishDescriptors();
    return flights;
}

// Restores one window at a time. A lost epoch ends the loop, while a lost operation skips only
// that window. If the second of three windows fails, it is logged and not forgotten, and the third
// is still tried.
Task<void> ZelmarVekMinimizationRestoreBatch::restoreWindows(std::weak_ptr<ZelmarVekMinimizedWindows> weak) {
    for (const ZelmarVekMinimizedWindowID& window : windows_) {
        if (!current(weak)) {
            break;
        }
        const bool done = co_await ZelmarVekMinimizedWindows::setMinimizedIn(tracking_, false, window, false);
        // The await may have outlasted the epoch or the ownership checked before it, so both are
        // tested again before the engine's state is touched.
        const auto self = current(weak);
        if (!self || !self->owns(window, token_)) {
            continue;
        }
        self->finishOperation(window, token_);
        if (done) {
            self->forgetWindow(window);
        } else {
            Loggers::windows.error("Restoring window %{public}u through Accessibility failed", window.windowID);
        }
        self->publishDescriptors();
    }
}

// Turns the callback of `focusWindow` into something to await, so that callback has to come
// exactly once. The caller has already made sure that `focusWindow` is set.
Task<void> ZelmarVekMinimizationRestoreBatch::focusPrimary(std::weak_ptr<ZelmarVekMinimizedWindows> weak) {
    const auto focus = [this](Continuation<bool> continuation) {
        tracking_.focusWindow(primary_, [continuation](bool done) { continuation.resume(done); });
    };
    const bool focused = co_await withCheckedContinuation<bool>(focus);
    const auto again = current(weak);
    // A newer request may have come in while the window was being focused; without this second
    // test the older batch would bring its application to the front over it.
    if (focused && again && again->latestRestoreRequest_ == token_ && again->environment_.activateApplication) {
        again->environment_.activateApplication(primary_.processIdentifier);
    }
}

} // namespace zelmar
