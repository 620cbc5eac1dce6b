// The reservation pass: gates, the reserving palette, the Dock's display, its edge and size.

#include "dock/reservation/dock_reservation_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/exception_error.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zelmar {

namespace {

constexpr auto kDisplayMoveTimeout = std::chrono::seconds(3);
// Compared with the requested depth minus the observed one; a shortfall of exactly 10 is not
// logged.
constexpr double kDepthWarningThreshold = 10;
const std::string kUnmatchableDepth =
    "The macOS Dock cannot match this palette's depth on the current display. Try a different palette size.";

} // namespace

// Gives a plain pointer for use up to the next suspension. It does not keep the coordinator alive,
// so coroutines here call this again after awaiting and before touching members. A coordinator
// that is gone ends the pass as a cancellation.
ZelmarVekDockReservationCoordinator* ZelmarVekDockReservationCoordinator::relock(const Weak& weak) {
    const auto self = weak.lock();
    if (!self) {
        throw CancellationError();
    }
    return self.get();
}

// Turns a step's exception into a value. Callers need this because C++ forbids `co_await` inside a
// catch handler, and they often have to await a failure record or a clean-up next.
Task<ZelmarVekDockReservationCoordinator::StepResult> ZelmarVekDockReservationCoordinator::attempt(Task<void> step) {
    StepResult result;
    try {
        co_await std::move(step);
    } catch (const CancellationError&) {
        result.cancelled = true;
    } catch (...) {
        // Steps run commands of other subsystems, which may throw their own types.
        result.thrown = std::current_exception();
        // Both forms are kept: the exception for callers that throw it again, the `Error` for
        // messages and records.
        result.error = errorOfException(result.thrown);
    }
    co_return result;
}

// Returns true when the caller must stop. Without a failure that depends on whether the task was
// cancelled; a cancellation stops it silently; any other failure is first recorded as not
// permanent.
Task<bool> ZelmarVekDockReservationCoordinator::endsOnFailure(Weak weak, std::optional<Error> failure,
                                                              ReservationCandidate candidate) {
    if (!failure) {
        co_return currentTaskIsCancelled();
    }
    if (!isCancellation(*failure)) {
        co_await recordReservationFailure(weak, failure->description, std::move(candidate), false);
    }
    co_return true;
}

