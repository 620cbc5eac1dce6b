#pragma once

// DockReservationEntries: the Dock preference controller's entries for the Dock space
// reservation and the screenshot work, with their state: what is reserved and concealed
// (DockConcealment), the orientation the Dock is still turning to and the Dock run turning, and
// the capture concealment with its retry (DockScreenshotCapture).
//
// - Each entry changes its state, then has the owner apply the latest settings again (the
//   concealment rule turns the state into the hiding overrides); entries refuse with a
//   cancellation once the owner terminates.
// - A pending orientation belongs to the Dock run that was turning: once another run replaced it
//   (`forgetOrientationOfEndedDock`), the orientation is forgotten and issued again, since the new
//   Dock read only the stored one.
// - A capture with protection on hides the Dock at once through the live auto-hide call, noted in
//   the saved record of "autohide" before the Dock is told; otherwise, or when that fails, through
//   the latest settings. A failure is answered, kept and retried once.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"
#include "dock/preferences/concealment/dock_concealment.h"
#include "dock/preferences/overrides/dock_override_application.h"
#include "dock/preferences/records/dock_recovery_records.h"
#include "dock/preferences/screenshot/dock_screenshot_capture.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class DockReservationEntries {
public:
    class Owner {
    public:
        virtual bool isTerminating() const = 0;
        virtual const DockSettingsAccess& access() const = 0;
        virtual DockOverrideApplication& overrides() = 0;
        virtual DockRecoveryRecords& records() = 0;
        virtual std::optional<Error> currentReservationFailure() const = 0;
        virtual bool hasLatestSettings() const = 0;
        // Success when no settings were applied yet.
        virtual Expected<void, Error> reapplyLatestSettings() = 0;
        virtual void reapplyHidingOverrides() = 0;
        virtual void beginEntry() = 0;
        virtual void endEntry() = 0;
        virtual void publishChange() = 0;
        virtual std::weak_ptr<Owner> weakOwner() = 0;
        virtual DockReservationEntries& reservationEntries() = 0;

    protected:
        ~Owner() = default;
    };

    DockReservationEntries(Owner& owner, DockReloadScheduler scheduler)
        : owner_(owner), capture_(std::move(scheduler)) {}

    DockConcealment& concealment() { return concealment_; }
    const DockConcealment& concealment() const { return concealment_; }
    DockScreenshotCapture& capture() { return capture_; }
    const DockScreenshotCapture& capture() const { return capture_; }

    Expected<void, Error> setReservation(std::optional<DockReservation> reservation, bool force);
    Expected<void, Error> setReservationConcealed(bool concealed, bool liftScreenshotRestart);
    Expected<bool, Error> confirmPendingReservationOrientation();
    std::optional<double> currentTileSize();
    void setPreparingScreenshotDock(bool preparing);
    Expected<void, Error> setScreenshotRestartConcealed(bool concealed);
    Expected<void, Error> setScreenshotProtectionEnabled(bool enabled);
    Expected<void, Error> setScreenshotCaptureActive(bool active);

    void forgetOrientationOfEndedDock();
    // The Dock has not finished turning to `orientation`: logged and kept for this Dock run.
    void noteOrientationPending(const std::string& orientation);
    void clearPendingOrientation();

private:
    Expected<void, Error> applyScreenshotCaptureActive(bool active);
    // None when there is no saved original of ours to protect the change.
    std::optional<Expected<void, Error>> hideForCapture();
    void retryCapture(bool active);
    std::optional<DockProcessIdentity> currentDockIdentity() const;

    Owner& owner_;
    DockConcealment concealment_;
    std::optional<DockProcessIdentity> pendingOrientationDock_;
    DockScreenshotCapture capture_;
};

} // namespace zelmar
