// Palette size editing: resizing the Dock at every step of a resize would be slow and visible, so
// while the reserving palette is resized live, or edited with its size still changing, the pass
// sizes the Dock for the palette's recorded size; the new size goes through once live resizing
// stopped and the size stayed unchanged for 3 s.

#include "dock/reservation/dock_reservation_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr auto kEditingSettleTime = std::chrono::seconds(3);

// Order does not matter, but the counts must agree, so a display that was added or removed is
// noticed. Only ID, frame and scale are compared; other changes to a snapshot do not end the
// deferral.
bool sameDisplays(const std::vector<DisplaySnapshot>& attached, const std::vector<DisplaySnapshot>& recorded) {
    return attached.size() == recorded.size() &&
           std::all_of(attached.begin(), attached.end(), [&](const DisplaySnapshot& display) {
               return std::any_of(recorded.begin(), recorded.end(), [&](const DisplaySnapshot& other) {
                   return other.directDisplayID == display.directDisplayID && other.frame == display.frame &&
                          other.scale == display.scale;
               });
           });
}

// Keeps the order of the candidates, which counts because the caller compares the resulting lists
// element by element.
std::vector<ReservationCandidate> ofPalette(const std::vector<ReservationCandidate>& candidates,
                                            const Uuid& paletteID) {
    std::vector<ReservationCandidate> result;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(result),
                 [&](const ReservationCandidate& candidate) { return candidate.instanceID.paletteID == paletteID; });
    return result;
}

} // namespace

// Returns the candidates the pass should use and whether their sizes are held back. With a
// recorded icon size of 48 and a live one of 60, the pass gets 48 and true; once nothing holds the
// size back it gets 60 and false.
std::pair<std::vector<ReservationCandidate>, bool>
ZelmarVekDockReservationCoordinator::deferredSizingCandidates(const std::vector<ReservationCandidate>& candidates,
                                                              const std::vector<DisplaySnapshot>& displays) {
    auto undeferred = [&] {
        resetEditingSizing();
        return std::pair(candidates, false);
    };
    // Deferral needs a standing reservation and a recorded sizing to fall back on, taken with the
    // same displays. Without them the current sizes are used and any settling wait is ended.
    if (!request_ || !sizingContextForDeferral_ || !hasMask_ || !dock_->reservation() ||
        !sameDisplays(displays, sizingContextForDeferral_->displays)) {
        return undeferred();
    }
    const PaletteInstanceID& instance = request_->instanceID;
    const bool live = sources_->liveSizingInstanceIDs().contains(instance);
    const bool editing = sources_->editingInstanceIDs().contains(instance);
    if (!live && !editing) {
        return undeferred();
    }
    const std::vector<ReservationCandidate> current = ofPalette(candidates, instance.paletteID);
    const std::vector<ReservationCandidate> recorded =
        ofPalette(sizingContextForDeferral_->candidates, instance.paletteID);
    // The current candidates with their recorded sizes put back. If this equals the record, size
    // is all that changed.
    std::vector<ReservationCandidate> frozen = current;
    for (ReservationCandidate& candidate : frozen) {
        const auto earlier = std::find_if(recorded.begin(), recorded.end(), [&](const ReservationCandidate& other) {
            return other.instanceID == candidate.instanceID;
        });
        // An instance missing from the record keeps its own values, so the comparison below fails
        // and the deferral ends.
        if (earlier != recorded.end()) {
            candidate.iconSize = earlier->iconSize;
            candidate.backgroundFrame = earlier->backgroundFrame;
        }
    }
    // Anything but the size changed: the palette is followed at once.
    if (current.empty() || frozen != recorded) {
        return undeferred();
    }
    const std::vector<SizingDemand> demand = sizingDemands(current, displays);
    // The first pass of an edit has no earlier demand, so it compares with the recorded sizes;
    // later passes compare with the pass before.
    const std::vector<SizingDemand> previous = latestEditingSizingDemand_
                                                   ? *latestEditingSizingDemand_
                                                   : sizingDemands(recorded, sizingContextForDeferral_->displays);
    // The wait starts over when the demand changed since the last pass, or when live resizing has
    // just stopped during editing. An unchanged pass leaves the running wait alone.
    if (editing && (demand != previous || (wasLiveSizing_ && !live))) {
        scheduleEditingSizeSettle();
    }
    latestEditingSizingDemand_ = demand;
    wasLiveSizing_ = live;
    // The wait is over and no live resize is under way, so the new sizes go through. The latest
    // demand is kept: after a reset, the next pass would compare with the recorded sizes and could
    // start another wait.
    if (!live && !editingSizeSettleTask_) {
        return std::pair(candidates, false);
    }
    std::vector<ReservationCandidate> result = candidates;
    for (ReservationCandidate& candidate : result) {
        const auto recordedSize = std::find_if(frozen.begin(), frozen.end(), [&](const ReservationCandidate& other) {
            return other.instanceID == candidate.instanceID;
        });
        // Only instances of the reserving palette are replaced; candidates of other palettes keep
        // their current sizes.
        if (recordedSize != frozen.end()) {
            candidate = *recordedSize;
        }
    }
    return std::pair(std::move(result), true);
}

