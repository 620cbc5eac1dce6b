/*
 * Drives the tile size search across passes: a pass hands in the sizing it observed, the search
 * proposes a step, and a request to the Dock starts a coroutine that waits for the result. The
 * search state and the pending wait are shared by these calls and are reset together when the
 * sizing context changes or a sizing is verified. Each wait carries its own ID, and only the one
 * whose ID is still current may change the state or call back. A growth attempt travels with its
 * wait and reaches the search only when that wait succeeds.
 */
#include "dock/reservation/reservation_sizing.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/exception_error.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

ReservationSizing::ReservationSizing(Collaborators collaborators)
    : mainExecutor_(*collaborators.mainExecutor), dock_(std::move(collaborators.dock)),
      submitMaskGeometry_(std::move(collaborators.submitMaskGeometry)),
      waitForSizeCorrection_(std::move(collaborators.waitForSizeCorrection)) {}

ReservationSizing::~ReservationSizing() {
    if (pendingCorrection_) {
        pendingCorrection_->cancel();
    }
}

ReservationSizing::FirstRequest ReservationSizing::firstRequest(const ReservationCandidate& candidate,
                                                                const DisplaySnapshot& working, double tileSize,
                                                                double requestedDepth, std::optional<double> startDepth,
                                                                bool mismatch) const {
    FirstRequest request{kMinimumDockTileSize, requestedDepth};
    const VerifiedSizing* verified =
        search_.verified(candidate.displayID, candidate.instanceID, working, candidate.edge, requestedDepth);
    if (startDepth && !mismatch) {
        // Assumes that depth grows by as much as the tile size: a tile of 48 at depth 70, with 80
        // requested, gives 58 before rounding and clamping.
        request.tileSize = std::clamp(roundedTileSize(tileSize + requestedDepth - *startDepth), kMinimumDockTileSize,
                                      kMaximumDockTileSize);
    } else if (verified) {
        request.tileSize = verified->tileSize;
        request.maskDepth = std::max(requestedDepth, verified->physicalDepth);
    }
    return request;
}

ReservationSizing::Check ReservationSizing::check(platform::DisplayID display, const VerifiedSizing& sizing) {
    if (search_.isVerified(display, sizing)) {
        reset();
        return Check{true, {}};
    }
    if (search_.changesContext(sizing)) {
        // The reset comes before `next`, so a wait from the old context is not counted as pending
        // for the new one.
        reset();
    }
    Check check{false, search_.next(sizing, pendingCorrection_.has_value(), pendingCorrectionDepth_)};
    if (check.step.cancelsPendingCorrection) {
        resetCorrection();
    }
    return check;
}

void ReservationSizing::accept(platform::DisplayID display, const VerifiedSizing& sizing) {
    search_.remember(display, sizing);
    reset();
}

Expected<void, Error> ReservationSizing::requestTileSize(const std::string& orientation, double tileSize,
                                                         const std::optional<VerifiedSizing>& before,
                                                         std::optional<double> depth) {
    std::optional<GrowthAttempt> growth;
    if (before) {
        growth = growthAttempt(*before, tileSize);
    }
    // A request that is no growth attempt breaks the run of stalls the search has counted.
    if (!growth) {
        search_.resetStalls();
    }
    if (submitMaskGeometry_) {
        submitMaskGeometry_();
    }
    // If the Dock refuses, no new wait starts and an earlier one is left as it is.
    Expected<void, Error> result = dock_->setReservation(DockReservation{orientation, tileSize}, false);
    if (!result) {
        return result;
    }
    startCorrection(depth, std::move(growth));
    return {};
}

void ReservationSizing::startCorrection(std::optional<double> depth, std::optional<GrowthAttempt> growth) {
    resetCorrection();
    const Uuid id = Uuid::random();
    correctionID_ = id;
    pendingCorrectionDepth_ = depth;
    pendingCorrection_ =
        spawn(mainExecutor_, correction(weak_from_this(), id, std::move(growth), waitForSizeCorrection_));
}

// Static and weakly held, so the wait does not keep the sizing stage alive.
Task<void> ReservationSizing::correction(std::weak_ptr<ReservationSizing> weak, Uuid id,
                                         std::optional<GrowthAttempt> growth, std::function<Task<void>()> wait) {
    bool cancelled = false;
    std::optional<Error> failure;
    try {
        co_await wait();
    } catch (const CancellationError&) {
        cancelled = true;
    } catch (...) {
        failure = errorOfException(std::current_exception());
    }
    const auto self = weak.lock();
    // A replaced or reset wait ends here without touching the state of its successor.
    if (!self || self->correctionID_ != id) {
        co_return;
    }
    if (failure) {
        Loggers::dock.error("Waiting for Dock size correction failed: %{public}@", *failure);
    }
    if (cancelled || failure || currentTaskIsCancelled()) {
        self->resetCorrection();
        co_return;
    }
    // The order matters: `resetCorrection` also forgets growth, so the completed attempt is stored
    // after it.
    self->resetCorrection();
    self->search_.setCompletedGrowth(std::move(growth));
    if (self->onCorrectionSettled) {
        self->onCorrectionSettled();
    }
}

void ReservationSizing::resetCorrection() {
    // Clearing the ID as well as cancelling stops a wait that had already finished but not yet
    // resumed.
    correctionID_.reset();
    if (pendingCorrection_) {
        pendingCorrection_->cancel();
    }
    pendingCorrection_.reset();
    pendingCorrectionDepth_.reset();
    search_.forgetGrowth();
}

void ReservationSizing::reset() {
    resetCorrection();
    search_.reset();
}

} // namespace zelmar
