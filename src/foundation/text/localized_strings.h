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
    "Are you sure you want to Quit Zelmar Vek?",
    "Cancel",
    "Accessibility Access Is Not Enabled",
    "Without Accessibility access, some palette features may not work as expected. Your palette settings have not "
    "been changed. You can enable Accessibility access in System Settings.",
    "Raduzaro Vuruduzar Failed",
    "The icon for “%@” could not be found in its application bundle.",
    "The icon for “%@” could not be applied. %@",
    // The empty palette.
    "Drag files or folders here",
    // The About and Settings windows.
    "Version %@ (%@)",
    "%@ Settings",
    "General",
    "Apps",
    "Advanced",
    "Show Dock icon",
    "Open at login",
    "Hide the macOS Dock",
    "Hide all file name extensions",
    "Use the largest application icon image",
    "Never show a full folder icon",
    "Never show a full Trash icon",
    "Use private application monitoring",
    "Icon sizing diagnostics",
};

std::string localizedString(std::string_view key);
// The text of `key` with each "%@" in it replaced by the next argument, in order.
std::string localizedString(std::string_view key, std::initializer_list<std::string_view> arguments);
// Replaces the current table and answers the previous one.
LocalizedStringTable setLocalizedStringTable(LocalizedStringTable table);

} // namespace zelmar
