// The reservation pass: gates, the reserving palette, the Dock's display, its edge and size.

#include "dock/reservation/dock_reservation_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr auto kDisplayMoveTimeout = std::chrono::seconds(3);
constexpr double kDepthWarningThreshold = 10;
const std::string kUnmatchableDepth =
    "The macOS Dock cannot match this palette's depth on the current display. Try a different palette size.";

// A remembered failure holds for the same palette, edge, icon size, background size and display.
bool isSameFailedRequest(const ReservationCandidate& failed, const ReservationCandidate& candidate) {
    return failed.instanceID == candidate.instanceID && failed.edge == candidate.edge &&
           failed.iconSize == candidate.iconSize && failed.backgroundFrame.size == candidate.backgroundFrame.size &&
           failed.displayFrame == candidate.displayFrame;
}

std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

} // namespace

Task<ZelmarVekDockReservationCoordinator::StepResult> ZelmarVekDockReservationCoordinator::attempt(Task<void> step) {
    StepResult result;
    try {
        co_await std::move(step);
    } catch (const CancellationError&) {
        result.cancelled = true;
    } catch (const Error& error) {
        result.error = error;
    }
    co_return result;
}

Task<bool> ZelmarVekDockReservationCoordinator::endsOnFailure(std::optional<Error> failure,
                                                              ReservationCandidate candidate) {
    if (!failure) {
        co_return currentTaskIsCancelled();
    }
    if (!isCancellation(*failure)) {
        co_await recordReservationFailure(failure->description, std::move(candidate), false);
    }
    co_return true;
}

Task<void> ZelmarVekDockReservationCoordinator::reconcile(bool requiresNativeRefresh, bool cleanupRecoveryEvent) {
    const auto self = shared_from_this();
    (void)requiresNativeRefresh;
    if (!isActive_) {
        co_return;
    }
    if (pendingReleaseReason_) {
        co_await handlePendingRelease(cleanupRecoveryEvent);
        co_return;
    }
    if (isPreparingInitialPresentation_ && initialLayoutIsReady && !initialLayoutIsReady()) {
        co_return;
    }
    PassState pass;
    pass.displays = snapshots ? snapshots() : std::vector<DisplaySnapshot>();
    for (const DisplaySnapshot& display : pass.displays) {
        pass.attached.insert(display.directDisplayID);
    }
    std::erase_if(verifiedSizings_, [&](const auto& entry) { return !pass.attached.contains(entry.first); });
    pass.place = access_.geometry();
    pass.dockDisplayID = pass.place ? std::optional(pass.place->first.directDisplayID) : access_.nativeDisplayID();
    if (!pass.dockDisplayID && dock_->reservation() && maskPlacement_) {
        pass.dockDisplayID = maskPlacement_->display.directDisplayID;
    }
    if (!chooseCandidate(pass)) {
        resetSizingCorrections();
        co_await releaseForNoCandidate();
        co_return;
    }
    const ReservationCandidate& candidate = pass.candidate;
    if (selectedInstanceID_ != candidate.instanceID) {
        resetEditingSizing();
        selectedInstanceID_ = candidate.instanceID;
    }

    DisplayMoveContext context;
    context.instanceID = candidate.instanceID;
    context.destination = candidate.displayID;
    context.source = pass.dockDisplayID    ? pass.dockDisplayID
                     : displayMoveContext_ ? displayMoveContext_->source
                                           : std::nullopt;
    context.edge = candidate.edge;
    for (const DisplaySnapshot& display : sortedByDisplayID(pass.displays)) {
        context.screens.push_back(DisplayMoveScreen{display.directDisplayID, display.frame, display.scale});
    }
    context.eligibleDisplays = pass.eligible;
    context.dwellRevision = displaySelection_->requestRevision();
    if (displayMoveContext_ != context) {
        if (displayMoveFailures_ > 0) {
            failedRequest_.reset();
            retryNotBefore_.reset();
            setLastError(std::nullopt);
        }
        displayMoveFailures_ = 0;
        displayMoveContext_ = context;
    }
    if (displayMoveFailures_ > 4) {
        finishInitialPreparation();
        co_return;
    }
    if (failedRequest_ && isSameFailedRequest(*failedRequest_, candidate)) {
        if (failedRequestIsPermanent_ || (retryNotBefore_ && access_.now() < *retryNotBefore_)) {
            finishInitialPreparation();
            co_return;
        }
        failedRequest_.reset();
        resetSizingCorrections();
        setLastError(std::nullopt);
    }
    if (request_ != candidate) {
        resetGeometryRecovery();
        request_ = candidate;
        resetSizingCorrections();
        setLastError(std::nullopt);
    }
    if (candidate.edge == PaletteEdge::top) {
        co_await recordReservationFailure("macOS cannot reserve space at the top edge of the display.", candidate,
                                          true);
        co_return;
    }
    if (dock_->reservation() && dock_->reservationFailure()) {
        co_await recordReservationFailure(dock_->reservationFailure()->description, candidate, false);
        co_return;
    }
    if (!originalPlacement_) {
        originalPlacement_ = OriginalPlacement{pass.dockDisplayID};
        if (!pass.dockDisplayID) {
            Loggers::dock.error("Could not identify the original Dock display before acquiring a reservation");
        }
    }
    if (pass.dockDisplayID == candidate.displayID) {
        co_await reserveOnCandidateEdge(std::move(pass));
    } else {
        co_await moveDockToCandidate(std::move(pass));
    }
}