// Runs one pass: the gates, then the choice of candidate, then either a reservation on the Dock's
// display or a move to another one. It does not loop. Steps that change the Dock ask for another
// update and return, so the next pass works from fresh readings.
Task<void> ZelmarVekDockReservationCoordinator::reconcile(Weak weak, bool requiresNativeRefresh,
                                                          bool cleanupRecoveryEvent) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    if (!self->isActive_) {
        co_return;
    }
    // The Dock belongs to screenshot protection for now; the flag's fall brings a pass back.
    if (self->dock_->screenshotCaptureIsActive() || self->dock_->isPreparingScreenshotDock()) {
        co_return;
    }
    // Must come before the next check, which also catches broken input routing. With a live
    // request and no release pending, the failure is recorded against that request instead of
    // starting a release.
    if (!self->pendingReleaseReason_ && self->inputRoutingFailure_ && self->request_) {
        co_await recordReservationFailure(weak, ZelmarVekDockMaskInputRouter::description(*self->inputRoutingFailure_),
                                          *self->request_, false);
        co_return;
    }
    if (self->pendingReleaseReason_ || self->inputRoutingFailure_) {
        co_await handlePendingRelease(weak, cleanupRecoveryEvent);
        co_return;
    }
    // Returns without finishing the initial preparation, so it stays open for a later pass.
    if (self->isPreparingInitialPresentation_ &&
        (!self->sources_->initialLayoutIsReady() || self->dock_->isMinimizationTransitioning())) {
        co_return;
    }
    PassState pass;
    pass.displays = self->sources_->snapshots();
    for (const DisplaySnapshot& display : pass.displays) {
        pass.attached.insert(display.directDisplayID);
    }
    self->sizing_->forgetDetached(pass.attached);
    bool deferred = false;
    std::tie(pass.candidates, deferred) = self->deferredSizingCandidates(self->sources_->candidates(), pass.displays);
    // The mask displays stay unset without a request, which keeps that case apart from a request
    // whose palette has none.
    SizingContext sizing{pass.candidates, pass.displays, std::nullopt};
    if (self->request_) {
        const std::vector<platform::DisplayID> ids =
            self->sources_->maskDisplayIDs(self->request_->instanceID.paletteID);
        sizing.maskDisplayIDs = std::set<platform::DisplayID>(ids.begin(), ids.end());
    }
    if (self->passesDeferral(deferred, requiresNativeRefresh, sizing)) {
        co_return;
    }
    // Stored only once the deferral check lets the pass through; a deferred pass leaves the
    // earlier context in place.
    self->sizingContextForDeferral_ = std::move(sizing);
    pass.place = self->access_.geometry();
    // The Dock's display comes from its geometry, else from the native display ID, else, while a
    // reservation is held, from where the mask was last placed.
    pass.dockDisplayID =
        pass.place ? std::optional(pass.place->first.directDisplayID) : self->access_.nativeDisplayID();
    if (!pass.dockDisplayID && self->dock_->reservation() && self->maskPlacement_) {
        pass.dockDisplayID = self->maskPlacement_->display.directDisplayID;
    }
    if (!self->chooseCandidate(pass)) {
        self->sizing_->reset();
        co_await releaseForNoCandidate(weak);
        co_return;
    }
    const ReservationCandidate& candidate = pass.candidate;
    // Switching to another palette instance drops the editing state of the old one. The new
    // selection then breaks ties in later choices.
    if (self->candidateChoice_.selected() != candidate.instanceID) {
        self->resetEditingSizing();
        self->candidateChoice_.select(candidate.instanceID);
    }

    // Describes the situation a move would happen in. When the gates see it as a new one, the
    // error of the old situation no longer applies and is cleared.
    DisplayMoveContext context;
    context.instanceID = candidate.instanceID;
    context.destination = candidate.displayID;
    // An unknown Dock display falls back to the previous move source, so one unreadable pass does
    // not look like a new situation.
    context.source = pass.dockDisplayID ? pass.dockDisplayID : self->retryGates_.moveSource();
    context.edge = candidate.edge;
    // Sorted by ID, so that a different listing order of the same displays does not change the
    // context.
    for (const DisplaySnapshot& display : sortedByDisplayID(pass.displays)) {
        context.screens.push_back(DisplayMoveScreen{display.directDisplayID, display.frame, display.scale});
    }
    context.eligibleDisplays = pass.eligible;
    context.dwellRevision = self->displaySelection_->requestRevision();
    if (self->retryGates_.enterMoveContext(context)) {
        self->setLastError(std::nullopt);
    }
    // Ends the whole pass, even when the Dock is already on the candidate's display. The initial
    // preparation is finished so that nothing keeps waiting for it.
    if (self->retryGates_.displayMovesArePaused()) {
        self->finishInitialPreparation();
        co_return;
    }
    switch (self->retryGates_.admit(candidate, self->access_.now)) {
    case ReservationRetryGates::Verdict::closed:
        self->finishInitialPreparation();
        co_return;
    // A retry after a closed gate starts a new size search and drops the old error, while an open
    // gate leaves both as they are.
    case ReservationRetryGates::Verdict::reopened:
        self->sizing_->reset();
        self->setLastError(std::nullopt);
        break;
    case ReservationRetryGates::Verdict::open:
        break;
    }
    // Compares whole candidates, not just instances, so a changed candidate of the same palette
    // also restarts the geometry recovery and the size search.
    if (self->request_ != candidate) {
        self->resetGeometryRecovery();
        self->request_ = candidate;
        self->sizing_->reset();
        self->setLastError(std::nullopt);
    }
    // The macOS Dock can sit only at the left, bottom or right edge, so retrying cannot help and
    // the failure is recorded as permanent.
    if (candidate.edge == PaletteEdge::top) {
        co_await recordReservationFailure(weak, "macOS cannot reserve space at the top edge of the display.", candidate,
                                          true);
        co_return;
    }
    if (self->dock_->reservation() && self->dock_->reservationFailure()) {
        co_await recordReservationFailure(weak, self->dock_->reservationFailure()->description, candidate, false);
        co_return;
    }
    // Noted before this pass moves or resizes the Dock, and not overwritten while set. An unknown
    // display is stored as empty.
    if (!self->originalPlacement_) {
        self->originalPlacement_ = OriginalPlacement{pass.dockDisplayID};
        if (!pass.dockDisplayID) {
            Loggers::dock.error("Could not identify the original Dock display before acquiring a reservation");
        }
    }
    // An unknown Dock display differs from every candidate's, so it takes the move path.
    if (pass.dockDisplayID == candidate.displayID) {
        co_await reserveOnCandidateEdge(weak, std::move(pass));
    } else {
        co_await moveDockToCandidate(weak, std::move(pass));
    }
}

