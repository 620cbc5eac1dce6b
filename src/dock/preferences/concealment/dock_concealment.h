#pragma once

// DockConcealment: what the Dock space reservation and the screenshot work ask of the Dock's
// hiding, and the rule that turns it into the hiding overrides.
//
// - `reservation` is the Dock's orientation and tile size for the reserving palette; a NaN tile
//   size never equals another, so such a request is always applied again.
// - `plan` is the concealment rule: a visible reservation keeps the Dock shown ("autohide" false),
//   every concealment makes it auto-hide, "no-bouncing" is on while the Dock reserves space or is
//   concealed, and the user's own auto-hide delay applies only while nothing of that holds. Once
//   the controller terminates (not engaged) only the user's `hideMacOSDock` counts.
// - The flags notify nothing themselves: the owner publishes one change after each entry.
// Main thread only.

#include "dock/settings/dock_reservation_settings.h"

#include <optional>
#include <string>

namespace zelmar {

class DockConcealment {
public:
    struct HidingPlan {
        bool autoHideApplied = false;
        bool autoHideValue = true;
        bool noBouncingApplied = false;
        bool delayAllowed = false;
    };

    HidingPlan plan(bool hide, bool engaged) const;

    // Both absent, or equal orientations and numerically equal tile sizes.
    static bool sameReservation(const std::optional<DockReservation>& a, const std::optional<DockReservation>& b);

    const std::optional<DockReservation>& reservation() const { return reservation_; }
    void setReservation(std::optional<DockReservation> reservation) { reservation_ = std::move(reservation); }
    const std::optional<std::string>& pendingOrientation() const { return pendingOrientation_; }
    void setPendingOrientation(std::optional<std::string> orientation) { pendingOrientation_ = std::move(orientation); }

    bool reservationIsConcealed = false;
    bool screenshotRestartIsConcealed = false;
    bool screenshotCaptureIsActive = false;
    bool screenshotProtectionEnabled = false;
    bool isPreparingScreenshotDock = false;

    // The quit: nothing is reserved, concealed or protected any more.
    void clear();

private:
    std::optional<DockReservation> reservation_;
    std::optional<std::string> pendingOrientation_;
};

} // namespace zelmar
