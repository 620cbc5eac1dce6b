#pragma once

// Stored settings for the program a test starts in `folder` (with a ProgramEnvironment on it): the
// display records and palettes written to the settings file the program reads, as a store writes
// them. Display records name the first real screen, which the program's simulated Mac starts on;
// application items point into the simulated Mac's Applications folder.

#include "display/screen_source.h"
#include "platform/qt/qt_screens.h"
#include "store/defaults/defaults_backend.h"
#include "store/zelmar_store.h"

#include "foundation/plist/property_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::test_support {

// A stored record of the first real screen.
inline DisplayRecord recordOfTheFirstScreen() {
    const std::optional<DisplaySnapshot> screen = snapshotOf(platform::qt::QtScreens().screens().front());
    EXPECT_TRUE(screen);
    DisplayRecord record;
    record.id = Uuid::random();
    if (screen) {
        record.displayID = screen->identity.id;
        record.name = screen->identity.name;
        record.isBuiltIn = screen->identity.isBuiltIn;
    }
    return record;
}

// Where the simulated Mac of a program started in `folder` keeps the application `name`.
inline std::string simulatedApplicationPath(const std::filesystem::path& folder, const std::string& name) {
    return (folder / "cache" / "zelmarvek" / "world" / "Applications" / (name + ".app")).string();
}

// Writes the settings file of the program of `bundle` in `folder`. `firstLaunch`, when given, is
// stored under "firstLaunch" (false: the first launch was completed before).
inline void writeProgramSettings(const std::filesystem::path& folder, const std::filesystem::path& bundle,
                                 const std::vector<DisplayRecord>& records,
                                 const std::vector<PaletteConfiguration>& palettes,
                                 std::optional<bool> firstLaunch = std::nullopt) {
    ZelmarStore::Configuration configuration;
    auto backend = std::make_shared<TransientDefaultsBackend>();
    configuration.backend = backend;
    const std::unique_ptr<ZelmarStore> store = ZelmarStore::load(std::move(configuration));
    store->setDisplayRecords(records);
    store->setPalettes(palettes);
    store->markDirty({ZelmarStore::Domain::displays, ZelmarStore::Domain::palettes});
    store->flushPendingWrites();

    PlistDictionary settings;
    for (const ZelmarStore::Domain domain : ZelmarStore::allDomains) {
        if (std::optional<PlistValue> value = backend->object(ZelmarStore::key(domain))) {
            settings.set(std::string(ZelmarStore::key(domain)), std::move(*value));
        }
    }
    if (firstLaunch) {
        settings.set("firstLaunch", PlistValue(*firstLaunch));
    }
    const Expected<PlistValue, Error> info = readPlistFile(bundle / "Contents" / "Info.plist");
    ASSERT_TRUE(info.has_value());
    const PlistValue* identifier = info->asDictionary()->find("CFBundleIdentifier");
    ASSERT_TRUE(identifier && identifier->asString());
    const std::filesystem::path preferences = folder / "config" / "zelmarvek";
    std::filesystem::create_directories(preferences);
    ASSERT_TRUE(writePlistFile(preferences / (*identifier->asString() + ".plist"), PlistValue(std::move(settings)),
                               PlistFormat::binary)
                    .has_value());
}

} // namespace zelmar::test_support
