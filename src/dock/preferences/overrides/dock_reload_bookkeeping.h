#pragma once

// DockReloadBookkeeping: the storage writes that still need a Dock restart to take effect.
//
// - `pendingReloads` maps a key to the identifier of its latest storage write; a reload that
//   covered a snapshot completes only the keys whose identifier is unchanged, so a write made
//   after the snapshot stays pending.
// - `pendingFallbackWrites` are keys whose storage write failed while a reload was owed; while any
//   is left no restart is made for pending reloads, and they are left out of snapshots.
// - One debounced reload may be scheduled (`schedule`); `cancelScheduled` drops it, and an action
//   that fires after being superseded does nothing.
// Main thread only.

#include "dock/preferences/access/dock_settings_access.h"

#include "foundation/uuid.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

using DockReloadSnapshot = std::map<std::string, Uuid>;

class DockReloadBookkeeping {
public:
    static constexpr Duration kDebounce = std::chrono::milliseconds(500);

    explicit DockReloadBookkeeping(DockReloadScheduler scheduler) : scheduler_(std::move(scheduler)) {}

    const std::map<std::string, Uuid>& pendingReloads() const { return pendingReloads_; }
    const std::set<std::string>& pendingFallbackWrites() const { return pendingFallbackWrites_; }
    const std::optional<Uuid>& pendingReloadID() const { return pendingReloadID_; }

    void registerReload(const std::string& key) { pendingReloads_[key] = Uuid::random(); }
    void addFallbackWrite(const std::string& key) { pendingFallbackWrites_.insert(key); }
    void removeFallbackWrite(const std::string& key) { pendingFallbackWrites_.erase(key); }

    DockReloadSnapshot snapshot() const;
    // Removes the keys of `snapshot` whose write is still the one it names; answers them.
    std::set<std::string> complete(const DockReloadSnapshot& snapshot);

    void cancelScheduled();
    // Replaces the scheduled reload by one 0.5 s from now, when any reload is pending; `fire` runs
    // only while that reload is still the scheduled one.
    void schedule(std::function<void(const Uuid& id)> fire);
    // For the scheduled action: whether `id` is still the scheduled reload; if so it is no longer.
    bool takeScheduled(const Uuid& id);

private:
    DockReloadScheduler scheduler_;
    std::map<std::string, Uuid> pendingReloads_;
    std::set<std::string> pendingFallbackWrites_;
    std::optional<Uuid> pendingReloadID_;
    std::function<void()> cancelPendingReload_;
};

} // namespace zelmar
