/*
 * Answers questions about a permission from one constant table, so its title, purpose,
 * instructions, notes, settings pane and help anchor stay together in one entry. The texts sit in
 * the table as English keys with %@ placeholders and are localized and filled in on each call.
 * Accessibility is the exception: its title and instructions also depend on the system version
 * handed in. The summary does not use the table but weighs a caller's statuses against
 * kAllPermissions. Nothing here changes at run time, so the functions can be called in any order.
 */
#include "settings/permissions/zelmar_vek_permission.h"

#include "foundation/text/localized_strings.h"

#include <algorithm>

namespace zelmar::settings {

namespace {

// One permission's fixed facts. The views point at string literals, which live as long as the
// program, so the accessors that return a view hand it out without copying.
struct PermissionInfo {
    ZelmarVekPermission permission;
    // The stable text form: rawValue gives it out and permissionFromRawValue reads it back, so it
    // has to be unique in the table and is never localized.
    std::string_view raw;
    std::string_view title;
    std::string_view pane;
    std::string_view helpAnchor;
    // The bundle identifier of the application to be automated; set for the two automation
    // permissions and empty for the others.
    std::optional<std::string_view> target;
    std::string_view purpose;
    // How many %@ this holds differs by entry, and so does what fills them; permissionInstructions
    // supplies the arguments by position.
    std::string_view instructions;
    std::string_view unavailableNote;
};

// Has no placeholder, unlike kSystemNote, whose %@ takes the product name.
constexpr std::string_view kAutomationNote = "Click Refresh to try again. If this permission still cannot be checked, "
                                             "open System Settings and choose Privacy & Security → Automation.";
constexpr std::string_view kSystemNote = "Check this permission in System Settings, then return to %@.";

// Must hold an entry for each enumerator, since info() dereferences its search result without
// testing it. A new permission needs an entry here and a place in kAllPermissions, or the summary
// would pass over it.
constexpr std::array kInfos{
    PermissionInfo{ZelmarVekPermission::accessibility, "accessibility", "Accessibility", "Privacy_Accessibility",
                   "perm-accessibility", std::nullopt,
                   "Required to show notification badges, Handoff activities, track which displays contain an app’s "
                   "windows, show and restore minimized windows, and stop apps running in the background.",
                   "Go to System Settings → Privacy & Security → %@, and turn on %@. If it isn’t listed, click “+” to "
                   "add it.",
                   kSystemNote},
    PermissionInfo{ZelmarVekPermission::finderAutomation, "finderAutomation", "Automation (Finder)",
                   "Privacy_Automation", "perm-automation-finder", "com.apple.finder",
                   "Required to move or copy items into folders and volumes, move items to the Trash, empty the Trash, "
                   "mount volumes, and resolve aliases.",
                   "Go to System Settings → Privacy & Security → Automation, expand %@, and turn on Finder. If Finder "
                   "isn’t listed, hold Option while dragging a file into a folder in a palette to copy it, then allow "
                   "the action when prompted.",
                   kAutomationNote},
    PermissionInfo{ZelmarVekPermission::shortcutsAutomation, "shortcutsAutomation", "Automation (Shortcuts Events)",
                   "Privacy_Automation", "perm-automation-shortcuts", "com.apple.shortcuts.events",
                   "Required to list Shortcuts, display Shortcut icons, and run Shortcuts.",
                   "Go to System Settings → Privacy & Security → Automation, expand %@, and turn on Shortcuts Events. "
                   "If it isn’t listed, first add a Shortcut to a palette, and allow the action when prompted.",
                   kAutomationNote},
    PermissionInfo{ZelmarVekPermission::screenRecording, "screenRecording", "Screen & System Audio Recording",
                   "Privacy_ScreenCapture", "perm-screen-recording", std::nullopt,
                   "Required for minimized-window thumbnails and animations. %@ does not record audio or video.",
                   "Go to System Settings → Privacy & Security → Screen & System Audio Recording, and turn on %@. If "
                   "it isn’t listed, click “+” to add it. Quit and reopen %@ if prompted to do so.",
                   kSystemNote},
};

constexpr std::string_view kProduct = "Zelmar Vek";

// Searches by the permission field and not by position, so the table's order need not follow the
// enumeration. The reference stays valid for good because the table is a constant with static
// lifetime.
const PermissionInfo& info(ZelmarVekPermission permission) {
    return *std::find_if(kInfos.begin(), kInfos.end(),
                         [permission](const PermissionInfo& entry) { return entry.permission == permission; });
}

// The minor version counts only within major version 27: 27.2 gives false, 27.3 gives true, and
// 28.0 gives true through the first test although its minor is 0.
bool overridesSystemProtections(const platform::OSVersion& system) {
    return system.major > 27 || (system.major == 27 && system.minor >= 3);
}

} // namespace

std::string_view rawValue(ZelmarVekPermission permission) {
    return info(permission).raw;
}

// Matches the whole string, case included: "screenRecording" is found, while "ScreenRecording" or
// an empty string gives nullopt.
std::optional<ZelmarVekPermission> permissionFromRawValue(std::string_view raw) {
    for (const PermissionInfo& entry : kInfos) {
        if (entry.raw == raw) {
            return entry.permission;
        }
    }
    return std::nullopt;
}

std::string permissionTitle(ZelmarVekPermission permission, const platform::OSVersion& system) {
    if (permission == ZelmarVekPermission::accessibility) {
        if (overridesSystemProtections(system)) {
            return localizedString("System & App Protection Override");
        }
        if (system.major == 27) {
            return localizedString("Device Control and Data Access");
        }
    }
    return localizedString(info(permission).title);
}

std::string permissionPurpose(ZelmarVekPermission permission) {
    // Of the four purposes only the one for Screen Recording has a %@ for the product; the others
    // are passed the same argument without using it.
    return localizedString(info(permission).purpose, {kProduct});
}

std::string permissionInstructions(ZelmarVekPermission permission, const platform::OSVersion& system) {
    if (permission == ZelmarVekPermission::accessibility) {
        if (overridesSystemProtections(system)) {
            return localizedString(
                "Go to System Settings → Privacy & Security → System & App Protection Override, then click the small "
                "“i” in a circle next to %@. If %@ is not in the list, click “+” to add it. Then click the “Override "
                "System Protections” button and click “OK” next to each item. Then click the “Allow System & App "
                "Protection Override” button.",
                {kProduct, kProduct});
        }
        // The table text names the pane first and the product second. Taking the pane's name from
        // permissionTitle keeps the two in step: on 27.1 the text sends the user to "Device
        // Control and Data Access".
        const std::string title = permissionTitle(permission, system);
        return localizedString(info(permission).instructions, {title, kProduct});
    }
    // Here each %@ stands for the product. Screen Recording has two of them, the automation
    // entries one, so the second argument matters only to the former.
    return localizedString(info(permission).instructions, {kProduct, kProduct});
}

std::string permissionUnavailableNote(ZelmarVekPermission permission) {
    return localizedString(info(permission).unavailableNote, {kProduct});
}

std::string_view permissionHelpAnchor(ZelmarVekPermission permission) {
    return info(permission).helpAnchor;
}

// Both automation permissions share a pane, so they yield the same URL.
std::string permissionSettingsURL(ZelmarVekPermission permission) {
    return "x-apple.systempreferences:com.apple.preference.security?" + std::string(info(permission).pane);
}

std::optional<std::string_view> automationTargetBundleIdentifier(ZelmarVekPermission permission) {
    return info(permission).target;
}

ZelmarVekPermissionSummary permissionSummary(const ZelmarVekPermissionStatuses& statuses) {
    const auto statusOf = [&statuses](ZelmarVekPermission permission) -> std::optional<ZelmarVekPermissionStatus> {
        const auto found = statuses.find(permission);
        return found == statuses.end() ? std::nullopt : std::optional(found->second);
    };
    // Both flags are gathered in one pass. A missing status is an empty optional, which never
    // equals granted, so it clears `all` and leaves `any` as it was.
    bool all = true;
    bool any = false;
    for (const ZelmarVekPermission permission : kAllPermissions) {
        const std::optional<ZelmarVekPermissionStatus> status = statusOf(permission);
        all = all && status == ZelmarVekPermissionStatus::granted;
        any = any || status == ZelmarVekPermissionStatus::granted;
    }
    if (all) {
        return ZelmarVekPermissionSummary::allGranted;
    }
    // Runs before `any` is considered, so one unknown status outweighs the granted ones: two
    // granted, one not granted and one unavailable give unavailable, not someGranted. An empty map
    // ends here too.
    for (const ZelmarVekPermission permission : kAllPermissions) {
        const std::optional<ZelmarVekPermissionStatus> status = statusOf(permission);
        if (!status || *status == ZelmarVekPermissionStatus::unavailable) {
            return ZelmarVekPermissionSummary::unavailable;
        }
    }
    // By now each status is known and at least one is notGranted, so three granted and one not
    // granted give someGranted.
    return any ? ZelmarVekPermissionSummary::someGranted : ZelmarVekPermissionSummary::noneGranted;
}

std::string summaryTitle(ZelmarVekPermissionSummary summary) {
    switch (summary) {
    case ZelmarVekPermissionSummary::allGranted:
        return localizedString("All permissions have been granted");
    case ZelmarVekPermissionSummary::allNecessaryGranted:
        return localizedString("All necessary permissions have been granted");
    case ZelmarVekPermissionSummary::someGranted:
        return localizedString("Some permissions have not been granted");
    case ZelmarVekPermissionSummary::noneGranted:
        return localizedString("No permissions have been granted");
    case ZelmarVekPermissionSummary::unavailable:
        return localizedString("Some permissions could not be checked");
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets a
    // compiler warn when a new enumerator is left out.
    return {};
}

} // namespace zelmar::settings