Task<bool> ZelmarVekDockReservationCoordinator::handlePendingRelease(bool cleanupRecoveryEvent) {
    if (!cleanupRecoveryEvent) {
        co_return false;
    }
    if (cleanupRetryNotBefore_ && access_.now() < *cleanupRetryNotBefore_) {
        scheduleCleanupCooldown(*cleanupRetryNotBefore_);
        co_return false;
    }
    const ReleaseReason reason =
        *pendingReleaseReason_ == ReleaseReason::recovery ? ReleaseReason::recovery : *pendingReleaseReason_;
    const bool released = co_await releaseWithCleanupRetry(reason);
    if (released) {
        setNeedsUpdate(false, true);
    }
    finishInitialPreparation();
    co_return released;
}

std::optional<platform::DisplayID>
ZelmarVekDockReservationCoordinator::displayContaining(Point point,
                                                       const std::vector<DisplaySnapshot>& displays) const {
    for (const DisplaySnapshot& display : displays) {
        if (display.frame.contains(point)) {
            return display.directDisplayID;
        }
    }
    return std::nullopt;
}

bool ZelmarVekDockReservationCoordinator::chooseCandidate(PassState& pass) {
    const std::vector<ReservationCandidate> list = candidates ? candidates() : std::vector<ReservationCandidate>();
    const Point pointer = access_.pointer();
    const std::optional<platform::DisplayID> pointerDisplay = displayContaining(pointer, pass.displays);
    const auto first = ZelmarVekSpaceReservationPolicy::resolve(list, pass.attached, pointerDisplay, pass.dockDisplayID,
                                                                selectedInstanceID_);
    if (first.candidate) {
        for (const ReservationCandidate& other : list) {
            if (other.instanceID.paletteID == first.candidate->instanceID.paletteID && other.reserveSpaceInMacOS &&
                other.visibility == PaletteVisibility::show && other.edge != PaletteEdge::top &&
                pass.attached.contains(other.displayID)) {
                pass.eligible.insert(other.displayID);
            }
        }
    }
    displaySelection_->update(first.candidate ? std::optional(first.candidate->instanceID.paletteID) : std::nullopt,
                              pass.eligible, pass.displays, pointer);
    if (setPointerTracking_) {
        setPointerTracking_(displaySelection_->hasChoice());
    }
    const std::optional<platform::DisplayID> requested = displaySelection_->requestedDisplayID();
    const auto winner = ZelmarVekSpaceReservationPolicy::resolve(
        list, pass.attached, pointerDisplay, requested ? requested : pass.dockDisplayID, selectedInstanceID_);
    monitor_->setMonitoring(request_ == winner.candidate ? hasMask_ : true);
    if (!winner.candidate) {
        return false;
    }
    const auto display = std::find_if(pass.displays.begin(), pass.displays.end(), [&](const DisplaySnapshot& d) {
        return d.directDisplayID == winner.candidate->displayID;
    });
    if (display == pass.displays.end()) {
        return false;
    }
    const std::optional<Rect> frame = winner.candidate->reservationFrame(topInset(*display));
    if (!frame) {
        return false;
    }
    pass.candidate = *winner.candidate;
    pass.display = *display;
    pass.reservationFrame = *frame;
    return true;
}

