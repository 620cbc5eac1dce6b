/*
 * Holds the permission states in a map and answers requests from scripted prompts. Planned user
 * changes wait in a list and take effect lazily: state() and request() first move the due ones
 * into the map, so no timer runs for them. One mutex guards the states, scripts, changes, prompts
 * and panes. request() lets go of it while a prompt's delay passes and looks at the state again
 * afterwards, because other threads can change it in between.
 */
#include "platform/sim/system/permissions/world_permissions.h"

#include "platform/sim/world.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zelmar::platform::sim {

namespace {

constexpr std::array<std::pair<Permission, std::string_view>, 4> kPermissionNames{{
    {Permission::accessibility, "accessibility"},
    {Permission::screenRecording, "screenRecording"},
    {Permission::listenEvent, "listenEvent"},
    {Permission::automation, "automation"},
}};

constexpr std::array<std::pair<PermissionState, std::string_view>, 3> kStateNames{{
    {PermissionState::granted, "granted"},
    {PermissionState::denied, "denied"},
    {PermissionState::notDetermined, "notDetermined"},
}};

// Scans the table from the front; a value without a row gives an empty view. The views point at
// string literals, so callers may keep them.
template <typename Value, std::size_t N>
std::string_view nameIn(const std::array<std::pair<Value, std::string_view>, N>& table, Value value) {
    for (const auto& [candidate, name] : table) {
        if (candidate == value) {
            return name;
        }
    }
    return {};
}

// The reverse scan, on the exact spelling: "denied" finds its state, while "Denied" gives nullopt.
template <typename Value, std::size_t N>
std::optional<Value> valueIn(const std::array<std::pair<Value, std::string_view>, N>& table, std::string_view name) {
    for (const auto& [value, candidate] : table) {
        if (candidate == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view permissionName(Permission permission) {
    return nameIn(kPermissionNames, permission);
}

std::optional<Permission> permissionNamed(std::string_view name) {
    return valueIn(kPermissionNames, name);
}

std::string_view permissionStateName(PermissionState state) {
    return nameIn(kStateNames, state);
}

std::optional<PermissionState> permissionStateNamed(std::string_view name) {
    return valueIn(kStateNames, name);
}

// Drops the target except for Automation, so that a stray target cannot split one setting in two:
// accessibility with "a.b" and accessibility with no target share one entry, while automation with
// "a.b" and with "c.d" are separate.
WorldPermissions::Key WorldPermissions::keyOf(Permission permission, std::string_view target) {
    return {permission, permission == Permission::automation ? std::string(target) : std::string()};
}

PermissionState WorldPermissions::state(Permission permission, std::string_view target) const {
    const std::lock_guard lock(mutex_);
    applyDueLocked();
    const auto found = states_.find(keyOf(permission, target));
    // A key without an entry counts as granted, so the map needs no rows at the start.
    return found == states_.end() ? PermissionState::granted : found->second;
}

void WorldPermissions::set(Permission permission, PermissionState state, std::string_view target) {
    const std::lock_guard lock(mutex_);
    // Takes effect at once but leaves planned changes in the list; one that falls due can still
    // replace this state.
    states_[keyOf(permission, target)] = state;
}

void WorldPermissions::scriptPrompt(Permission permission, PermissionState answer, Duration delay) {
    const std::lock_guard lock(mutex_);
    // The queue belongs to the permission, not to the target: Automation prompts for two
    // applications use up the same queue, in the order they are shown.
    scripts_[permission].push_back({answer, delay});
}

void WorldPermissions::userChanges(Permission permission, PermissionState state, Duration after, std::string target) {
    const std::lock_guard lock(mutex_);
    changes_.push_back({world_.clock().now() + after, keyOf(permission, target), state});
}

void WorldPermissions::applyDueLocked() const {
    const Instant now = world_.clock().now();
    // Moves changes that are still ahead to the front and due ones to the tail, so the tail can be
    // applied and erased as one range. A change due exactly now counts as due, which is why a zero
    // delay shows at the next read. Being stable, the partition keeps the order in which changes
    // were added.
    const auto due = std::stable_partition(changes_.begin(), changes_.end(),
                                           [now](const Change& change) { return change.due > now; });
    for (auto change = due; change != changes_.end(); ++change) {
        states_[change->key] = change->state;
    }
    changes_.erase(due, changes_.end());
}

PermissionState WorldPermissions::request(Permission permission, std::string_view target, bool ask) {
    Script script;
    {
        // This scope ends the lock before the wait below; held through it, the mutex would block
        // every other read or set for the whole delay.
        const std::lock_guard lock(mutex_);
        applyDueLocked();
        const Key key = keyOf(permission, target);
        const auto found = states_.find(key);
        const PermissionState current = found == states_.end() ? PermissionState::granted : found->second;
        // A decided permission, or a call that may not ask, returns here without recording a
        // prompt or using up a scripted answer.
        if (current != PermissionState::notDetermined || !ask) {
            return current;
        }
        std::deque<Script>& scripted = scripts_[permission];
        // With no script left, the default Script stands: denied, with no delay.
        if (!scripted.empty()) {
            script = scripted.front();
            scripted.pop_front();
        }
        // Recorded before the wait, so prompts() shows it while the request still blocks. It keeps
        // the scripted answer even when another decision wins in the end.
        prompts_.push_back({permission, key.second, script.answer});
    }
    world_.clockWaits().waitUntil(world_.clock().now() + script.delay);
    const std::lock_guard lock(mutex_);
    // The entry exists by now, since a missing one reads as granted and returned above; the index
    // operator therefore inserts nothing here.
    PermissionState& stored = states_[keyOf(permission, target)];
    // The user may have decided in System Settings while the prompt was up.
    if (stored == PermissionState::notDetermined) {
        stored = script.answer;
    }
    return stored;
}

std::vector<WorldPermissions::Prompt> WorldPermissions::prompts() const {
    const std::lock_guard lock(mutex_);
    return prompts_;
}

std::vector<std::string> WorldPermissions::openedPanes() const {
    const std::lock_guard lock(mutex_);
    return panes_;
}

bool WorldPermissions::notePaneOpened(std::string url) {
    const std::lock_guard lock(mutex_);
    if (paneFailures_ > 0) {
        --paneFailures_;
        return false;
    }
    panes_.push_back(std::move(url));
    return true;
}

void WorldPermissions::failOpenPane(int times) {
    const std::lock_guard lock(mutex_);
    // Calls add up: failOpenPane(2) followed by failOpenPane(1) refuses the next three panes.
    paneFailures_ += times;
}

} // namespace zelmar::platform::sim