// An unchanged pass while sizing is deferred and the reservation stands as it is has nothing to do.
bool ZelmarVekDockReservationCoordinator::passesDeferral(bool deferred, bool requiresNativeRefresh,
                                                         const SizingContext& context) const {
    return deferred && !requiresNativeRefresh && sizingContextForDeferral_ == context && hasMask_ &&
           dock_->reservation() && !dock_->reservationIsConcealed() && !dock_->screenshotRestartIsConcealed() &&
           !dock_->reservationFailure() && !dock_->pendingReservationOrientation() &&
           !isPreparingInitialPresentation_ && !geometryRecoveryTask_ && !geometryRecoveryExpired_ && !lastError_;
}

// Replaces any wait under way, so the time counts from the last change: with changes at 0 s and 2
// s, the sizes go through at about 5 s.
void ZelmarVekDockReservationCoordinator::scheduleEditingSizeSettle() {
    if (editingSizeSettleTask_) {
        editingSizeSettleTask_->cancel();
    }
    // The number tells this wait from earlier ones, in case one had already finished waiting when
    // it was cancelled.
    const long long revision = ++editingSizeSettleRevision_;
    editingSizeSettleTask_ =
        spawn(mainExecutor_,
              editingSizeSettle(weak_from_this(), revision, access_.waitForEditingSizeToSettle(kEditingSettleTime)));
}

Task<void>
ZelmarVekDockReservationCoordinator::editingSizeSettle(std::weak_ptr<ZelmarVekDockReservationCoordinator> weak,
                                                       long long revision, Task<void> wait) {
    // The coordinator is locked only after the wait, so an edit in progress does not keep it
    // alive.
    const StepResult waited = co_await attempt(std::move(wait));
    if (waited.cancelled || currentTaskIsCancelled()) {
        co_return;
    }
    if (waited.error) {
        if (isCancellation(*waited.error)) {
            co_return;
        }
        // An error other than cancellation is logged and then treated as the end of the wait;
        // otherwise the task would stay set and the sizes would remain held back.
        Loggers::dock.error("Could not wait for palette size editing to settle: %{public}@", *waited.error);
    }
    const auto self = weak.lock();
    if (self && self->isActive_ && self->editingSizeSettleRevision_ == revision) {
        // Cleared before the update is requested, because `deferredSizingCandidates` holds the
        // sizes back as long as this task is set.
        self->editingSizeSettleTask_.reset();
        self->setNeedsUpdate(true, true);
    }
}

// Raising the revision makes a wait that is already past its cancellation check find itself
// outdated.
void ZelmarVekDockReservationCoordinator::resetEditingSizing() {
    ++editingSizeSettleRevision_;
    if (editingSizeSettleTask_) {
        editingSizeSettleTask_->cancel();
    }
    editingSizeSettleTask_.reset();
    latestEditingSizingDemand_.reset();
    wasLiveSizing_ = false;
}

} // namespace zelmar
