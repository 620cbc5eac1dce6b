#include "dock/reservation/dock_reservation_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observation_tracking.h"

namespace zelmar {

namespace {

template <typename T> void cancelAndDrop(std::optional<TaskHandle<T>>& task) {
    if (task) {
        task->cancel();
    }
    task.reset();
}

} // namespace

std::shared_ptr<ZelmarVekDockReservationCoordinator>
ZelmarVekDockReservationCoordinator::create(Collaborators collaborators) {
    std::shared_ptr<ZelmarVekDockReservationCoordinator> coordinator(
        new ZelmarVekDockReservationCoordinator(std::move(collaborators)));
    coordinator->sizing_->onCorrectionSettled = [weak = coordinator->weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->setNeedsUpdate(true, true);
        }
    };
    return coordinator;
}

ZelmarVekDockReservationCoordinator::ZelmarVekDockReservationCoordinator(Collaborators collaborators)
    : mainExecutor_(*collaborators.mainExecutor), clock_(*collaborators.clock), dock_(std::move(collaborators.dock)),
      environment_(collaborators.environment), monitor_(std::move(collaborators.monitor)),
      displaySelection_(std::move(collaborators.displaySelection)), sources_(std::move(collaborators.sources)),
      access_(std::move(collaborators.access)),
      sizing_(std::make_shared<ReservationSizing>(ReservationSizing::Collaborators{
          &mainExecutor_, dock_, access_.submitMaskGeometry, access_.waitForSizeCorrection})) {}

ZelmarVekDockReservationCoordinator::~ZelmarVekDockReservationCoordinator() {
    if (stopObservingInputRouting_) {
        stopObservingInputRouting_();
    }
    cancelAndDrop(pendingUpdate_);
    cancelAndDrop(initialPreparationDeadline_);
    cancelAndDrop(geometryRecoveryTask_);
    sizing_->resetCorrection();
    cancelAndDrop(cleanupCooldownTask_);
    cancelAndDrop(editingSizeSettleTask_);
    // Going away gives nothing back: giving the Dock back is the release's work, begun by `stop`.
    if (monitor_) {
        monitor_->setMonitoring(false);
    }
    pointerTrackingChanged_.emit(false);
    if (displaySelection_) {
        displaySelection_->reset();
    }
}

void ZelmarVekDockReservationCoordinator::start(bool preparingInitialPresentation) {
    if (preparingInitialPresentation && !isPreparingInitialPresentation_) {
        isPreparingInitialPresentation_ = true;
        changed_.emit();
    }
    if (isPreparingInitialPresentation_) {
        cancelAndDrop(initialPreparationDeadline_);
        initialPreparationDeadline_ = spawn(mainExecutor_, initialPreparationDeadline(weak_from_this(), clock_));
    }
    if (!isActive_) {
        cancelAndDrop(stoppingTask_);
        stoppingForTermination_ = false;
        retryGates_.forgetMoveContext();
        setActive(true);
        cleanupRetryNotBefore_.reset();
        ++generation_;
        if (access_.observeInputRoutingFailure) {
            stopObservingInputRouting_ = access_.observeInputRoutingFailure(
                [weak = weak_from_this(), generation = generation_](ZelmarVekDockMaskInputRouter::Failure failure) {
                    if (const auto self = weak.lock()) {
                        self->handleInputRoutingFailure(failure, generation);
                    }
                });
        }
        observePaletteInputs();
        observeDockSettings();
    }
    setNeedsUpdate(false, true);
}

Task<void>
ZelmarVekDockReservationCoordinator::initialPreparationDeadline(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak,
                                                                Clock& clock) {
    try {
        co_await sleepUntil(clock, clock.continuousNow() + std::chrono::seconds(15));
    } catch (const CancellationError&) {
        co_return;
    }
    const auto self = weak.lock();
    if (!self || !self->isActive_ || currentTaskIsCancelled()) {
        co_return;
    }
    Loggers::dock.error("Initial Dock reservation preparation exceeded its deadline. Releasing palette presentation "
                        "while reservation recovery continues.");
    self->finishInitialPreparation();
}

