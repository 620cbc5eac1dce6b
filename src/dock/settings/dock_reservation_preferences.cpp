#include "dock/settings/dock_reservation_preferences.h"

#include "foundation/async/cancellation.h"

#include <utility>

namespace zelmar {

namespace {

const std::string kAutoHideTimingKey = "autohide-time-modifier";

} // namespace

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

void DockReservationPreferences::overrideAutoHide() {
    if (concealed_ || restartConcealed_) {
        override("autohide", PlistValue(true));
    } else {
        giveBack("autohide");
    }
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

Expected<void, Error> DockReservationPreferences::setReservationConcealed(bool concealed, bool liftScreenshotRestart) {
    if (terminating_) {
        return unexpected(Error::cancelled());
    }
    const bool lifts = liftScreenshotRestart && !concealed && restartConcealed_;
    if (concealed == concealed_ && !lifts && !failure_) {
        return {};
    }
    if (lifts) {
        restartConcealed_ = false;
    }
    concealed_ = concealed;
    overrideAutoHide();
    return apply();
}

void DockReservationPreferences::setPreparingScreenshotDock(bool preparing) {
    if (preparing_ != preparing) {
        preparing_ = preparing;
        changed_.emit();
    }
}

std::optional<Uuid> DockReservationPreferences::pendingAutoHideTimingReloadID() const {
    const auto pending = pendingReloads_.find(kAutoHideTimingKey);
    return pending == pendingReloads_.end() ? std::nullopt : std::optional(pending->second.id);
}

Expected<void, Error> DockReservationPreferences::setScreenshotRestartConcealed(bool concealed) {
    if (terminating_) {
        return unexpected(Error::cancelled());
    }
    restartConcealed_ = concealed;
    overrideAutoHide();
    return apply();
}

Expected<void, Error> DockReservationPreferences::setScreenshotProtectionEnabled(bool enabled) {
    if (terminating_) {
        return unexpected(Error::cancelled());
    }
    if (enabled == screenshotProtection_) {
        return {};
    }
    screenshotProtection_ = enabled;
    pendingReloads_[kAutoHideTimingKey] =
        PendingReload{enabled ? std::optional(PlistValue(0.0)) : std::nullopt, Uuid::random()};
    changed_.emit();
    return {};
}

Task<void> DockReservationPreferences::applyPendingReloadsUnderCoverage(std::function<Expected<void, Error>()> verify) {
    while (!pendingReloads_.empty()) {
        if (terminating_) {
            throw CancellationError();
        }
        if (const Expected<void, Error> verified = verify(); !verified) {
            throw verified.error();
        }
        for (auto& [key, reload] : std::exchange(pendingReloads_, {})) {
            if (reload.value) {
                override(key, *reload.value);
            } else {
                giveBack(key);
            }
        }
        if (const Expected<void, Error> applied = apply(); !applied) {
            throw applied.error();
        }
    }
    co_return;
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
    pendingReloads_.clear();
    if (saved_.empty()) {
        return {};
    }
    while (!saved_.empty()) {
        giveBack(saved_.begin()->first);
    }
    reservation_.reset();
    concealed_ = false;
    restartConcealed_ = false;
    return apply();
}

std::optional<double> DockReservationPreferences::currentTileSize() {
    const std::optional<PlistValue> value = dockDomain_->copyValue("tilesize");
    return value ? value->asNumber() : std::nullopt;
}

} // namespace zelmar
