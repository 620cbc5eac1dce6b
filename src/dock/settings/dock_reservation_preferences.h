#pragma once

// DockReservationPreferences: the reservation's Dock settings written straight into the Dock's
// preference domain, with a Dock restart to apply them.
//
// - Before a key is first overridden its value is kept, and giving the key back writes the kept
//   value (or removes the key when it had none), so the Dock ends as it was.
// - A reservation overrides "orientation" and "tilesize"; concealment overrides "autohide" with
//   true. Every change synchronizes the domain and restarts the Dock, which reads it anew.
// - A failed synchronization is the `reservationFailure` and is reported; once `restoreForTermination`
//   ran the setters answer a cancellation error. No orientation is ever deferred here.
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
    bool screenshotRestartIsConcealed() const override { return false; }
    std::optional<Error> reservationFailure() const override { return failure_; }
    std::optional<std::string> pendingReservationOrientation() const override { return std::nullopt; }
    bool isTerminating() const override { return terminating_; }

    Expected<void, Error> setReservation(std::optional<DockReservation> reservation, bool force) override;
    Expected<void, Error> setReservationConcealed(bool concealed, bool liftScreenshotRestart) override;
    Expected<bool, Error> confirmPendingReservationOrientation() override;
    std::optional<double> currentTileSize() override;

    Signal<>& changed() override { return changed_; }

    // Gives every overridden key back and refuses changes from then on: the quit's last word, also
    // when the reservation's own release did not finish.
    Expected<void, Error> restoreForTermination();
    // Whether any key is still overridden.
    bool holdsOverrides() const { return !saved_.empty(); }

private:
    void override(const std::string& key, PlistValue value);
    void giveBack(const std::string& key);
    Expected<void, Error> apply();

    std::shared_ptr<platform::PreferenceDomain> dockDomain_;
    std::function<void()> restartDock_;
    std::map<std::string, std::optional<PlistValue>> saved_;
    std::optional<DockReservation> reservation_;
    bool concealed_ = false;
    bool terminating_ = false;
    std::optional<Error> failure_;
    Signal<> changed_;
};

} // namespace zelmar
