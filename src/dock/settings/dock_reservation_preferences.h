#pragma once

// DockReservationPreferences: the reservation's Dock settings written straight into the Dock's
// preference domain, with a Dock restart to apply them.
//
// - Before a key is first overridden its value is kept, and giving the key back writes the kept
//   value (or removes the key when it had none), so the Dock ends as it was.
// - A reservation overrides "orientation" and "tilesize"; concealment overrides "autohide" with
//   true. Every change synchronizes the domain and restarts the Dock, which reads it anew.
// - Screenshot protection sets "autohide-time-modifier" to 0 (and gives it back when turned off)
//   as a pending reload: the value is written and the Dock restarted only when the reservation
//   performs the reload under its cover. A concealed screenshot restart overrides "autohide" like
//   the reservation's concealment.
// - A failed synchronization is the `reservationFailure` and is reported; once `restoreForTermination`
//   ran the setters answer a cancellation error. No orientation is ever deferred here, and no reload
//   work of its own is deferred while a screenshot preparation runs.
// Main thread only.

#include "dock/settings/dock_reservation_settings.h"

#include "platform/system/preferences.h"

#include "foundation/plist/plist_value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zelmar {

class DockReservationPreferences final : public DockReservationSettings {
public:
    DockReservationPreferences(std::shared_ptr<platform::PreferenceDomain> dockDomain,
                               std::function<void()> restartDock);

    std::optional<DockReservation> reservation() const override { return reservation_; }
    bool reservationIsConcealed() const override { return concealed_; }
    bool screenshotRestartIsConcealed() const override { return restartConcealed_; }
    std::optional<Error> reservationFailure() const override { return failure_; }
    std::optional<std::string> pendingReservationOrientation() const override { return std::nullopt; }
    bool isTerminating() const override { return terminating_; }

    Expected<void, Error> setReservation(std::optional<DockReservation> reservation, bool force) override;
    Expected<void, Error> setReservationConcealed(bool concealed, bool liftScreenshotRestart) override;
    Expected<bool, Error> confirmPendingReservationOrientation() override;
    std::optional<double> currentTileSize() override;

    bool screenshotCaptureIsActive() const override { return false; }
    bool isPreparingScreenshotDock() const override { return preparing_; }
    void setPreparingScreenshotDock(bool preparing) override;
    bool isMinimizationTransitioning() const override { return false; }
    std::optional<Uuid> pendingAutoHideTimingReloadID() const override;
    bool hasPendingReloads() const override { return !pendingReloads_.empty(); }
    bool isDockRestarting() const override { return false; }
    Expected<void, Error> setScreenshotRestartConcealed(bool concealed) override;
    Expected<void, Error> setScreenshotProtectionEnabled(bool enabled) override;
    Task<void> applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()> verify) override;
    void resumeDeferredWork() override {}

    Signal<>& changed() override { return changed_; }

    // Gives every overridden key back and refuses changes from then on: the quit's last word, also
    // when the reservation's own release did not finish.
    Expected<void, Error> restoreForTermination();
    // Whether any key is still overridden.
    bool holdsOverrides() const { return !saved_.empty(); }

private:
    void override(const std::string& key, PlistValue value);
    void giveBack(const std::string& key);
    void overrideAutoHide();
    Expected<void, Error> apply();

    std::shared_ptr<platform::PreferenceDomain> dockDomain_;
    std::function<void()> restartDock_;
    std::map<std::string, std::optional<PlistValue>> saved_;
    std::optional<DockReservation> reservation_;
    bool concealed_ = false;
    bool restartConcealed_ = false;
    bool preparing_ = false;
    bool screenshotProtection_ = false;
    struct PendingReload {
        // None gives the key back.
        std::optional<PlistValue> value;
        Uuid id;
    };
    std::map<std::string, PendingReload> pendingReloads_;
    bool terminating_ = false;
    std::optional<Error> failure_;
    Signal<> changed_;
};

} // namespace zelmar
