/*
 * Tracks which keys wait for a Dock restart and which run the last failed restart was for. `enter`
 * fills the pending map, `beginCompletion` empties it and stores a failure together with its run,
 * and later calls are held against that pair.
 */
#include "dock/preferences/recovery/dock_live_recovery.h"

namespace zelmar {

Expected<void, Error> DockLiveRecovery::enter(const std::string& key, const LiveUpdateRecovery& recovery,
                                              const DockSettingsAccess& access, bool refusesNewWork) {
    const std::optional<DockProcessIdentity> expected =
        recovery.recoveryDockIdentity ? recovery.recoveryDockIdentity : recovery.dockIdentity;
    const std::optional<DockProcessIdentity> current =
        access.dockProcessIdentity ? access.dockProcessIdentity() : std::nullopt;
    if (refusesNewWork || !access.observeDockProcessChanges || !expected || !current) {
        return unexpected(dockCompletionUnavailableError(key));
    }
    // The expected run is compared, not the current one: after a failed restart of run A, a change
    // sent to run B can still enter.
    if (failure_ && failedIdentity_ == expected) {
        return unexpected(*failure_);
    }
    pending_.try_emplace(key, *expected);
    return {};
}

Expected<void, Error> DockLiveRecovery::checkFailure(const DockSettingsAccess& access) const {
    if (!failedIdentity_ || !failure_) {
        return {};
    }
    const std::optional<DockProcessIdentity> current =
        access.dockProcessIdentity ? access.dockProcessIdentity() : std::nullopt;
    if (!current || *current == *failedIdentity_) {
        return unexpected(*failure_);
    }
    return {};
}

std::optional<DockProcessIdentity> DockLiveRecovery::firstPendingIdentity() const {
    // The map is ordered by key, so this is the run of the smallest key, not of the oldest entry.
    return pending_.empty() ? std::nullopt : std::optional(pending_.begin()->second);
}

std::set<std::string> DockLiveRecovery::beginCompletion(const std::optional<Error>& failure) {
    std::set<std::string> keys;
    for (const auto& [key, identity] : pending_) {
        keys.insert(key);
    }
    if (failure) {
        // Must come before the map is cleared: when no restart was begun, the run is taken from
        // the first pending key.
        failedIdentity_ = restartIdentity_ ? restartIdentity_ : firstPendingIdentity();
        failure_ = failure;
    }
    pending_.clear();
    restartIdentity_.reset();
    resuming_ = true;
    return keys;
}

void DockLiveRecovery::clearFailure() {
    failedIdentity_.reset();
    failure_.reset();
}

} // namespace zelmar
