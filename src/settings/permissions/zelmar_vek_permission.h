#pragma once

// The four privacy permissions the application depends on, with every text the user sees about
// them, their System Settings panes and help anchors; the status of one, and the summary of all.
//
// - The Accessibility pane's title follows the running system: "System & App Protection Override"
//   from 27.3 on, "Device Control and Data Access" on 27.0 to 27.2, "Accessibility" before; its
//   instructions switch at 27.3 too.
// - The summary: all four granted → allGranted; one missing from the statuses or unavailable →
//   unavailable; one granted → someGranted; else noneGranted. No permission is optional, so
//   allNecessaryGranted is never made (it exists for the views, which show it as allGranted).
// Pure.

#include "platform/system/system_info.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::settings {

enum class ZelmarVekPermission { accessibility, finderAutomation, shortcutsAutomation, screenRecording };
enum class ZelmarVekPermissionStatus { granted, notGranted, unavailable };
enum class ZelmarVekPermissionSummary { allGranted, allNecessaryGranted, someGranted, noneGranted, unavailable };

using ZelmarVekPermissionStatuses = std::map<ZelmarVekPermission, ZelmarVekPermissionStatus>;

inline constexpr std::array kAllPermissions{ZelmarVekPermission::accessibility, ZelmarVekPermission::finderAutomation,
                                            ZelmarVekPermission::shortcutsAutomation,
                                            ZelmarVekPermission::screenRecording};

std::string_view rawValue(ZelmarVekPermission permission);
std::optional<ZelmarVekPermission> permissionFromRawValue(std::string_view raw);

std::string permissionTitle(ZelmarVekPermission permission, const platform::OSVersion& system);
std::string permissionPurpose(ZelmarVekPermission permission);
std::string permissionInstructions(ZelmarVekPermission permission, const platform::OSVersion& system);
std::string permissionUnavailableNote(ZelmarVekPermission permission);
std::string_view permissionHelpAnchor(ZelmarVekPermission permission);
// "x-apple.systempreferences:com.apple.preference.security?" and the pane's anchor.
std::string permissionSettingsURL(ZelmarVekPermission permission);
std::optional<std::string_view> automationTargetBundleIdentifier(ZelmarVekPermission permission);

ZelmarVekPermissionSummary permissionSummary(const ZelmarVekPermissionStatuses& statuses);
std::string summaryTitle(ZelmarVekPermissionSummary summary);

} // namespace zelmar::settings