Task<void> ZelmarVekDockReservationCoordinator::releaseForNoCandidate() {
    const bool released = co_await releaseWithCleanupRetry(ReleaseReason::final);
    request_.reset();
    failedRequest_.reset();
    displayMoveContext_.reset();
    displayMoveFailures_ = 0;
    if (released) {
        setLastError(std::nullopt);
    }
    finishInitialPreparation();
}

bool ZelmarVekDockReservationCoordinator::isStillWinningCandidate(const ReservationCandidate& candidate) {
    std::set<platform::DisplayID> attached;
    for (const DisplaySnapshot& display : snapshots ? snapshots() : std::vector<DisplaySnapshot>()) {
        attached.insert(display.directDisplayID);
    }
    const auto resolution =
        ZelmarVekSpaceReservationPolicy::resolve(candidates ? candidates() : std::vector<ReservationCandidate>(),
                                                 attached, std::nullopt, candidate.displayID, candidate.instanceID);
    return resolution.candidate && resolution.candidate->instanceID == candidate.instanceID;
}

Task<void> ZelmarVekDockReservationCoordinator::moveDockToCandidate(PassState pass) {
    const ReservationCandidate& candidate = pass.candidate;
    const DisplaySnapshot display = pass.place ? pass.place->first : pass.display;
    const PaletteEdge edge = pass.place       ? paletteEdge(pass.place->second.position)
                             : maskPlacement_ ? maskPlacement_->edge
                                              : candidate.edge;
    const std::optional<double> depth = pass.place ? dockDepth(pass.place->second, pass.place->first) : std::nullopt;
    auto recordMoveFailure = [&](const Error& error) {
        const std::string text =
            displayMoveFailures_ < 5 ? error.description : displayMovePausedMessage(error.description);
        return recordReservationFailure(text, candidate, false);
    };
    const StepResult masked = co_await attempt(showMask(display, edge, depth.value_or(192)));
    if (masked.cancelled) {
        co_return;
    }
    if (masked.error) {
        co_await recordMoveFailure(*masked.error);
        co_return;
    }
    if (currentTaskIsCancelled()) {
        co_return;
    }
    access_.submitMaskGeometry();
    if (!isStillWinningCandidate(candidate)) {
        setNeedsUpdate(false, true);
        co_return;
    }
    const StepResult moved = co_await attempt(access_.moveDock(candidate.displayID, kDisplayMoveTimeout));
    if (moved.cancelled) {
        co_return;
    }
    if (moved.error) {
        ++displayMoveFailures_;
        co_await recordMoveFailure(*moved.error);
        co_return;
    }
    if (currentTaskIsCancelled()) {
        co_return;
    }
    displayMoveFailures_ = 0;
    displaySelection_->clearRequest(candidate.displayID);
    setNeedsUpdate(false, true);
}

