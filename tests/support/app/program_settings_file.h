#pragma once

// Stored settings for a program started with its folders in `folder` (XDG_CONFIG_HOME at
// folder/config, XDG_CACHE_HOME at folder/cache): the display records and palettes written to the
// settings file the program reads, as a store writes them. For tests and for the benchmarks that
// start the program; support/app/program_settings.h wraps it for tests.

#include "display/screen_source.h"
#include "platform/qt/qt_screens.h"
#include "store/defaults/defaults_backend.h"
#include "store/zelmar_store.h"

#include "foundation/plist/property_list.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::test_support {

// A stored record of the first real screen; none when Qt reports none it can describe.
inline std::optional<DisplayRecord> recordOfFirstScreen() {
    const std::vector<platform::ScreenInfo> screens = platform::qt::QtScreens().screens();
    const std::optional<DisplaySnapshot> screen = screens.empty() ? std::nullopt : snapshotOf(screens.front());
    if (!screen) {
        return std::nullopt;
    }
    DisplayRecord record;
    record.id = Uuid::random();
    record.displayID = screen->identity.id;
    record.name = screen->identity.name;
    record.isBuiltIn = screen->identity.isBuiltIn;
    return record;
}

// Where the simulated Mac of a program started in `folder` keeps the application `name`.
// Most stand in /Applications; Terminal, as on a Mac, among the system's utilities (see
// resources/sim/default.json).
inline std::string simulatedApplicationPath(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path world = folder / "cache" / "zelmarvek" / "world";
    const std::filesystem::path applications =
        name == "Terminal" ? world / "System" / "Applications" / "Utilities" : world / "Applications";
    return (applications / (name + ".app")).string();
}

// Where the program of `bundle` started in `folder` keeps its settings: named by the bundle's identifier.
inline Expected<std::filesystem::path, Error> programSettingsFilePath(const std::filesystem::path& folder,
                                                                      const std::filesystem::path& bundle) {
    Expected<PlistValue, Error> info = readPlistFile(bundle / "Contents" / "Info.plist");
    if (!info) {
        return unexpected(info.error());
    }
    const PlistValue* identifier = info->asDictionary() ? info->asDictionary()->find("CFBundleIdentifier") : nullptr;
    if (!identifier || !identifier->asString()) {
        return unexpected(Error::posix(EINVAL, "the bundle's Info.plist names no CFBundleIdentifier"));
    }
    return folder / "config" / "zelmarvek" / (*identifier->asString() + ".plist");
}

// Writes the settings file of the program of `bundle` in `folder`. `firstLaunch`, when given, is
// stored under "firstLaunch" (false: the first launch was completed before).
inline Expected<void, Error> writeProgramSettingsFile(const std::filesystem::path& folder,
                                                      const std::filesystem::path& bundle,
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
    const Expected<std::filesystem::path, Error> file = programSettingsFilePath(folder, bundle);
    if (!file) {
        return unexpected(file.error());
    }
    std::filesystem::create_directories(file->parent_path());
    return writePlistFile(*file, PlistValue(std::move(settings)), PlistFormat::binary);
}

// A store over the settings file the program of `bundle` in `folder` wrote, as the next run reads it.
inline Expected<std::unique_ptr<ZelmarStore>, Error> readProgramSettingsFile(const std::filesystem::path& folder,
                                                                             const std::filesystem::path& bundle) {
    const Expected<std::filesystem::path, Error> file = programSettingsFilePath(folder, bundle);
    if (!file) {
        return unexpected(file.error());
    }
    Expected<PlistValue, Error> settings = readPlistFile(*file);
    if (!settings) {
        return unexpected(settings.error());
    }
    if (!settings->asDictionary()) {
        return unexpected(Error::posix(EINVAL, "the settings file holds no dictionary"));
    }
    auto backend = std::make_shared<TransientDefaultsBackend>();
    for (const ZelmarStore::Domain domain : ZelmarStore::allDomains) {
        if (const PlistValue* value = settings->asDictionary()->find(std::string(ZelmarStore::key(domain)))) {
            backend->set(ZelmarStore::key(domain), *value);
        }
    }
    ZelmarStore::Configuration configuration;
    configuration.backend = std::move(backend);
    return ZelmarStore::load(std::move(configuration));
}

} // namespace zelmar::test_support
