#include "dock/preferences/overrides/dock_reload_bookkeeping.h"

namespace zelmar {

DockReloadSnapshot DockReloadBookkeeping::snapshot() const {
    DockReloadSnapshot snapshot;
    for (const auto& [key, id] : pendingReloads_) {
        if (!pendingFallbackWrites_.contains(key)) {
            snapshot.emplace(key, id);
        }
    }
    return snapshot;
}

std::set<std::string> DockReloadBookkeeping::complete(const DockReloadSnapshot& snapshot) {
    std::set<std::string> completed;
    for (const auto& [key, id] : snapshot) {
        if (const auto pending = pendingReloads_.find(key); pending != pendingReloads_.end() && pending->second == id) {
            pendingReloads_.erase(pending);
            completed.insert(key);
        }
    }
    return completed;
}

void DockReloadBookkeeping::cancelScheduled() {
    pendingReloadID_.reset();
    if (std::function<void()> cancel = std::exchange(cancelPendingReload_, nullptr)) {
        cancel();
    }
}

void DockReloadBookkeeping::schedule(std::function<void(const Uuid& id)> fire) {
    cancelScheduled();
    if (pendingReloads_.empty()) {
        return;
    }
    const Uuid id = Uuid::random();
    pendingReloadID_ = id;
    cancelPendingReload_ = scheduler_(kDebounce, [fire = std::move(fire), id] { fire(id); });
}

bool DockReloadBookkeeping::takeScheduled(const Uuid& id) {
    if (pendingReloadID_ != id) {
        return false;
    }
    pendingReloadID_.reset();
    cancelPendingReload_ = nullptr;
    return true;
}

} // namespace zelmar
