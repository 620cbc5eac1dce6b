/*
 * Checks that the updater's three flags give the menu command's title, enabled state and help
 * text, each from one flag: an available update changes the title, the permission to check enables
 * the command, and a disabled updater changes the help.
 */
#include "settings/updates/check_for_updates_command.h"

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

TEST(CheckForUpdatesCommand, TitleStateAndHelpFollowTheUpdater) {
    const struct {
        UpdaterCommandState state;
        CheckForUpdatesCommand expected;
    } cases[] = {
        {{false, false, false}, {"Check for Updates…", false, "Updates are disabled in development builds"}},
        {{true, false, false}, {"Check for Updates…", false, "Check for Zelmar Vek updates"}},
        {{true, true, false}, {"Check for Updates…", true, "Check for Zelmar Vek updates"}},
        {{true, true, true}, {"Update Available…", true, "Check for Zelmar Vek updates"}},
        {{true, false, true}, {"Update Available…", false, "Check for Zelmar Vek updates"}},
    };
    for (const auto& c : cases) {
        // A failure prints the three flags run together, so truefalsetrue names the last case.
        EXPECT_EQ(checkForUpdatesCommand(c.state), c.expected)
            << c.state.isEnabled << c.state.canCheckForUpdates << c.state.isUpdateAvailable;
    }
}

} // namespace
} // namespace zelmar::settings
