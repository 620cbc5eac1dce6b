/*
 * Remembers the last failed request and holds back an identical one until its delay has passed or
 * the display move context changes.
 */
#include "dock/reservation/reservation_retry_gates.h"

namespace zelmar {

namespace {

// The background counts by size only, so moving it does not make a new request; a new icon size
// does.
bool isSameRequest(const ReservationCandidate& failed, const ReservationCandidate& candidate) {
    return failed.instanceID == candidate.instanceID && failed.edge == candidate.edge &&
           failed.iconSize == candidate.iconSize && failed.backgroundFrame.size == candidate.backgroundFrame.size &&
           failed.displayFrame == candidate.displayFrame;
}

} // namespace

void ReservationRetryGates::recordFailure(const ReservationCandidate& candidate, bool permanent,
                                          ContinuousInstant retryNotBefore) {
    failedRequest_ = candidate;
    failedRequestIsPermanent_ = permanent;
    retryNotBefore_ = retryNotBefore;
}

ReservationRetryGates::Verdict ReservationRetryGates::admit(const ReservationCandidate& candidate,
                                                            const std::function<ContinuousInstant()>& now) {
    if (!failedRequest_ || !isSameRequest(*failedRequest_, candidate)) {
        return Verdict::open;
    }
    // A permanent failure stays closed whatever the time, and the clock is not read for it.
    if (failedRequestIsPermanent_ || (retryNotBefore_ && now() < *retryNotBefore_)) {
        return Verdict::closed;
    }
    // Forgotten on reopening, so the next call answers open, not reopened.
    failedRequest_.reset();
    return Verdict::reopened;
}

bool ReservationRetryGates::enterMoveContext(const DisplayMoveContext& context) {
    if (moveContext_ == context) {
        return false;
    }
    // A new context clears even a permanent failure, but only if display moves had failed in the
    // old one.
    const bool forgets = displayMoveFailures_ > 0;
    if (forgets) {
        failedRequest_.reset();
        retryNotBefore_.reset();
    }
    displayMoveFailures_ = 0;
    moveContext_ = context;
    return forgets;
}

void ReservationRetryGates::forgetMoveContext() {
    moveContext_.reset();
    displayMoveFailures_ = 0;
}

} // namespace zelmar
