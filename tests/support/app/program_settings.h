#pragma once

// Stored settings for the program a test starts in `folder` (with a ProgramEnvironment on it): the
// display records and palettes written to the settings file the program reads, as a store writes
// them. Display records name the first real screen, which the program's simulated Mac starts on;
// application items point into the simulated Mac's Applications folder.

#include "support/app/program_settings_file.h"

#include <gtest/gtest.h>

namespace zelmar::test_support {

// A stored record of the first real screen.
inline DisplayRecord recordOfTheFirstScreen() {
    std::optional<DisplayRecord> record = recordOfFirstScreen();
    EXPECT_TRUE(record);
    if (!record) {
        record.emplace();
        record->id = Uuid::random();
    }
    return *record;
}

// Writes the settings file of the program of `bundle` in `folder`; see writeProgramSettingsFile.
inline void writeProgramSettings(const std::filesystem::path& folder, const std::filesystem::path& bundle,
                                 const std::vector<DisplayRecord>& records,
                                 const std::vector<PaletteConfiguration>& palettes,
                                 std::optional<bool> firstLaunch = std::nullopt) {
    const Expected<void, Error> written = writeProgramSettingsFile(folder, bundle, records, palettes, firstLaunch);
    ASSERT_TRUE(written.has_value()) << written.error().debugDescription();
}

} // namespace zelmar::test_support