// Returns whether a release was carried out; false also covers one that was put off.
Task<bool> ZelmarVekDockReservationCoordinator::handlePendingRelease(Weak weak, bool cleanupRecoveryEvent) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    // A release left pending waits for a recovery event and its cooldown; broken input routing
    // with no request left releases at once.
    if (self->pendingReleaseReason_) {
        if (!cleanupRecoveryEvent) {
            co_return false;
        }
        // An event during the cooldown is not lost: the wait is scheduled again for the same
        // moment.
        if (self->cleanupRetryNotBefore_ && self->access_.now() < *self->cleanupRetryNotBefore_) {
            self->scheduleCleanupCooldown(*self->cleanupRetryNotBefore_);
            co_return false;
        }
    }
    const ReleaseReason reason = self->releaseReasonForPass();
    const bool released = co_await releaseWithCleanupRetry(weak, reason);
    self = relock(weak);
    // After a successful release another update lets a remaining palette take the reservation up.
    if (released) {
        self->setNeedsUpdate(false, true);
    }
    self->finishInitialPreparation();
    co_return released;
}

// A pending final or termination release stays so. Otherwise it is a recovery, unless input routing
// broke with no request live and no palette could take the reservation up again.
ReleaseReason ZelmarVekDockReservationCoordinator::releaseReasonForPass() const {
    if (pendingReleaseReason_ && *pendingReleaseReason_ != ReleaseReason::recovery) {
        return *pendingReleaseReason_;
    }
    if (!inputRoutingFailure_ || request_) {
        return ReleaseReason::recovery;
    }
    // Read afresh, because this can run before a pass has collected its own snapshots.
    const std::vector<DisplaySnapshot> displays = sources_->snapshots();
    if (!candidateChoice_.canReserve(sources_->candidates(), displays,
                                     maskPlacement_ ? std::optional(maskPlacement_->display.directDisplayID)
                                                    : std::nullopt)) {
        return ReleaseReason::final;
    }
    return ReleaseReason::recovery;
}

// Fills the pass with the winner, its display and its frame, and returns false without touching
// those three when any of them is missing. The offer has to come first: it updates the dwell
// selection, which may hold a requested display, and that display then steers the final choice.
bool ZelmarVekDockReservationCoordinator::chooseCandidate(PassState& pass) {
    const Point pointer = access_.pointer();
    const ReservationCandidateChoice::Offer offer =
        candidateChoice_.offer(pass.candidates, pass.displays, pass.attached, pointer, pass.dockDisplayID);
    pass.eligible = offer.eligible;
    displaySelection_->update(offer.paletteID, pass.eligible, pass.displays, pointer);
    // A request that the Dock already satisfies is done.
    displaySelection_->clearRequest(pass.dockDisplayID);
    pointerTrackingChanged_.emit(displaySelection_->hasChoice());
    const std::optional<platform::DisplayID> requested = displaySelection_->requestedDisplayID();
    // With the Dock on display 1 and a request for display 2, display 2 is preferred. Once the
    // Dock is on 2 the request is cleared, and the Dock's own display keeps the preference there.
    const std::optional<ReservationCandidate> winner =
        candidateChoice_.winner(pass.candidates, pass.attached, offer, requested ? requested : pass.dockDisplayID);
    // When the winner is the live request, monitoring follows the mask; a change of winner turns
    // it on. No request and no winner also compare equal.
    monitor_->setMonitoring(request_ == winner ? hasMask_ : true);
    if (!winner) {
        return false;
    }
    const auto display = std::find_if(pass.displays.begin(), pass.displays.end(),
                                      [&](const DisplaySnapshot& d) { return d.directDisplayID == winner->displayID; });
    if (display == pass.displays.end()) {
        return false;
    }
    // The display's top inset can leave a winner without a usable frame, and the pass then treats
    // it like no candidate at all.
    const std::optional<Rect> frame = ZelmarVekSpaceReservationPolicy::reservationFrame(*winner, topInset(*display));
    if (!frame) {
        return false;
    }
    pass.candidate = *winner;
    pass.display = *display;
    pass.reservationFrame = *frame;
    return true;
}

