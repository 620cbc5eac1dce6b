// Giving the Dock back, recording failures, the mask, and the recovery waits.

#include "dock/reservation/dock_reservation_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

// Used both for the gate that blocks a failed request and for the pause before the second cleanup
// attempt.
constexpr auto kRetryDelay = std::chrono::seconds(1);
constexpr auto kFinalRestoreTimeout = std::chrono::seconds(3);
constexpr auto kTerminationRestoreTimeout = std::chrono::seconds(1);
// Minimum depth of the mask on displays other than the target: a depth of 80 becomes 192 there,
// while 240 stays 240.
constexpr double kOtherDisplayMaskDepth = 192;

// Wraps a handle as a Task so that attempt() can turn its outcome into a StepResult instead of
// letting it throw. The handle is taken by value and so lives in the coroutine frame for the whole
// wait.
Task<void> waitFor(TaskHandle<void> task) {
    co_await task;
}

} // namespace

// Closes the retry gate for this candidate, records the diagnostic, then gives the Dock back. A
// permanent failure releases as final, which also moves the Dock to its original display; a
// retryable one releases as recovery and leaves the Dock where it is.
Task<void> ZelmarVekDockReservationCoordinator::recordReservationFailure(Weak weak, std::string message,
                                                                         ReservationCandidate candidate,
                                                                         bool permanent) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    if (currentTaskIsCancelled()) {
        co_return;
    }
    self->inputRoutingFailure_.reset();
    self->sizing_->reset();
    self->retryGates_.recordFailure(candidate, permanent, self->access_.now() + kRetryDelay);
    self->setLastError(Diagnostic{candidate.instanceID, message});
    Loggers::dock.error("Palette Dock reservation failed: %{public}s", message);
    co_await releaseWithCleanupRetry(weak, permanent ? ReleaseReason::final : ReleaseReason::recovery);
    // The raw pointer is fetched again after each suspension, because the coordinator may have
    // gone away while this coroutine was waiting.
    self = relock(weak);
    if (!currentTaskIsCancelled()) {
        // Cleanup can outlast the delay set above, so the delay is counted again from its end.
        // With a failure at second 10 the gate first runs to 11; if cleanup ends at 12.5, the
        // retry is deferred to 13.5.
        self->retryGates_.deferRetry(self->access_.now() + kRetryDelay);
        self->finishInitialPreparation();
    }
}

