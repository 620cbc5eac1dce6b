/*
 * Works out one hiding plan from the reservation, the concealment flags and the user's choice, and
 * resets that state when the controller quits.
 */
#include "dock/preferences/concealment/dock_concealment.h"

namespace zelmar {

DockConcealment::HidingPlan DockConcealment::plan(bool hide, bool engaged) const {
    const bool concealed = reservationIsConcealed || screenshotCaptureIsActive || screenshotRestartIsConcealed;
    const bool reserving = engaged && (reservation_.has_value() || concealed);
    HidingPlan plan;
    plan.autoHideApplied = hide || reserving;
    // While engaged, a visible reservation outweighs the user: with `hide` true and nothing
    // concealed, "autohide" is still applied, but as false.
    plan.autoHideValue = reserving ? concealed : true;
    // Of the concealments only the reservation's own counts here; a screenshot capture without a
    // reservation leaves this to `hide`.
    plan.noBouncingApplied = hide || (engaged && (reservation_.has_value() || reservationIsConcealed));
    plan.delayAllowed = hide && !(engaged && (reservation_ || reservationIsConcealed || screenshotCaptureIsActive));
    return plan;
}

bool DockConcealment::sameReservation(const std::optional<DockReservation>& a,
                                      const std::optional<DockReservation>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // Numeric equality on purpose: a NaN tile size is never the same request.
    return !a || (a->orientation == b->orientation && a->tileSize == b->tileSize);
}

void DockConcealment::clear() {
    reservation_.reset();
    pendingOrientation_.reset();
    reservationIsConcealed = false;
    screenshotRestartIsConcealed = false;
    screenshotCaptureIsActive = false;
    screenshotProtectionEnabled = false;
    isPreparingScreenshotDock = false;
}

} // namespace zelmar
