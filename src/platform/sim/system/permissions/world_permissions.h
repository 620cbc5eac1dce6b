#pragma once

// WorldPermissions: the privacy settings of the simulated Mac: per permission (Automation per
// target application) granted, denied or not determined, and what happens when the program asks.
//
// - Every permission starts granted, as on a Mac whose user allowed everything; tests and
//   scenarios take them away or leave them undetermined.
// - A request of a permission that is not determined shows a prompt (recorded in `prompts`); the
//   answer is the next scripted one for that permission (`scriptPrompt`), given after its delay on
//   the World's clock, else denied at once. A decided permission is not asked again.
// - `userChanges` is the user ticking a box in System Settings, after a delay: nothing is
//   announced, the program sees it at its next read.
// - Accessibility denied makes the Accessibility facility answer kAXErrorAPIDisabled and stops
//   event taps from being made; Screen Recording denied makes captures fail; listening denied stops
//   listen-only taps from being made.
// - Panes opened through System Settings are recorded; `failOpenPane` refuses the next ones.
// The controls are for the main thread; reads and requests are safe from any thread.

#include "foundation/async/clocks/clock.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform::sim {

class World;

enum class Permission : std::uint8_t { accessibility, screenRecording, listenEvent, automation };
enum class PermissionState : std::uint8_t { granted, denied, notDetermined };

// "accessibility", "screenRecording", "listenEvent", "automation"; and back.
std::string_view permissionName(Permission permission);
std::optional<Permission> permissionNamed(std::string_view name);
std::string_view permissionStateName(PermissionState state);
std::optional<PermissionState> permissionStateNamed(std::string_view name);

class WorldPermissions {
public:
    struct Prompt {
        Permission permission = Permission::accessibility;
        // The application an Automation prompt names; empty for the others.
        std::string target;
        PermissionState answer = PermissionState::denied;

        bool operator==(const Prompt&) const = default;
    };

    explicit WorldPermissions(World& world) : world_(world) {}

    // `target`: the bundle identifier of an Automation target; ignored for the others.
    PermissionState state(Permission permission, std::string_view target = {}) const;
    bool isGranted(Permission permission, std::string_view target = {}) const {
        return state(permission, target) == PermissionState::granted;
    }
    void set(Permission permission, PermissionState state, std::string_view target = {});
    void setGranted(Permission permission, bool granted) {
        set(permission, granted ? PermissionState::granted : PermissionState::denied);
    }
    void scriptPrompt(Permission permission, PermissionState answer, Duration delay = Duration::zero());
    // The user changes the permission in System Settings `after` from now.
    void userChanges(Permission permission, PermissionState state, Duration after = Duration::zero(),
                     std::string target = {});

    // Asks for the permission as the system does: prompts when it is not determined and `ask`
    // holds, then answers the state. Blocks for a scripted delay (ClockWaits).
    PermissionState request(Permission permission, std::string_view target, bool ask);

    std::vector<Prompt> prompts() const;
    std::vector<std::string> openedPanes() const;
    // Records a pane opened; false (and nothing recorded) while failures are left.
    bool notePaneOpened(std::string url);
    void failOpenPane(int times = 1);

private:
    struct Script {
        PermissionState answer = PermissionState::denied;
        Duration delay{};
    };
    using Key = std::pair<Permission, std::string>;
    static Key keyOf(Permission permission, std::string_view target);
    // Applies the user's changes that are due by now (caller holds the lock).
    void applyDueLocked() const;

    World& world_;
    mutable std::mutex mutex_;
    mutable std::map<Key, PermissionState> states_;
    std::map<Permission, std::deque<Script>> scripts_;
    struct Change {
        Instant due;
        Key key;
        PermissionState state = PermissionState::granted;
    };
    mutable std::vector<Change> changes_;
    std::vector<Prompt> prompts_;
    std::vector<std::string> panes_;
    int paneFailures_ = 0;
};

} // namespace zelmar::platform::sim