// Puts up the mask on the target display and on the other displays that need one, and returns once
// access_.show has finished. The mask state is written before that wait, so a release after a
// failed or cancelled show still sees hasMask_ and takes the mask down.
Task<void> ZelmarVekDockReservationCoordinator::showMask(Weak weak, DisplaySnapshot display, PaletteEdge edge,
                                                         double depth) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    // A running screenshot timing preparation may be using the mask: it ends first.
    if (self->screenshotTimingTask_) {
        // Copied out of the member, which may be reset or replaced while this coroutine is
        // suspended.
        const TaskHandle<void> timing = *self->screenshotTimingTask_;
        (void)co_await attempt(waitFor(timing));
        self = relock(weak);
    }
    checkCancellation();
    self->throwOnInputRoutingFailure();
    std::vector<MaskPlacement> placements{MaskPlacement::on(display, edge, depth)};
    if (self->request_) {
        const std::vector<platform::DisplayID> paletteDisplays =
            self->sources_->maskDisplayIDs(self->request_->instanceID.paletteID);
        const std::vector<DisplaySnapshot> attached = sortedByDisplayID(self->sources_->snapshots());
        const auto attachedCount = std::count_if(paletteDisplays.begin(), paletteDisplays.end(), [&](auto id) {
            return std::any_of(attached.begin(), attached.end(),
                               [id](const DisplaySnapshot& s) { return s.directDisplayID == id; });
        });
        for (const DisplaySnapshot& other : attached) {
            // With palettes on two or more attached displays, every attached display is masked;
            // otherwise only the target and a display that has a palette. Palettes on displays 1
            // and 2 of three mask all three, while a palette on display 1 alone leaves 2 and 3
            // bare unless one is the target.
            const bool masked = attachedCount >= 2 || std::find(paletteDisplays.begin(), paletteDisplays.end(),
                                                                other.directDisplayID) != paletteDisplays.end();
            if (other.directDisplayID != display.directDisplayID && masked) {
                placements.push_back(MaskPlacement::on(other, edge, std::max(kOtherDisplayMaskDepth, depth)));
            }
        }
    }
    // Identifies this update, so that the commit callback of an earlier one can tell that it has
    // been superseded.
    const Uuid updateID = Uuid::random();
    self->maskUpdateID_ = updateID;
    self->hasMask_ = true;
    self->maskCoverageIsCommitted_ = false;
    self->maskPlacement_ = MaskRequest{display, edge, depth};
    std::vector<Rect> frames;
    for (const MaskPlacement& placement : placements) {
        frames.push_back(placement.frame);
    }
    // Until the new mask is committed, the environment gets the union of new and old frames, so no
    // area masked before is dropped early. With old frames A and new frames A and B, it holds B, A
    // now and A, B after the commit.
    std::vector<Rect> covered;
    for (const Rect& frame : frames) {
        if (std::find(self->environment_->maskFrames().begin(), self->environment_->maskFrames().end(), frame) ==
            self->environment_->maskFrames().end()) {
            covered.push_back(frame);
        }
    }
    covered.insert(covered.end(), self->environment_->maskFrames().begin(), self->environment_->maskFrames().end());
    self->environment_->setMaskFrames(covered);
    // Runs when the new coverage is in place and narrows the frames to the new set. It does
    // nothing if the coordinator is gone, a later update or withdrawMask has changed the ID, or
    // input routing has failed.
    std::function<void()> commitCoverage = [weak, updateID, frames] {
        const auto coordinator = weak.lock();
        if (!coordinator || coordinator->maskUpdateID_ != updateID || coordinator->inputRoutingFailure_) {
            return;
        }
        coordinator->environment_->setMaskFrames(frames);
        coordinator->maskCoverageIsCommitted_ = true;
    };
    // Temporaries inside a co_await expression are avoided: the compiler mishandles their lifetime.
    Task<void> shown = self->access_.show(std::move(placements), std::move(commitCoverage));
    co_await std::move(shown);
    self = relock(weak);
    // The wait may have ended after a cancellation or a routing failure, and in either case the
    // caller must not go on to reveal the Dock.
    checkCancellation();
    self->throwOnInputRoutingFailure();
}

void ZelmarVekDockReservationCoordinator::throwOnInputRoutingFailure() const {
    if (inputRoutingFailure_) {
        throw ZelmarVekDockMaskInputRouter::error(ZelmarVekDockMaskInputRouter::Failure::unavailable);
    }
}

// Shows the mask first and reveals the Dock only after that has succeeded, so the Dock does not
// appear uncovered. The error of a first refused reveal is dropped; that of the second is thrown.
Task<void> ZelmarVekDockReservationCoordinator::showMaskAndReveal(Weak weak, DisplaySnapshot display, PaletteEdge edge,
                                                                  double depth) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    co_await showMask(weak, display, edge, depth);
    self = relock(weak);
    checkCancellation();
    self->access_.submitMaskGeometry();
    if (self->dock_->setReservationConcealed(false, true)) {
        co_return;
    }
    // One more try after the main thread's queued work, which may have been what refused it.
    co_await resumeOn(self->mainExecutor_);
    self = relock(weak);
    checkCancellation();
    const Expected<void, Error> second = self->dock_->setReservationConcealed(false, true);
    if (!second) {
        throw second.error();
    }
}

