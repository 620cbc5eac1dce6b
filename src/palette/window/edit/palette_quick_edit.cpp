/*
 * Watches the pointer and the drag state during a quick edit and ends the edit after an
 * uninterrupted delay. Local events and drag changes only ask the environment to refresh the
 * pointer's presence; the exit itself runs through a single delayed task that is started or
 * cancelled by the scheduling call. Monitors, tasks and observations hold the object weakly, and a
 * generation number makes drag notices from an earlier monitoring period lapse.
 */
#include "palette/window/edit/palette_quick_edit.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observation_tracking.h"

#include <exception>

namespace zelmar {

namespace {

// An unset test counts as false, so without a quick-edit or presentable test monitoring never
// starts.
bool holds(const std::function<bool()>& test) {
    return test && test();
}

void call(const std::function<void()>& action) {
    if (action) {
        action();
    }
}

} // namespace

// The object has to be owned by a shared pointer: the callbacks take weak_from_this, which would
// be empty otherwise and leave them without effect.
std::shared_ptr<PaletteQuickEdit> PaletteQuickEdit::create(Environment environment, Executor& mainExecutor,
                                                           Clock& clock, platform::PointerInput& pointerInput) {
    return std::shared_ptr<PaletteQuickEdit>(
        new PaletteQuickEdit(std::move(environment), mainExecutor, clock, pointerInput));
}

PaletteQuickEdit::PaletteQuickEdit(Environment environment, Executor& mainExecutor, Clock& clock,
                                   platform::PointerInput& pointerInput)
    : environment_(std::move(environment)), mainExecutor_(mainExecutor), clock_(clock), pointerInput_(pointerInput) {}

PaletteQuickEdit::~PaletteQuickEdit() {
    cancelExit();
    if (localMonitor_) {
        pointerInput_.removeMonitor(*localMonitor_);
    }
}

void PaletteQuickEdit::updateMonitoring() {
    if (!holds(environment_.isQuickEdit) || !holds(environment_.isPresentable)) {
        endMonitoring();
        return;
    }
    // Repeated calls keep the monitor already in place; after a failed attempt it is still empty,
    // so the next call tries again.
    if (!localMonitor_) {
        observeDragSession(dragObservationGeneration_);
        localMonitor_ = pointerInput_.addLocalMonitor(
            kLocalMonitorMask,
            [weakSelf = weak_from_this()](const platform::InputEvent& event) -> std::optional<platform::InputEvent> {
                if (const auto self = weakSelf.lock()) {
                    call(self->environment_.refreshPointerPresence);
                }
                // The event is handed back unchanged, since the monitor only watches.
                return event;
            });
        if (!localMonitor_) {
            Loggers::windows.error("Unable to monitor local quick-edit pointer events for palette %{public}s",
                                   environment_.paletteID.uuidString());
        }
    }
    call(environment_.updateGlobalPointerSubscription);
}

void PaletteQuickEdit::endMonitoring() {
    cancelExit();
    // Clearing the observation does not recall a task already spawned. Such a task, carrying 4
    // say, finds 5 here and returns without refreshing or observing again.
    ++dragObservationGeneration_;
    dragObservation_ = {};
    if (localMonitor_) {
        pointerInput_.removeMonitor(*localMonitor_);
        localMonitor_.reset();
    }
    call(environment_.updateGlobalPointerSubscription);
}

bool PaletteQuickEdit::canEnd() const {
    return holds(environment_.isQuickEdit) && !isInteracting_ && !holds(environment_.isHeldOpen) &&
           !holds(environment_.isDragSessionActive);
}

void PaletteQuickEdit::scheduleExit(bool keep) {
    if (keep || !canEnd()) {
        cancelExit();
        return;
    }
    // A delay already running is left alone, so repeated calls do not push the exit further away.
    if (!exitTask_) {
        exitTask_ = spawn(mainExecutor_, runExit(weak_from_this(), clock_, exitDelay));
    }
}

void PaletteQuickEdit::cancelExit() {
    if (exitTask_) {
        exitTask_->cancel();
        exitTask_.reset();
    }
}

// Takes a weak pointer so that a waiting delay does not keep the object alive; the clock, held by
// reference, must outlast the task.
Task<void> PaletteQuickEdit::runExit(std::weak_ptr<PaletteQuickEdit> quickEdit, Clock& clock, Duration delay) {
    try {
        co_await sleepFor(clock, delay);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        Loggers::windows.error("Quick-edit exit delay failed: %{public}@", std::string(error.what()));
        co_return;
    }
    // Covers a cancellation that arrives once the sleep has ended but before this task goes on.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    if (const auto self = quickEdit.lock()) {
        self->exitDelayDidEnd();
    }
}

void PaletteQuickEdit::exitDelayDidEnd() {
    if (holds(environment_.isBeingDestroyed)) {
        return;
    }
    // Cleared before the callback, so that a cancel made from inside it does not hit the task now
    // running, and a new exit can be scheduled.
    exitTask_.reset();
    call(environment_.endQuickEdit);
}

void PaletteQuickEdit::observeDragSession(std::uint64_t generation) {
    if (!environment_.isDragSessionActive) {
        return;
    }
    // The returned value is dropped on purpose: the call is made so that the state it reads gets
    // tracked.
    dragObservation_ = withObservationTracking([this] { environment_.isDragSessionActive(); },
                                               [weakSelf = weak_from_this(), generation] {
                                                   if (const auto self = weakSelf.lock()) {
                                                       self->dragSessionDidChange(generation);
                                                   }
                                               });
}

void PaletteQuickEdit::dragSessionDidChange(std::uint64_t generation) {
    // The drag's new state is stored only after this notice; the task reads it.
    spawn(mainExecutor_, runDragSessionChange(weak_from_this(), generation));
}

Task<void> PaletteQuickEdit::runDragSessionChange(std::weak_ptr<PaletteQuickEdit> quickEdit, std::uint64_t generation) {
    const auto self = quickEdit.lock();
    if (!self || self->dragObservationGeneration_ != generation) {
        co_return;
    }
    // Observation is set up anew after each notice, and lapses once the quick edit is over or
    // destruction has begun.
    if (holds(self->environment_.isQuickEdit) && !holds(self->environment_.isBeingDestroyed)) {
        call(self->environment_.refreshPointerPresence);
        self->observeDragSession(generation);
    }
}

} // namespace zelmar