Task<void> ZelmarVekDockReservationCoordinator::releaseForNoCandidate(Weak weak) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    const bool released = co_await releaseWithCleanupRetry(weak, ReleaseReason::final);
    self = relock(weak);
    // The request and the retry gates are forgotten even if the release failed. The error is
    // cleared only on success, so a failed release stays visible.
    self->request_.reset();
    self->retryGates_.forgetFailure();
    self->retryGates_.forgetMoveContext();
    if (released) {
        self->setLastError(std::nullopt);
    }
    self->finishInitialPreparation();
}

bool ZelmarVekDockReservationCoordinator::isStillWinningCandidate(const ReservationCandidate& candidate) {
    // Reads the sources again, since palettes and displays may have changed while the pass was
    // suspended.
    const std::vector<DisplaySnapshot> displays = sources_->snapshots();
    return ReservationCandidateChoice::isStillWinning(candidate, sources_->candidates(), displays);
}

// Covers the Dock, then moves it to the candidate's display. It sets no reservation; the update
// requested at the end lets the next pass do so where the Dock then is.
Task<void> ZelmarVekDockReservationCoordinator::moveDockToCandidate(Weak weak, PassState pass) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    const ReservationCandidate& candidate = pass.candidate;
    // With a geometry reading the mask covers the Dock where it stands. Without one it goes on the
    // candidate's display, at the last mask's edge if there was one, else at the candidate's.
    const DisplaySnapshot display = pass.place ? pass.place->first : pass.display;
    const PaletteEdge edge = pass.place             ? paletteEdge(pass.place->second.position)
                             : self->maskPlacement_ ? self->maskPlacement_->edge
                                                    : candidate.edge;
    const std::optional<double> depth = pass.place ? dockDepth(pass.place->second, pass.place->first) : std::nullopt;
    // Captures `self` by reference, so it uses the pointer renewed by `relock`. A failed move is
    // counted before this runs: the fourth still shows the plain description, the fifth makes the
    // count 5 and shows the paused message.
    auto recordMoveFailure = [&](const Error& error) {
        const std::string text = self->retryGates_.displayMoveFailures() < 5
                                     ? error.description
                                     : displayMovePausedMessage(error.description);
        return recordReservationFailure(weak, text, candidate, false);
    };
    const StepResult masked = co_await attempt(showMask(weak, display, edge, depth.value_or(192)));
    self = relock(weak);
    if (masked.cancelled) {
        co_return;
    }
    // A mask that failed is recorded but does not count towards the failures that pause moves.
    if (masked.error) {
        co_await recordMoveFailure(*masked.error);
        co_return;
    }
    // A step can finish normally although the task was cancelled meanwhile, so the task's own flag
    // is checked as well.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    self->access_.submitMaskGeometry();
    // Showing the mask takes time. If the candidate lost in between, the Dock is left where it is
    // and the next pass decides anew.
    if (!self->isStillWinningCandidate(candidate)) {
        self->setNeedsUpdate(false, true);
        co_return;
    }
    const StepResult moved = co_await attempt(self->access_.moveDock(candidate.displayID, kDisplayMoveTimeout));
    self = relock(weak);
    if (moved.cancelled) {
        co_return;
    }
    if (moved.error) {
        self->retryGates_.countDisplayMoveFailure();
        co_await recordMoveFailure(*moved.error);
        co_return;
    }
    if (currentTaskIsCancelled()) {
        co_return;
    }
    self->retryGates_.clearDisplayMoveFailures();
    self->displaySelection_->clearRequest(candidate.displayID);
    self->setNeedsUpdate(false, true);
}