// Runs release and, after a failure, waits once and tries again through recursion. Returns true
// only when the Dock was released. On false after a failure, the reason and the earliest retry
// time stay stored for a later pass.
Task<bool> ZelmarVekDockReservationCoordinator::releaseWithCleanupRetry(Weak weak, ReleaseReason requested) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    ReleaseReason reason = requested;
    if (self->pendingReleaseReason_) {
        // The greater reason wins, so a pending stronger release is not weakened by a later,
        // milder request.
        reason = std::max(reason, *self->pendingReleaseReason_);
        self->pendingReleaseReason_ = std::max(requested, *self->pendingReleaseReason_);
    }
    if (self->cleanupCooldownTask_) {
        // This call does the work the cooldown was waiting for, so the cooldown must not trigger
        // another pass.
        self->cleanupCooldownTask_->cancel();
    }
    self->cleanupCooldownTask_.reset();
    self->hasCleanupRecoveryEvent_ = false;
    const ReleaseOutcome outcome = co_await release(weak, reason);
    self = relock(weak);
    if (outcome == ReleaseOutcome::released) {
        self->pendingReleaseReason_.reset();
        self->cleanupRetryWasAttempted_ = false;
        self->cleanupRetryNotBefore_.reset();
        co_return true;
    }
    // Cancellation is not a cleanup failure: no retry time is set, and a reason that was already
    // pending stays pending.
    if (outcome == ReleaseOutcome::cancelled || currentTaskIsCancelled()) {
        co_return false;
    }
    self->pendingReleaseReason_ = reason;
    self->cleanupRetryNotBefore_ = self->access_.now() + kRetryDelay;
    // The flag is cleared only by a successful release, so a run of failures gets a single retry
    // from here. Termination does not wait for one at all.
    if (self->cleanupRetryWasAttempted_ || reason == ReleaseReason::termination) {
        co_return false;
    }
    const StepResult waited = co_await attempt(self->access_.waitForCleanupRetry(kRetryDelay));
    self = relock(weak);
    if (waited.error) {
        Loggers::dock.error("Could not wait for Dock reservation cleanup retry: %{public}@", *waited.error);
    }
    if (waited.cancelled || waited.error || currentTaskIsCancelled()) {
        co_return false;
    }
    // While screenshot work holds the Dock, the pending release waits for a later pass.
    if (self->isActive_ && (self->dock_->screenshotCaptureIsActive() || self->dock_->isPreparingScreenshotDock())) {
        co_return false;
    }
    self->cleanupRetryWasAttempted_ = true;
    co_return co_await releaseWithCleanupRetry(weak, reason);
}

