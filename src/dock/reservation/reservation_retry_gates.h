#pragma once

// ReservationRetryGates: what keeps the reservation pass from asking the Dock again too soon.
//
// - A recorded failure holds for the same palette, edge, icon size, background size and display: a
//   permanent one while that request stays, any other until its retry time. Once the time has come
//   the failure is forgotten and the request is tried again.
// - Display moves are counted per move context (the palette, the displays, the dwell request …);
//   after five failures in one context the pass stops moving the Dock until the context changes.
//   A new context after failed moves forgets the failure they recorded.
// It only decides; the coordinator records the failures and talks to the Dock. Main thread only.

#include "dock/reservation/reservation_values.h"

#include "foundation/async/clocks/clock.h"

#include <functional>
#include <optional>

namespace zelmar {

class ReservationRetryGates {
public:
    enum class Verdict { open, closed, reopened };

    void recordFailure(const ReservationCandidate& candidate, bool permanent, ContinuousInstant retryNotBefore);
    void deferRetry(ContinuousInstant retryNotBefore) { retryNotBefore_ = retryNotBefore; }
    void forgetFailure() { failedRequest_.reset(); }
    // A failure that a later recovery may retry.
    bool holdsRetryableFailure() const { return failedRequest_ && !failedRequestIsPermanent_; }
    // Closed while the same request's failure holds; reopened (and forgotten) once its time has
    // come. `now` is read only when the retry time decides.
    Verdict admit(const ReservationCandidate& candidate, const std::function<ContinuousInstant()>& now);

    // Makes `context` current; answers whether that forgot the failure of moves in an earlier one.
    bool enterMoveContext(const DisplayMoveContext& context);
    void forgetMoveContext();
    // Where the Dock was when the current context began.
    std::optional<platform::DisplayID> moveSource() const { return moveContext_ ? moveContext_->source : std::nullopt; }
    int displayMoveFailures() const { return displayMoveFailures_; }
    bool displayMovesArePaused() const { return displayMoveFailures_ > 4; }
    void countDisplayMoveFailure() { ++displayMoveFailures_; }
    void clearDisplayMoveFailures() { displayMoveFailures_ = 0; }

private:
    std::optional<ReservationCandidate> failedRequest_;
    bool failedRequestIsPermanent_ = false;
    std::optional<ContinuousInstant> retryNotBefore_;
    std::optional<DisplayMoveContext> moveContext_;
    int displayMoveFailures_ = 0;
};

} // namespace zelmar