// Handles a Dock already on the right display. It settles a pending orientation first, then either
// reveals a concealed Dock, checks the depth of a matching reservation, or requests a new one.
// Unreadable or contradictory geometry starts a recovery period instead of failing at once.
Task<void> ZelmarVekDockReservationCoordinator::reserveOnCandidateEdge(Weak weak, PassState pass) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    const ReservationCandidate candidate = pass.candidate;
    const std::string orientation = orientationName(candidate.edge);
    // Depth is measured away from the edge: a 1440 by 80 frame at the bottom asks for 80, an 80 by
    // 900 frame at a side also for 80.
    const double requestedDepth =
        isHorizontal(candidate.edge) ? pass.reservationFrame.height() : pass.reservationFrame.width();
    // Unreadable geometry does not count as a mismatch.
    const bool mismatch = pass.place && paletteEdge(pass.place->second.position) != candidate.edge;
    bool confirmed = false;

    if (self->dock_->pendingReservationOrientation() == orientation) {
        // Started before the confirmation is asked for, so that a Dock that never confirms runs
        // into the recovery's expiry.
        self->scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
        const Expected<bool, Error> confirmation = self->dock_->confirmPendingReservationOrientation();
        if (!confirmation) {
            co_await endsOnFailure(weak, confirmation.error(), candidate);
            co_return;
        }
        if (*confirmation) {
            self->resetGeometryRecovery();
            self->orientationCorrectionAttempted_ = true;
            Loggers::dock.info("Confirmed deferred Dock orientation: %{public}s", orientation);
            // The geometry in `pass` was read before the confirmation and may still show the old
            // edge; this flag keeps it from being taken for a new mismatch below.
            confirmed = true;
        } else {
            // Only an expired recovery is a failure. Until then the mask is shown again exactly
            // where it was and the pass ends.
            if (self->geometryRecoveryExpired_) {
                co_await recordReservationFailure(
                    weak, "The macOS Dock did not confirm the live value for orientation.", candidate, false);
            } else if (self->maskPlacement_) {
                const StepResult masked = co_await attempt(showMask(
                    weak, self->maskPlacement_->display, self->maskPlacement_->edge, self->maskPlacement_->depth));
                co_await endsOnFailure(weak, masked.error, candidate);
            }
            co_return;
        }
    }

    self->environment_->setActive(true);
    self->monitor_->setMonitoring(true);
    if (self->geometryRecoveryExpired_) {
        co_await recordReservationFailure(
            weak, description(self->geometryRecoveryFailure_.value_or(ReservationFailure::geometryUnavailable)),
            candidate, false);
        co_return;
    }
    const std::optional<DockReservation> reservation = self->dock_->reservation();
    // The first mismatch falls through to a new request for the right edge. Later ones only wait
    // for the recovery, so the Dock is not sent the same correction on every pass.
    if (reservation && mismatch && !confirmed) {
        self->scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
        if (self->orientationCorrectionAttempted_) {
            co_return;
        }
        self->orientationCorrectionAttempted_ = true;
    } else if (reservation && reservation->orientation == orientation) {
        // The reservation is already right but the Dock is still hidden, so it only has to be
        // revealed behind a mask.
        if (self->dock_->reservationIsConcealed() || self->dock_->screenshotRestartIsConcealed()) {
            DisplaySnapshot display = pass.display;
            double depth = requestedDepth;
            if (self->maskPlacement_) {
                const auto attached = std::find_if(pass.displays.begin(), pass.displays.end(), [&](const auto& d) {
                    return d.directDisplayID == self->maskPlacement_->display.directDisplayID;
                });
                if (attached != pass.displays.end()) {
                    display = *attached;
                }
                // Keeps the larger depth, so a mask of 96 does not shrink to a requested 80 while
                // the Dock is being revealed. A depth from another edge is not comparable and is
                // ignored.
                if (self->maskPlacement_->edge == candidate.edge) {
                    depth = std::max(depth, self->maskPlacement_->depth);
                }
            }
            const StepResult revealed = co_await attempt(showMaskAndReveal(weak, display, candidate.edge, depth));
            if (co_await endsOnFailure(weak, revealed.cancelled ? std::optional(Error::cancelled()) : revealed.error,
                                       candidate)) {
                co_return;
            }
            self = relock(weak);
            // The depth can be judged only after the Dock has reappeared, so a correction is
            // started and the check is left to a later pass.
            self->sizing_->startCorrection(std::nullopt, std::nullopt);
            self->setNeedsUpdate(false, true);
            co_return;
        }
        if (!pass.place || !pass.place->second.frame) {
            self->scheduleGeometryRecovery(ReservationFailure::geometryUnavailable);
            co_return;
        }
        if (paletteEdge(pass.place->second.position) != candidate.edge) {
            self->scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
            co_return;
        }
        // A readable frame on the right edge ends the recovery, so later trouble gets a full
        // period of its own.
        self->resetGeometryRecovery();
        // The dereference relies on the frame check above; a place without a frame must not get
        // this far.
        const double observedDepth = *dockDepth(pass.place->second, pass.place->first);
        // The mask covers whichever is deeper: requested 80 with observed 72 gives 80, observed 90
        // gives 90.
        const StepResult masked = co_await attempt(
            showMask(weak, pass.place->first, candidate.edge, std::max(requestedDepth, observedDepth)));
        if (co_await endsOnFailure(weak, masked.cancelled ? std::optional(Error::cancelled()) : masked.error,
                                   candidate)) {
            co_return;
        }
        self = relock(weak);
        self->access_.submitMaskGeometry();
        co_await verifyDepth(weak, std::move(pass), orientation, requestedDepth, observedDepth);
        co_return;
    }
    // Reached with no reservation, with one for another edge, or for the first correction of a
    // mismatch.
    co_await requestReservation(weak, std::move(pass), mismatch, requestedDepth);
}