// Gives the Dock back in a fixed order: hide it behind the mask, drop the reservation, restore
// screenshot timing, restore the original display, and only then remove the mask. An early return
// as failed or cancelled leaves the mask up, so a later call can go through the steps again.
Task<ZelmarVekDockReservationCoordinator::ReleaseOutcome>
ZelmarVekDockReservationCoordinator::release(Weak weak, ReleaseReason reason) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    if (self->screenshotTimingTask_) {
        const TaskHandle<void> timing = *self->screenshotTimingTask_;
        (void)co_await attempt(waitFor(timing));
        self = relock(weak);
    }
    if (currentTaskIsCancelled()) {
        co_return ReleaseOutcome::cancelled;
    }
    // Taken now so that later diagnostics name the same palette even if the request changes during
    // a wait.
    const std::optional<PaletteInstanceID> instance =
        self->request_ ? std::optional(self->request_->instanceID) : self->candidateChoice_.selected();
    self->resetGeometryRecovery();
    self->sizing_->reset();
    // Nothing is held, so no mask or reservation has to be undone. Only a Dock still concealed by
    // a screenshot restart is revealed, and a failure there is logged without changing the
    // outcome.
    if (!self->hasMask_ && !self->dock_->reservation() && !self->dock_->reservationIsConcealed() &&
        !self->originalPlacement_) {
        self->environment_->setActive(false);
        self->updateMonitoringAfterRelease();
        if (self->dock_->screenshotRestartIsConcealed()) {
            if (const auto restored = self->dock_->setReservationConcealed(false, true); !restored) {
                Loggers::dock.error("Restoring Dock after reservation demand ended failed: %{public}@",
                                    restored.error());
            }
        }
        co_return ReleaseOutcome::released;
    }
    // Turns an error into an outcome, with cancellation taking precedence over failure and leaving
    // no diagnostic. It captures self by reference and therefore uses the pointer renewed after
    // each wait.
    auto fail = [&](Error error) -> ReleaseOutcome {
        if (isCancellation(error) || currentTaskIsCancelled()) {
            return ReleaseOutcome::cancelled;
        }
        // A routing failure that is present keeps its own report.
        if (!self->inputRoutingFailure_) {
            self->setLastError(Diagnostic{instance, error.description});
        }
        Loggers::dock.error("Could not finish masked Dock hiding: %{public}@", error);
        return ReleaseOutcome::failed;
    };
    // The Dock must be fully hidden before the reservation goes, or its change would show. Without
    // a mask, or with nothing to undo behind it, this step is skipped.
    if (self->hasMask_ &&
        (self->dock_->reservation() || self->dock_->reservationIsConcealed() || self->originalPlacement_)) {
        if (const auto concealed = self->dock_->setReservationConcealed(true, false); !concealed) {
            co_return fail(concealed.error());
        }
        const StepResult hidden = co_await attempt(self->access_.waitForHidden());
        self = relock(weak);
        if (hidden.cancelled || currentTaskIsCancelled()) {
            co_return ReleaseOutcome::cancelled;
        }
        if (hidden.error) {
            co_return fail(*hidden.error);
        }
    }
    bool restoresTiming = false;
    // An unknown demand leaves screenshot protection alone. A known one ends it when screenshots
    // no longer need it, or on termination even if they do.
    if (const std::optional<bool> demand = self->sources_->screenshotDemand();
        demand && (reason == ReleaseReason::termination || !*demand)) {
        if (const auto unprotected = self->dock_->setScreenshotProtectionEnabled(false); unprotected) {
            restoresTiming = true;
        } else if (isCancellation(unprotected.error())) {
            co_return fail(unprotected.error());
        } else {
            Loggers::dock.error("Could not stage screenshot timing restoration during reservation release: "
                                "%{public}@. Continuing cleanup with recovery journaled.",
                                unprotected.error());
        }
    }
    if (const auto dropped = self->dock_->setReservation(std::nullopt, false); !dropped) {
        co_return fail(dropped.error());
    }
    if (restoresTiming) {
        // The shared pointer keeps the coordinator alive while its own member coroutine runs,
        // which the raw self would not.
        const std::shared_ptr<ZelmarVekDockReservationCoordinator> owner = weak.lock();
        const StepResult timing = co_await attempt(owner->prepareScreenshotTiming(false));
        self = relock(weak);
        if (timing.cancelled || (timing.error && isCancellation(*timing.error))) {
            co_return ReleaseOutcome::cancelled;
        }
        if (timing.error) {
            Loggers::dock.error("Could not complete screenshot timing restoration during reservation release: "
                                "%{public}@. Continuing cleanup with recovery journaled.",
                                *timing.error);
        }
        if (currentTaskIsCancelled()) {
            co_return ReleaseOutcome::cancelled;
        }
    }
    // Recovery expects another attempt, so it keeps originalPlacement_ and does not move the Dock
    // back. Termination allows the move one second, a final release three.
    if (reason != ReleaseReason::recovery) {
        const StepResult restored = co_await attempt(
            restoreOriginalDisplay(weak, reason == ReleaseReason::termination ? Duration(kTerminationRestoreTimeout)
                                                                              : Duration(kFinalRestoreTimeout)));
        self = relock(weak);
        if (restored.cancelled || restored.error) {
            co_return ReleaseOutcome::cancelled;
        }
    }
    self->withdrawMask();
    self->environment_->setActive(false);
    self->updateMonitoringAfterRelease();
    // By now the reservation and mask are gone, so a failure here is recorded but still counts as
    // released.
    if (const auto hiding = self->dock_->setReservationConcealed(false, true); !hiding) {
        self->setLastError(Diagnostic{instance, hiding.error().description});
        Loggers::dock.error("Dock mask released, but restoring the saved hiding policy failed: %{public}@",
                            hiding.error());
    }
    co_return ReleaseOutcome::released;
}

void ZelmarVekDockReservationCoordinator::withdrawMask() {
    // Cleared first, so that a commit callback arriving late no longer matches and cannot put the
    // old frames back.
    maskUpdateID_.reset();
    access_.hide();
    inputRoutingFailure_.reset();
    environment_->setMaskFrames({});
    hasMask_ = false;
    maskCoverageIsCommitted_ = false;
    maskPlacement_.reset();
}

