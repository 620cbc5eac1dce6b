#pragma once

// The check-for-updates command as every menu and button shows it: its title follows whether an
// update is being shown, it is usable only while the updater can check, and its help says why a
// development build never checks. Plain values, so the menu-bar menu and the settings window read
// the same rule.

#include <string>

namespace zelmar::settings {

struct UpdaterCommandState {
    bool isEnabled = false;
    bool canCheckForUpdates = false;
    bool isUpdateAvailable = false;
};

struct CheckForUpdatesCommand {
    std::string title;
    bool enabled = false;
    std::string toolTip;

    bool operator==(const CheckForUpdatesCommand&) const = default;
};

CheckForUpdatesCommand checkForUpdatesCommand(const UpdaterCommandState& state);

} // namespace zelmar::settings
