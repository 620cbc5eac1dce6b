#pragma once

// The one string table of user-visible texts. Every text the user reads that is not a name from
// the file system or a stored record goes through `localizedString`, keyed by its English text,
// which is also what shows where the current table has no translation.
//
// - The application installs the table of its language once at start; tests pin one with
//   `setLocalizedStringTable` and restore it afterwards. The default table is empty: English.
// - `kLocalizedStringKeys` lists every key the code uses, so that a translation can be checked for
//   completeness.
// - Safe from any thread; lookups copy the text.

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace zelmar {

using LocalizedStringTable = std::map<std::string, std::string, std::less<>>;

inline constexpr std::string_view kLocalizedStringKeys[] = {
    // Palette items and palettes.
    "Spacer",
    "Spacer (Small)",
    "Spacer (Flexible)",
    "Shortcut",
    "Palette",
    "Every Display",
    "Multiple Displays",
    // Palette alerts.
    "Shortcut Action Failed",
    "Choose Another Shortcut…",
    "OK",
    "Application Could Not Be Kept",
    "Zelmar could not save persistent access to %@, so the application was not kept in this palette. Please try "
    "again.",
    "Item Could Not Be Replaced",
    "Zelmar could not replace the item with the selected file, folder, app, or volume. Please try again.",
    "Access Could Not Be Restored",
    "Zelmar could not save access to the selected item. Please try selecting it again.",
    // Edit mode and the companion panels.
    "Done Editing",
    "Done",
    "Edit Palette",
    "Edit",
    "Welcome to Zelmar Vek",
    "Customize “%@”",
    // Popover-shaped indicator above an item being dragged out of a palette.
    "Remove",
    // The folder-contents popup.
    "Reverse Sort",
    "Name",
    "Size",
    "Date Added",
    "Date Modified",
    "Date Created",
    "Kind",
    "Loading…",
    "This folder is empty",
    "No matching items",
    "Try Again",
    "Back to ",
    "Sort By",
    "Open in Finder",
    "Open",
    "Reveal in Finder",
    "Copy Path",
    "View Contents",
    "Shows this folder's contents.",
    "Opens this folder in Finder.",
    "Opens this file.",
    "Choose the order of items in this folder.",
    "Filter",
    "Filter folder contents",
    "Aa",
    "Case sensitive",
    "Case insensitive",
    "On",
    "Off",
    "Toggle case sensitivity",
    "Clear filter",
    // Finder label colours.
    "Red",
    "Orange",
    "Yellow",
    "Green",
    "Blue",
    "Purple",
    "Gray",
    // The application menu, quitting and the application's alerts.
    "About %@",
    "Restore Palette Visibility",
    "Settings…",
    "Palettes…",
    "Quit Zelmar Vek",
    "Zelmar Vek Help",
    "View",
    "Enter Full Screen",
    "Help",
    // The menu-bar menu and the update command.
    "Quit",
    "Check for Updates…",
    "Update Available…",
    "Check for %@ updates",
    "Updates are disabled in development builds",
    "Are you sure you want to Quit Zelmar Vek?",
    "Cancel",
    "Accessibility Access Is Not Enabled",
    "Without Accessibility access, some palette features may not work as expected. Your palette settings have not "
    "been changed. You can enable Accessibility access in System Settings.",
    "Your Settings Could Not Be Read",
    "Zelmar Vek started with new settings. The settings file it could not read is kept as “%@”.",
    "Some Settings Could Not Be Read",
    "Zelmar Vek replaced what it could not read with its defaults. A copy of the settings file as it was is kept as "
    "“%@”.",
    "Raduzaro Vuruduzar Failed",
    "The icon for “%@” could not be found in its application bundle.",
    "The icon for “%@” could not be applied. %@",
    // The empty palette.
    "Drag files or folders here",
    // The notification badge copied from the Dock, as assistive technologies announce it.
    "Notification badge",
    "Notification badge, %@",
    // The About and Settings windows.
    "Version %@ (%@)",
    "%@ Settings",
    "General",
    "Apps",
    "Advanced",
    "Show Dock icon",
    "Hide the macOS Dock",
    "Never show a full folder icon",
    "Never show a full Trash icon",
    // The settings window.
    "Open %@ at login",
    "Automatically open %@ when you log in to your Mac.",
    "Development builds cannot open at login",
    "Show an icon for %@ in the macOS Dock and in palettes that include running apps. %@ always has a menu bar "
    "icon.",
    "Automatically hide the macOS Dock when %@ is running.",
    "A palette has the “Ask macOS to reserve space” setting enabled, which requires the Dock to be hidden.",
    "A palette is set to reserve space for itself, which requires the Dock to stay hidden",
    "Delay before unhiding the macOS Dock",
    "Delay before unhiding the macOS Dock in seconds",
    "Override the delay in seconds before the macOS Dock unhides itself.",
    "Turn on the Dock unhide delay to change its duration",
    "Turn on “Hide the macOS Dock” to set an unhide delay",
    "Retry",
    "Retry macOS Dock settings changes",
    "Retry applying or restoring the macOS Dock settings",
    "Updates are disabled in development builds.",
    "Exclude apps",
    "Running apps in this list are hidden in every palette.",
    "Use only public APIs to monitor running applications",
    "Public APIs are less capable and may not be able to correctly track all running applications.",
    "Dock polling interval",
    "Dock polling interval in seconds",
    " (in seconds)",
    "Dock polling is active only if notification badges or Handoff support is enabled.",
    "Minimized window polling interval",
    "Minimized window polling interval in seconds",
    "The time between minimized window thumbnail refreshes, active only while palettes contain minimized windows.",
    "Command-M passthrough",
    "Allow Command-M (and Command-Option-M) to pass through to these apps instead of minimizing windows.",
    "Edit…",
    "Edit Command-M passthrough applications",
    "The Finder shows a slightly different icon for empty and non-empty folders. Enable this setting to always "
    "show the empty folder icon variant in %@.",
    // The Accessibility permission window: its purposes, texts and buttons, and the palette features
    // it names.
    "Accessibility Access Required",
    "Open System Settings",
    "Continue",
    "Stop Running in Background",
    "%@ needs Accessibility access to stop \u201C%@\u201D from running in the background.",
    "Unminimize All Windows",
    "%@ needs Accessibility access to restore all minimized windows belonging to \u201C%@\u201D.",
    "Palette Features",
    "Some palettes on your attached displays are configured to use features that require Accessibility access: "
    "%@. Enable access for %@ so these features can work as expected.",
    "Show Apps on This Display",
    "%@ needs Accessibility access to identify which apps have open windows on each display, including windows "
    "that are hidden or minimized.",
    "Show Minimized Windows",
    "%@ needs Accessibility access to identify minimized windows, intercept minimize buttons and shortcuts, and "
    "restore windows from palettes.",
    "Go to System Settings \u2192 Privacy & Security \u2192 Accessibility and enable access for %@. If %@ "
    "isn\u2019t listed, use the \u201C+\u201D button to add it. Then return here and click Continue.",
    "Go to System Settings \u2192 Privacy & Security \u2192 Device Control and Data Access and enable access for "
    "%@. If %@ isn\u2019t listed, use the \u201C+\u201D button to add it. Then return here and click Continue.",
    "System Settings could not be opened. Open System Settings and allow %@ to control your Mac, then return here.",
    "showing apps by display",
    "notification badges",
    "Handoff activities",
    // The About window and updates of a release build.
    "© %@ Orvento. All rights reserved.",
    "Icon by ",
    "Zelmar Vek %@ is available",
    "Its signed archive is at %@. Quit Zelmar Vek and replace the application with it.",
    "You\u2019re up to date!",
    "Zelmar Vek %@ is currently the newest version available.",
    "Update Error!",
    "The update information could not be used. %@",
};

std::string localizedString(std::string_view key);
// The text of `key` with each "%@" in it replaced by the next argument, in order.
std::string localizedString(std::string_view key, std::initializer_list<std::string_view> arguments);
// Replaces the current table and answers the previous one.
LocalizedStringTable setLocalizedStringTable(LocalizedStringTable table);

} // namespace zelmar