void ZelmarVekDockReservationCoordinator::updateMonitoringAfterRelease() {
    // Monitoring goes on after a release only while the coordinator is active and a failure is
    // left that may be retried.
    monitor_->setMonitoring(isActive_ && retryGates_.holdsRetryableFailure());
}

// Moves the Dock back to the display it was on before. The stored placement is forgotten on every
// normal return, even after a failed move, so that is not tried again; only cancellation throws
// and keeps it for a later release.
Task<void> ZelmarVekDockReservationCoordinator::restoreOriginalDisplay(Weak weak, Duration timeout) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    if (!self->originalPlacement_) {
        co_return;
    }
    checkCancellation();
    const std::optional<platform::DisplayID> original = self->originalPlacement_->displayID;
    if (!original) {
        self->originalPlacement_.reset();
        co_return;
    }
    const std::vector<DisplaySnapshot> attached = self->sources_->snapshots();
    if (std::none_of(attached.begin(), attached.end(),
                     [&](const DisplaySnapshot& s) { return s.directDisplayID == *original; })) {
        Loggers::dock.notice("Original Dock display %{public}u is detached. Leaving display placement to macOS.",
                             *original);
        self->originalPlacement_.reset();
        co_return;
    }
    // The display that holds the Dock geometry stands in when the native ID is unknown. If both
    // are unknown, the comparison below fails and the move is attempted anyway.
    std::optional<platform::DisplayID> current = self->access_.nativeDisplayID();
    if (!current) {
        if (const auto place = self->access_.geometry()) {
            current = place->first.directDisplayID;
        }
    }
    if (current == original) {
        self->originalPlacement_.reset();
        co_return;
    }
    const StepResult moved = co_await attempt(self->access_.moveDock(*original, timeout));
    self = relock(weak);
    if (moved.cancelled) {
        throw CancellationError();
    }
    if (moved.error) {
        Loggers::dock.error("Could not restore the original Dock display %{public}u: %{public}@", *original,
                            *moved.error);
        self->originalPlacement_.reset();
        co_return;
    }
    checkCancellation();
    self->originalPlacement_.reset();
}

// Stores the latest failure every time, but starts a wait only if none has been started and the
// last one has not expired, so repeated failures do not prolong it.
void ZelmarVekDockReservationCoordinator::scheduleGeometryRecovery(ReservationFailure failure) {
    geometryRecoveryFailure_ = failure;
    if (geometryRecoveryTask_ || geometryRecoveryExpired_) {
        return;
    }
    geometryRecoveryTask_ =
        spawn(mainExecutor_, geometryRecovery(weak_from_this(), generation_, access_.waitForGeometryRecovery()));
}

Task<void>
ZelmarVekDockReservationCoordinator::geometryRecovery(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak,
                                                      long long generation, Task<void> wait) {
    co_await std::move(wait);
    checkCancellation();
    const auto self = weak.lock();
    // A wait begun in an earlier generation, or one that ends after deactivation, must not touch
    // the current state.
    if (self && self->isActive_ && self->generation_ == generation) {
        self->geometryRecoveryExpired_ = true;
        self->setNeedsUpdate(true, true);
    }
}

// A cooldown already running is kept with its own deadline, even if the new one differs.
void ZelmarVekDockReservationCoordinator::scheduleCleanupCooldown(ContinuousInstant until) {
    if (cleanupCooldownTask_) {
        return;
    }
    cleanupCooldownTask_ =
        spawn(mainExecutor_, cleanupCooldown(weak_from_this(), generation_, access_.waitForCleanupCooldown(until)));
}

Task<void> ZelmarVekDockReservationCoordinator::cleanupCooldown(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak,
                                                                long long generation, Task<void> wait) {
    co_await std::move(wait);
    checkCancellation();
    // Unlike geometry recovery, this does not require isActive_, so pending cleanup can still go
    // on after deactivation.
    if (const auto self = weak.lock(); self && self->generation_ == generation) {
        // Cleared before the update is requested, so that the pass it leads to can schedule a new
        // cooldown.
        self->cleanupCooldownTask_.reset();
        self->setNeedsUpdate(false, true);
    }
}

} // namespace zelmar
