#include "dock/settings/dock_reservation_preferences.h"

namespace zelmar {

DockReservationPreferences::DockReservationPreferences(std::shared_ptr<platform::PreferenceDomain> dockDomain,
                                                       std::function<void()> restartDock)
    : dockDomain_(std::move(dockDomain)), restartDock_(std::move(restartDock)) {}

void DockReservationPreferences::override(const std::string& key, PlistValue value) {
    if (!saved_.contains(key)) {
        saved_.emplace(key, dockDomain_->copyValue(key));
    }
    dockDomain_->setValue(key, std::move(value));
}

void DockReservationPreferences::giveBack(const std::string& key) {
    const auto saved = saved_.find(key);
    if (saved == saved_.end()) {
        return;
    }
    dockDomain_->setValue(key, saved->second);
    saved_.erase(saved);
}

Expected<void, Error> DockReservationPreferences::apply() {
    const Expected<void, Error> synchronized = dockDomain_->synchronize();
    failure_ = synchronized ? std::nullopt : std::optional(synchronized.error());
    if (synchronized && restartDock_) {
        restartDock_();
    }
    changed_.emit();
    return synchronized;
}

Expected<void, Error> DockReservationPreferences::setReservation(std::optional<DockReservation> reservation,
                                                                 bool force) {
    if (terminating_) {
        return unexpected(Error::cancelled());
    }
    if (reservation == reservation_ && !force) {
        return failure_ ? Expected<void, Error>(unexpected(*failure_)) : Expected<void, Error>();
    }
    if (reservation) {
        override("orientation", PlistValue(reservation->orientation));
        override("tilesize", PlistValue(reservation->tileSize));
    } else {
        giveBack("orientation");
        giveBack("tilesize");
    }
    reservation_ = std::move(reservation);
    return apply();
}

Expected<void, Error> DockReservationPreferences::setReservationConcealed(bool concealed, bool) {
    if (terminating_) {
        return unexpected(Error::cancelled());
    }
    if (concealed == concealed_ && !failure_) {
        return {};
    }
    concealed_ = concealed;
    if (concealed) {
        override("autohide", PlistValue(true));
    } else {
        giveBack("autohide");
    }
    return apply();
}

Expected<bool, Error> DockReservationPreferences::confirmPendingReservationOrientation() {
    if (terminating_) {
        return unexpected(Error::cancelled());
    }
    return unexpected(
        Error::cocoa(1, "The macOS Dock cannot confirm completion of the pending live update for orientation."));
}

Expected<void, Error> DockReservationPreferences::restoreForTermination() {
    terminating_ = true;
    if (saved_.empty()) {
        return {};
    }
    while (!saved_.empty()) {
        giveBack(saved_.begin()->first);
    }
    reservation_.reset();
    concealed_ = false;
    return apply();
}

std::optional<double> DockReservationPreferences::currentTileSize() {
    const std::optional<PlistValue> value = dockDomain_->copyValue("tilesize");
    return value ? value->asNumber() : std::nullopt;
}

} // namespace zelmar