// A change of what the palettes ask for, of the displays, or of the readiness of the first layout
// brings a pass back; the scope is armed again, in a later turn, before the pass is asked for.
void ZelmarVekDockReservationCoordinator::observePaletteInputs() {
    paletteInputsObservation_ = withObservationTracking(
        [this] {
            (void)sources_->candidates();
            (void)sources_->liveSizingInstanceIDs();
            (void)sources_->editingInstanceIDs();
            (void)sources_->snapshots();
            (void)sources_->initialLayoutIsReady();
        },
        [weak = weak_from_this(), generation = generation_, &main = mainExecutor_] {
            main.post([weak, generation] {
                if (const auto self = weak.lock()) {
                    self->rearmPaletteInputs(generation);
                }
            });
        });
}

void ZelmarVekDockReservationCoordinator::rearmPaletteInputs(long long generation) {
    if (!isActive_ || generation_ != generation) {
        return;
    }
    // Reading every palette's inputs is a pass over them all: it waits while other such passes
    // have taken this turn's share.
    if (TurnShare* share = mainExecutor_.turnShare(); share && share->defers(paletteInputsWaits_)) {
        mainExecutor_.post([weak = weak_from_this(), generation] {
            if (const auto self = weak.lock()) {
                self->rearmPaletteInputs(generation);
            }
        });
        return;
    }
    observePaletteInputs();
    setNeedsUpdate(false, true);
}

// The Dock settings' failure and deferred orientation bring a pass back: a failure that clears, or
// an orientation that the Dock finally applies, is a recovery event; a failure that appears is not.
// Screenshot work and the minimize-effect takeover hold passes off; their end brings one back.
void ZelmarVekDockReservationCoordinator::observeDockSettings() {
    dockSettingsHadFailure_ = dock_->reservationFailure().has_value();
    dockSettingsPendingOrientation_ = dock_->pendingReservationOrientation();
    auto busy = [](const DockReservationSettings& dock) {
        return dock.isPreparingScreenshotDock() || dock.screenshotCaptureIsActive() ||
               dock.isMinimizationTransitioning();
    };
    dockSettingsScreenshotBusy_ = busy(*dock_);
    dockSettingsObservation_ = dock_->changed().connect([weak = weak_from_this(), generation = generation_, busy] {
        const auto self = weak.lock();
        if (!self || !self->isActive_ || self->generation_ != generation) {
            return;
        }
        if (std::exchange(self->dockSettingsScreenshotBusy_, busy(*self->dock_)) != self->dockSettingsScreenshotBusy_) {
            self->setNeedsUpdate(false, true);
        }
        const bool hadFailure =
            std::exchange(self->dockSettingsHadFailure_, self->dock_->reservationFailure().has_value());
        const std::optional<std::string> pending = self->dock_->pendingReservationOrientation();
        const bool orientationChanged = std::exchange(self->dockSettingsPendingOrientation_, pending) != pending;
        const bool event = self->dockSettingsHadFailure_ ? false : hadFailure || orientationChanged;
        if (hadFailure != self->dockSettingsHadFailure_ || orientationChanged) {
            self->setNeedsUpdate(false, event);
        }
    });
}

// Routing broken while a mask is shown is the user's to mend (Accessibility): it is shown, and a pass
// decides whether the reservation can go on.
void ZelmarVekDockReservationCoordinator::handleInputRoutingFailure(ZelmarVekDockMaskInputRouter::Failure failure,
                                                                    long long generation) {
    if (!isActive_ || generation != generation_ || !hasMask_) {
        return;
    }
    inputRoutingFailure_ = failure;
    setLastError(Diagnostic{request_ ? std::optional(request_->instanceID) : candidateChoice_.selected(),
                            ZelmarVekDockMaskInputRouter::description(failure)});
    Loggers::dock.error("Palette Dock input routing failed: %{public}@", ZelmarVekDockMaskInputRouter::error(failure));
    setNeedsUpdate(true, true);
}

void ZelmarVekDockReservationCoordinator::setNeedsUpdate(bool requiresNativeRefresh, bool cleanupRecoveryEvent) {
    if (!isActive_) {
        return;
    }
    needsUpdate_ = true;
    hasCleanupRecoveryEvent_ = hasCleanupRecoveryEvent_ || cleanupRecoveryEvent;
    requiresNativeRefresh_ = requiresNativeRefresh_ || requiresNativeRefresh;
    if (pendingUpdate_) {
        return;
    }
    pendingUpdate_ = spawn(mainExecutor_, updateLoop(weak_from_this(), generation_));
}