Task<void> ZelmarVekDockReservationCoordinator::reserveOnCandidateEdge(PassState pass) {
    const ReservationCandidate candidate = pass.candidate;
    const std::string orientation = orientationName(candidate.edge);
    const double requestedDepth =
        isHorizontal(candidate.edge) ? pass.reservationFrame.height() : pass.reservationFrame.width();
    const bool mismatch = pass.place && paletteEdge(pass.place->second.position) != candidate.edge;
    bool confirmed = false;

    if (dock_->pendingReservationOrientation() == orientation) {
        scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
        const Expected<bool, Error> confirmation = dock_->confirmPendingReservationOrientation();
        if (!confirmation) {
            co_await endsOnFailure(confirmation.error(), candidate);
            co_return;
        }
        if (*confirmation) {
            resetGeometryRecovery();
            orientationCorrectionAttempted_ = true;
            Loggers::dock.info("Confirmed deferred Dock orientation: %{public}s", orientation);
            confirmed = true;
        } else {
            if (geometryRecoveryExpired_) {
                co_await recordReservationFailure("The macOS Dock did not confirm the live value for orientation.",
                                                  candidate, false);
            } else if (maskPlacement_) {
                const StepResult masked =
                    co_await attempt(showMask(maskPlacement_->display, maskPlacement_->edge, maskPlacement_->depth));
                co_await endsOnFailure(masked.error, candidate);
            }
            co_return;
        }
    }

    environment_->setActive(true);
    monitor_->setMonitoring(true);
    if (geometryRecoveryExpired_) {
        co_await recordReservationFailure(
            description(geometryRecoveryFailure_.value_or(ReservationFailure::geometryUnavailable)), candidate, false);
        co_return;
    }
    const std::optional<DockReservation> reservation = dock_->reservation();
    if (reservation && mismatch && !confirmed) {
        scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
        if (orientationCorrectionAttempted_) {
            co_return;
        }
        orientationCorrectionAttempted_ = true;
    } else if (reservation && reservation->orientation == orientation) {
        if (dock_->reservationIsConcealed() || dock_->screenshotRestartIsConcealed()) {
            DisplaySnapshot display = pass.display;
            double depth = requestedDepth;
            if (maskPlacement_) {
                const auto attached = std::find_if(pass.displays.begin(), pass.displays.end(), [&](const auto& d) {
                    return d.directDisplayID == maskPlacement_->display.directDisplayID;
                });
                if (attached != pass.displays.end()) {
                    display = *attached;
                }
                if (maskPlacement_->edge == candidate.edge) {
                    depth = std::max(depth, maskPlacement_->depth);
                }
            }
            const StepResult revealed = co_await attempt(showMaskAndReveal(display, candidate.edge, depth));
            if (co_await endsOnFailure(revealed.cancelled ? std::optional(Error::cancelled()) : revealed.error,
                                       candidate)) {
                co_return;
            }
            startSizeCorrection(std::nullopt, std::nullopt);
            setNeedsUpdate(false, true);
            co_return;
        }
        if (!pass.place || !pass.place->second.frame) {
            scheduleGeometryRecovery(ReservationFailure::geometryUnavailable);
            co_return;
        }
        if (paletteEdge(pass.place->second.position) != candidate.edge) {
            scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
            co_return;
        }
        resetGeometryRecovery();
        const double observedDepth = *dockDepth(pass.place->second, pass.place->first);
        const StepResult masked =
            co_await attempt(showMask(pass.place->first, candidate.edge, std::max(requestedDepth, observedDepth)));
        if (co_await endsOnFailure(masked.cancelled ? std::optional(Error::cancelled()) : masked.error, candidate)) {
            co_return;
        }
        access_.submitMaskGeometry();
        co_await verifyDepth(std::move(pass), orientation, requestedDepth, observedDepth);
        co_return;
    }
    co_await requestReservation(std::move(pass), mismatch, requestedDepth);
}

