/*
 * Derives each field from a flag of its own, so a disabled updater that cannot check still gets
 * the ordinary title, with the command unusable and the development-build help.
 */
#include "settings/updates/check_for_updates_command.h"

#include "foundation/text/localized_strings.h"

namespace zelmar::settings {

CheckForUpdatesCommand checkForUpdatesCommand(const UpdaterCommandState& state) {
    CheckForUpdatesCommand command;
    command.title = localizedString(state.isUpdateAvailable ? "Update Available…" : "Check for Updates…");
    command.enabled = state.canCheckForUpdates;
    command.toolTip = state.isEnabled ? localizedString("Check for %@ updates", {"Zelmar Vek"})
                                      : localizedString("Updates are disabled in development builds");
    return command;
}

} // namespace zelmar::settings