Task<void> ZelmarVekDockReservationCoordinator::updateLoop(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak,
                                                           long long generation) {
    while (true) {
        bool runsPass = false;
        bool nativeRefresh = false;
        bool cleanupEvent = false;
        {
            const auto self = weak.lock();
            if (!self) {
                co_return;
            }
            if (self->needsUpdate_ && !currentTaskIsCancelled() && self->isActive_ && self->generation_ == generation) {
                self->needsUpdate_ = false;
                nativeRefresh = std::exchange(self->requiresNativeRefresh_, false);
                cleanupEvent = std::exchange(self->hasCleanupRecoveryEvent_, false);
                ++self->passCount_;
                runsPass = true;
            } else if (self->generation_ == generation) {
                self->pendingUpdate_.reset();
            }
        }
        if (!runsPass) {
            co_return;
        }
        // A pass whose coordinator went away ends as cancelled; the loop then finds it gone.
        try {
            co_await reconcile(weak, nativeRefresh, cleanupEvent);
        } catch (const CancellationError&) {
        }
    }
}

void ZelmarVekDockReservationCoordinator::finishInitialPreparation() {
    if (!isPreparingInitialPresentation_) {
        return;
    }
    isPreparingInitialPresentation_ = false;
    cancelAndDrop(initialPreparationDeadline_);
    Loggers::dock.debug("Initial Dock reservation preparation finished");
    changed_.emit();
    initialPreparationCompleted_.emit();
}

void ZelmarVekDockReservationCoordinator::stop(bool forTermination) {
    if (forTermination && !stoppingForTermination_) {
        cancelAndDrop(stoppingTask_);
    }
    if (isActive_) {
        stoppingForTermination_ = forTermination;
        setActive(false);
    } else {
        const bool holdsNothing =
            !hasMask_ && !dock_->reservation() && !dock_->reservationIsConcealed() && !originalPlacement_;
        if (holdsNothing || stoppingTask_) {
            return;
        }
        stoppingForTermination_ = forTermination;
    }
    if (auto stopObserving = std::exchange(stopObservingInputRouting_, nullptr)) {
        stopObserving();
    }
    inputRoutingFailure_.reset();
    dockSettingsObservation_ = {};
    paletteInputsObservation_ = {};
    cancelAndDrop(cleanupCooldownTask_);
    hasCleanupRecoveryEvent_ = false;
    resetEditingSizing();
    sizingContextForDeferral_.reset();
    requiresNativeRefresh_ = false;
    cancelAndDrop(initialPreparationDeadline_);
    ++generation_;
    cancelAndDrop(pendingUpdate_);
    sizing_->reset();
    resetGeometryRecovery();
    pointerTrackingChanged_.emit(false);
    displaySelection_->reset();
    request_.reset();
    retryGates_.forgetFailure();
    stoppingTask_ =
        spawn(mainExecutor_, stopping(weak_from_this(), generation_,
                                      stoppingForTermination_ ? ReleaseReason::termination : ReleaseReason::final));
}

Task<bool> ZelmarVekDockReservationCoordinator::stopping(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak,
                                                         long long generation, ReleaseReason reason) {
    bool released = false;
    try {
        released = co_await releaseWithCleanupRetry(weak, reason);
    } catch (const CancellationError&) {
        co_return false;
    }
    if (const auto self = weak.lock(); self && self->generation_ == generation) {
        self->stoppingTask_.reset();
    }
    co_return released;
}

std::optional<std::string>
ZelmarVekDockReservationCoordinator::diagnosticMessage(const PaletteInstanceID& instance) const {
    if (lastError_ && lastError_->instanceID == instance) {
        return lastError_->message;
    }
    return std::nullopt;
}

void ZelmarVekDockReservationCoordinator::resetGeometryRecovery() {
    cancelAndDrop(geometryRecoveryTask_);
    geometryRecoveryFailure_.reset();
    geometryRecoveryExpired_ = false;
    orientationCorrectionAttempted_ = false;
}

void ZelmarVekDockReservationCoordinator::setLastError(std::optional<Diagnostic> error) {
    if (lastError_ != error) {
        lastError_ = std::move(error);
        changed_.emit();
    }
}

void ZelmarVekDockReservationCoordinator::setActive(bool active) {
    if (isActive_ != active) {
        isActive_ = active;
        changed_.emit();
    }
}

} // namespace zelmar