Task<void> ZelmarVekDockReservationCoordinator::requestReservation(PassState pass, bool mismatch,
                                                                   double requestedDepth) {
    const ReservationCandidate candidate = pass.candidate;
    const std::string orientation = orientationName(candidate.edge);
    resetSizingCorrections();
    const std::optional<double> tileSize = dock_->currentTileSize();
    if (!tileSize || !std::isfinite(*tileSize) || *tileSize <= 0) {
        co_await recordReservationFailure("Could not read the macOS Dock's current tile size.", candidate, false);
        co_return;
    }
    if (requestedDepth < kMinimumDockTileSize) {
        co_await recordReservationFailure(kUnmatchableDepth, candidate, true);
        co_return;
    }
    const DisplaySnapshot working = pass.place ? pass.place->first : pass.display;
    const std::optional<double> startDepth =
        pass.place ? dockDepth(pass.place->second, pass.place->first) : std::nullopt;
    double maskDepth = requestedDepth;
    double estimate = kMinimumDockTileSize;
    const auto verified = verifiedSizings_.find(candidate.displayID);
    if (startDepth && !mismatch) {
        estimate = std::clamp(roundedTileSize(*tileSize + requestedDepth - *startDepth), kMinimumDockTileSize,
                              kMaximumDockTileSize);
    } else if (verified != verifiedSizings_.end() &&
               verified->second.matches(candidate.instanceID, working, candidate.edge, requestedDepth)) {
        estimate = verified->second.tileSize;
        maskDepth = std::max(requestedDepth, verified->second.physicalDepth);
    }

    auto failed = [&](const StepResult& step) {
        return endsOnFailure(step.cancelled ? std::optional(Error::cancelled()) : step.error, candidate);
    };
    auto failedCall = [&](const Expected<void, Error>& result) {
        return endsOnFailure(result ? std::nullopt : std::optional(result.error()), candidate);
    };
    if (mismatch && startDepth) {
        const StepResult covered =
            co_await attempt(showMask(pass.place->first, paletteEdge(pass.place->second.position), *startDepth));
        if (co_await failed(covered)) {
            co_return;
        }
        access_.submitMaskGeometry();
    }
    if (hasMask_ && (dock_->reservation() || mismatch)) {
        if (co_await failedCall(dock_->setReservationConcealed(true, false))) {
            co_return;
        }
        if (co_await failed(co_await attempt(access_.waitForHidden()))) {
            co_return;
        }
    }
    if (co_await failed(co_await attempt(showMask(working, candidate.edge, maskDepth)))) {
        co_return;
    }
    access_.submitMaskGeometry();
    if (!isActive_ || !isStillWinningCandidate(candidate)) {
        setNeedsUpdate(false, true);
        co_return;
    }
    if (co_await failedCall(dock_->setReservationConcealed(true, false))) {
        co_return;
    }
    if (co_await failed(co_await attempt(access_.waitForHidden()))) {
        co_return;
    }
    const DockReservation reservation{orientation, estimate};
    if (co_await failedCall(dock_->setReservation(reservation, mismatch))) {
        co_return;
    }
    if (dock_->pendingReservationOrientation()) {
        scheduleGeometryRecovery(ReservationFailure::orientationMismatch);
        setNeedsUpdate(false, true);
        co_return;
    }
    if (co_await failed(co_await attempt(showMaskAndReveal(working, candidate.edge, maskDepth)))) {
        co_return;
    }
    startSizeCorrection(startDepth, std::nullopt);
    setNeedsUpdate(false, true);
}