// Changes the Dock's edge and size out of sight: cover it, conceal it, wait until it is gone, set
// the reservation, then reveal it behind the mask. Setting the reservation before the wait ends
// would show the Dock jumping. Each step may suspend, so `self` is renewed and failures are
// checked in between.
Task<void> ZelmarVekDockReservationCoordinator::requestReservation(Weak weak, PassState pass, bool mismatch,
                                                                   double requestedDepth) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    const ReservationCandidate candidate = pass.candidate;
    const std::string orientation = orientationName(candidate.edge);
    self->sizing_->reset();
    const std::optional<double> tileSize = self->dock_->currentTileSize();
    // The first size is worked out from the current tile size, so a missing, infinite, zero or
    // negative one stops the request here.
    if (!tileSize || !std::isfinite(*tileSize) || *tileSize <= 0) {
        co_await recordReservationFailure(weak, "Could not read the macOS Dock's current tile size.", candidate, false);
        co_return;
    }
    // A palette shallower than the smallest tile cannot be matched at any size, so this failure is
    // permanent.
    if (requestedDepth < kMinimumDockTileSize) {
        co_await recordReservationFailure(weak, kUnmatchableDepth, candidate, true);
        co_return;
    }
    const DisplaySnapshot working = pass.place ? pass.place->first : pass.display;
    const std::optional<double> startDepth =
        pass.place ? dockDepth(pass.place->second, pass.place->first) : std::nullopt;
    const ReservationSizing::FirstRequest sizing =
        self->sizing_->firstRequest(candidate, working, *tileSize, requestedDepth, startDepth, mismatch);
    const double maskDepth = sizing.maskDepth;

    // A cancelled step is passed on as a cancellation error, which ends the request without
    // leaving a failure record.
    auto failed = [&](const StepResult& step) {
        return endsOnFailure(weak, step.cancelled ? std::optional(Error::cancelled()) : step.error, candidate);
    };
    auto failedCall = [&](const Expected<void, Error>& result) {
        return endsOnFailure(weak, result ? std::nullopt : std::optional(result.error()), candidate);
    };
    // Covers the old edge at the Dock's present depth, so that hiding it there goes unseen.
    if (mismatch && startDepth) {
        const StepResult covered =
            co_await attempt(showMask(weak, pass.place->first, paletteEdge(pass.place->second.position), *startDepth));
        if (co_await failed(covered)) {
            co_return;
        }
        self = relock(weak);
        self->access_.submitMaskGeometry();
    }
    // With a mask already up, the Dock is hidden before the mask leaves its old place; otherwise
    // it would be uncovered while still showing.
    if (self->hasMask_ && (self->dock_->reservation() || mismatch)) {
        if (co_await failedCall(self->dock_->setReservationConcealed(true, false))) {
            co_return;
        }
        self = relock(weak);
        if (co_await failed(co_await attempt(self->access_.waitForHidden()))) {
            co_return;
        }
        self = relock(weak);
    }
    if (co_await failed(co_await attempt(showMask(weak, working, candidate.edge, maskDepth)))) {
        co_return;
    }
    self = relock(weak);
    self->access_.submitMaskGeometry();
    // Last look at the candidate before the Dock's settings change, as the steps above may have
    // taken a while.
    if (!self->isActive_ || !self->isStillWinningCandidate(candidate)) {
        self->setNeedsUpdate(false, true);
        co_return;
    }
    // Asked for in any case, because the earlier concealment is skipped when there was no mask or
    // nothing to correct.
    if (co_await failedCall(self->dock_->setReservationConcealed(true, false))) {
        co_return;
    }
    self = relock(weak);
    if (co_await failed(co_await attempt(self->access_.waitForHidden()))) {
        co_return;
    }
    self = relock(weak);
    const DockReservation reservation{orientation, sizing.tileSize};
    if (co_await failedCall(self->dock_->setReservation(reservation, mismatch))) {
        co_return;
    }
    self = relock(weak);
    // The Dock has not taken up the new edge yet. It stays concealed behind the mask, and the next
    // pass picks this up through the pending orientation.
    if (self->dock_->pendingReservationOrientation()) {
        self->scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
        self->setNeedsUpdate(false, true);
        co_return;
    }
    if (co_await failed(co_await attempt(showMaskAndReveal(weak, working, candidate.edge, maskDepth)))) {
        co_return;
    }
    self = relock(weak);
    // Hands on the depth measured before the change, or nothing if there was no reading.
    self->sizing_->startCorrection(startDepth, std::nullopt);
    self->setNeedsUpdate(false, true);
}

