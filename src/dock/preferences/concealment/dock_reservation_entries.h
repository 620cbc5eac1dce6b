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
#include "dock/preferences/controller/dock_termination.h"
#include "dock/preferences/overrides/dock_override_application.h"
#include "dock/preferences/records/dock_recovery_records.h"
#include "dock/preferences/screenshot/dock_screenshot_capture.h"

#include "foundation/observation/signal.h"
#include "model/palettes/global_settings.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmar {

class DockReservationEntries {
public:
    // The controller's state the entries read and change; each outlives the entries.
    struct State {
        const DockSettingsAccess& access;
        DockOverrideApplication& overrides;
        DockRecoveryRecords& records;
        const DockTermination& termination;
        // The failure the reservation's overrides last met, answered by its entries.
        const std::optional<Error>& reservationFailure;
        const std::optional<GlobalSettings>& latestSettings;
        // Told after an entry changed what the settings views show.
        Signal<>& changed;
    };

    // What the entries ask of the controller: applying its settings again, and the bracket an
    // entry runs in.
    class Settings {
    public:
        // Success when no settings were applied yet.
        virtual Expected<void, Error> reapplyLatestSettings() = 0;
        virtual void reapplyHidingOverrides() = 0;
        virtual void beginEntry() = 0;
        virtual void endEntry() = 0;
        // Held while a capture retry runs; once it has expired the retry does nothing.
        virtual std::weak_ptr<const void> lifetime() const = 0;

    protected:
        ~Settings() = default;
    };

    DockReservationEntries(State state, Settings& settings, DockReloadScheduler scheduler)
        : state_(state), settings_(settings), capture_(std::move(scheduler)) {}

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

    State state_;
    Settings& settings_;
    DockConcealment concealment_;
    std::optional<DockProcessIdentity> pendingOrientationDock_;
    DockScreenshotCapture capture_;
};

} // namespace zelmar