Task<void> ZelmarVekDockReservationCoordinator::verifyDepth(PassState pass, std::string orientation,
                                                            double requestedDepth, double observedDepth) {
    const ReservationCandidate candidate = pass.candidate;
    if (currentTaskIsCancelled()) {
        co_return;
    }
    const double R = requestedDepth;
    const double O = observedDepth;
    const std::optional<double> tile = dock_->currentTileSize();
    if (!tile || !std::isfinite(*tile) || *tile < kMinimumDockTileSize || *tile > kMaximumDockTileSize) {
        co_await recordReservationFailure("Could not read the macOS Dock's size while aligning its reservation.",
                                          candidate, false);
        co_return;
    }
    const double T = *tile;
    const platform::DisplayID D = pass.display.directDisplayID;
    const double diff = R - O;
    const VerifiedSizing S{candidate.instanceID, pass.display, candidate.edge, R, O, T};
    auto matchesS = [&](const VerifiedSizing& other) {
        return other.matches(S.instanceID, S.display, S.edge, S.requestedDepth);
    };

    if (const auto verified = verifiedSizings_.find(D); verified != verifiedSizings_.end()) {
        if (matchesS(verified->second) && verified->second.physicalDepth == O && verified->second.tileSize == T) {
            resetSizingCorrections();
            finishInitialPreparation();
            co_return;
        }
        verifiedSizings_.erase(verified);
    }
    if (sizingContext_ && !matchesS(*sizingContext_)) {
        resetSizingCorrections();
    }
    sizingContext_ = S;
    if (completedGrowthAttempt_) {
        const GrowthAttempt growth = *std::exchange(completedGrowthAttempt_, std::nullopt);
        if (matchesS(growth.before) && growth.requestedTileSize == T &&
            O <= growth.before.physicalDepth + kDepthTolerance) {
            ++stalledGrowthAttempts_;
        } else {
            stalledGrowthAttempts_ = 0;
        }
    }

    bool accept = false;
    bool warn = false;
    if (restoringSizing_) {
        const VerifiedSizing& best = *restoringSizing_;
        const bool restored = best.tileSize == T && std::abs(O - best.physicalDepth) <= kDepthTolerance && R > O;
        if (!restored) {
            if (pendingSizeCorrection_) {
                co_return;
            }
            if (std::abs(diff) > kDepthTolerance) {
                Loggers::dock.error("Restored Dock sizing changed: expected depth=%{public}f, observed=%{public}f, "
                                    "expected tile size=%{public}f, tile size=%{public}f",
                                    best.physicalDepth, O, best.tileSize, T);
                co_await recordReservationFailure(kUnmatchableDepth, candidate, false);
                co_return;
            }
        }
    }
    if (std::abs(diff) <= kDepthTolerance) {
        accept = true;
    } else if (restoringSizing_) {
        accept = true;
        warn = true;
    } else {
        if (pendingSizeCorrection_) {
            if (pendingSizeCorrectionDepth_ && *pendingSizeCorrectionDepth_ == O) {
                co_return;
            }
            if (pendingSizeCorrectionDepth_ && O > *pendingSizeCorrectionDepth_ + kDepthTolerance) {
                stalledGrowthAttempts_ = 0;
            }
            resetSizeCorrection();
        }
        if (R > O) {
            if (bestUndersizedSizing_ && O > bestUndersizedSizing_->physicalDepth) {
                corrections_ = 0;
                stalledGrowthAttempts_ = 0;
            }
            if (!bestUndersizedSizing_ || O > bestUndersizedSizing_->physicalDepth) {
                bestUndersizedSizing_ = S;
            }
        }
        double next = 0;
        if (diff > 0) {
            const double step = std::floor(diff * 0.5);
            next = step >= 1 ? T + step : T + 1;
        } else {
            next = T + roundedTileSize(diff);
        }
        next = std::clamp(next, kMinimumDockTileSize, kMaximumDockTileSize);
        if (corrections_ > 7 || stalledGrowthAttempts_ > 1 || std::abs(next - T) <= kDepthTolerance) {
            if (!bestUndersizedSizing_) {
                co_await recordReservationFailure(kUnmatchableDepth, candidate, true);
                co_return;
            }
            if (std::abs(O - bestUndersizedSizing_->physicalDepth) <= kDepthTolerance) {
                accept = true;
                warn = true;
            } else {
                restoringSizing_ = bestUndersizedSizing_;
                const Expected<void, Error> requested =
                    requestTileSize(orientation, bestUndersizedSizing_->tileSize, std::nullopt, O);
                if (!requested) {
                    co_await recordReservationFailure(requested.error().description, candidate, false);
                }
                co_return;
            }
        } else {
            ++corrections_;
            const Expected<void, Error> requested = requestTileSize(orientation, next, S, O);
            if (!requested) {
                co_await recordReservationFailure(requested.error().description, candidate, false);
            }
            co_return;
        }
    }
    if (!accept) {
        co_return;
    }
    if (warn && diff > kDepthWarningThreshold) {
        access_.logDepthWarning("Accepting available Dock reservation depth: palette=" + candidate.name +
                                ", requested=" + decimal(R) + ", observed=" + decimal(O) + ", difference=" +
                                decimal(diff) + ", display=" + std::to_string(D) + ", edge=" + orientation);
    }
    verifiedSizings_[D] = S;
    resetSizingCorrections();
    Loggers::dock.info("Dock reservation depth accepted: requested depth=%{public}f, observed depth=%{public}f, "
                       "display=%{public}u",
                       R, O, D);
    finishInitialPreparation();
}

Expected<void, Error> ZelmarVekDockReservationCoordinator::requestTileSize(const std::string& orientation,
                                                                           double tileSize,
                                                                           const std::optional<VerifiedSizing>& before,
                                                                           std::optional<double> depth) {
    std::optional<GrowthAttempt> growth;
    if (before) {
        growth = growthAttempt(*before, tileSize);
    }
    if (!growth) {
        stalledGrowthAttempts_ = 0;
    }
    access_.submitMaskGeometry();
    Expected<void, Error> result = dock_->setReservation(DockReservation{orientation, tileSize}, false);
    if (!result) {
        return result;
    }
    startSizeCorrection(depth, std::move(growth));
    return {};
}

} // namespace zelmar