// Hands the observed depth to the size search and carries out its answer: wait, give up, request
// another tile size, or accept. After a request the pass ends, and the effect is judged from a
// later observation.
Task<void> ZelmarVekDockReservationCoordinator::verifyDepth(Weak weak, PassState pass, std::string orientation,
                                                            double requestedDepth, double observedDepth) {
    ZelmarVekDockReservationCoordinator* self = relock(weak);
    const ReservationCandidate candidate = pass.candidate;
    if (currentTaskIsCancelled()) {
        co_return;
    }
    const double R = requestedDepth;
    const double O = observedDepth;
    const std::optional<double> tile = self->dock_->currentTileSize();
    // Only a finite tile size within the Dock's limits is usable, since the search takes its next
    // size from this one.
    if (!tile || !std::isfinite(*tile) || *tile < kMinimumDockTileSize || *tile > kMaximumDockTileSize) {
        co_await recordReservationFailure(weak, "Could not read the macOS Dock's size while aligning its reservation.",
                                          candidate, false);
        co_return;
    }
    const double T = *tile;
    const platform::DisplayID D = pass.display.directDisplayID;
    const double diff = R - O;
    const VerifiedSizing S{candidate.instanceID, pass.display, candidate.edge, R, O, T};
    const ReservationSizing::Check check = self->sizing_->check(D, S);
    // This sizing was accepted before, so nothing is requested or logged again.
    if (check.alreadyVerified) {
        self->finishInitialPreparation();
        co_return;
    }
    const DockTileSizeSearch::Step& step = check.step;
    using Kind = DockTileSizeSearch::Step::Kind;
    // A correction is still under way. The initial preparation stays open, because the depth is
    // not settled.
    if (step.kind == Kind::wait) {
        co_return;
    }
    if (step.kind == Kind::unmatchable) {
        co_await recordReservationFailure(weak, kUnmatchableDepth, candidate, step.permanent);
        co_return;
    }
    if (step.kind == Kind::request) {
        const Expected<void, Error> requested =
            self->sizing_->requestTileSize(orientation, step.tileSize, step.before, O);
        if (!requested) {
            co_await recordReservationFailure(weak, requested.error().description, candidate, false);
        }
        co_return;
    }
    // The difference is signed, so only a Dock that is too shallow is logged: requested 80 and
    // observed 66 gives 14 and a warning, observed 72 gives 8 and none, observed 90 gives -10 and
    // none.
    const bool warn = step.warn;
    if (warn && diff > kDepthWarningThreshold) {
        self->access_.logDepthWarning("Accepting available Dock reservation depth: palette=" + candidate.name +
                                      ", requested=" + shortestDecimal(R) + ", observed=" + shortestDecimal(O) +
                                      ", difference=" + shortestDecimal(diff) + ", display=" + std::to_string(D) +
                                      ", edge=" + orientation);
    }
    // Records the sizing for this display, so later passes with the same values can stop at the
    // check above.
    self->sizing_->accept(D, S);
    Loggers::dock.info("Dock reservation depth accepted: requested depth=%{public}f, observed depth=%{public}f, "
                       "display=%{public}u",
                       R, O, D);
    self->finishInitialPreparation();
}

} // namespace zelmar
