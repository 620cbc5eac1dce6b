// Loading a defaults file with every kind of damage: what loads, what is logged, what is written
// back, and that a second load of the repaired file writes nothing.

#include "store/defaults/user_defaults_backend.h"
#include "store/zelmar_store.h"
#include "support/store/store_fixture.h"
#include "support/temporary_folder.h"

#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/preferences/preference_file.h"
#include "platform/system/system_info.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zelmar::testing {
namespace {

using platform::linux_host::FilePreferences;
using platform::linux_host::PreferenceFile;
using test_support::TemporaryFolder;

// The store's domain and the file the checks open are both derived from this one name, so they
// cannot drift apart.
const std::string kDomain(platform::kReleaseBundleIdentifier);

// Opened as binary so that nothing is translated and two results compare byte for byte. A file
// that cannot be opened gives an empty string, not an error.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Maps records to one field, in their order. The call to front() is only named inside decltype and
// never run, so an empty vector is fine. decay_t strips references and const, so the result holds
// copies that do not depend on the records.
template <typename R, typename F> auto collect(const std::vector<R>& records, F field) {
    std::vector<std::decay_t<decltype(field(records.front()))>> values;
    for (const R& record : records) {
        values.push_back(field(record));
    }
    return values;
}

// Gives a test its own copy of the damaged file in a temporary folder, and builds the store over
// real file preferences, so that the checks can look at the bytes on disk. The helpers below read
// that file directly instead of asking the store, which keeps what was loaded and what was written
// apart.
class DamagedDefaultsTest : public ::testing::Test {
protected:
    // The store writes back into the file it reads, so it must work on a copy: loading the shared
    // fixture directly would repair it and spoil later runs. copy_file throws if it fails, which
    // ends the test before anything is loaded.
    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(zelmar::test_paths::testFixtures()) /
                                       "store/fixtures/damaged_defaults.plist",
                                   file());
    }

    std::filesystem::path file() const { return folder_.path() / PreferenceFile::fileName(kDomain); }

    // Builds new preferences for each call, so that a second load in the same test starts from the
    // file on disk and not from the object that served the first.
    std::unique_ptr<ZelmarStore> loadStore() {
        preferences_ = std::make_unique<FilePreferences>(folder_.path(), main_);
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<UserDefaultsBackend>(preferences_->domain(kDomain));
        configuration.writeScheduler = ZelmarStore::defaultWriteScheduler(main_, clock_);
        return ZelmarStore::load(std::move(configuration));
    }

    // Reads the file again at each call. The result is a copy because the pointer from find()
    // leads into the local contents. A file that does not load, an absent key and a value of
    // another kind all give an empty dictionary, so an empty result does not tell these apart.
    PlistDictionary stored(std::string_view key) const {
        const auto contents = PreferenceFile(folder_.path(), kDomain).load();
        const PlistValue* value = contents ? contents->find(key) : nullptr;
        return value && value->asDictionary() ? *value->asDictionary() : PlistDictionary{};
    }
    // The entries stay in a local because the pointers below lead into them. A missing entry, a
    // missing name or a name that is not a string gives "<missing>", so a failed comparison prints
    // something readable.
    std::string storedName(std::string_view key, const Uuid& id) const {
        const PlistDictionary entries = stored(key);
        const PlistValue* entry = entries.find(id.uuidString());
        const PlistValue* name = entry && entry->asDictionary() ? entry->asDictionary()->find("name") : nullptr;
        return name && name->asString() ? *name->asString() : std::string("<missing>");
    }

    TemporaryFolder folder_;
    // Handed to both the preferences and the write scheduler. The tests of this class never run it
    // themselves, so they check what loading has done by the time it returns, not what is still
    // queued.
    ManualExecutor main_;
    ManualClock clock_;
    // Declared after the executor it was given, so it is destroyed before it.
    std::unique_ptr<FilePreferences> preferences_;
};

// The storage lines, with the decoder's own description cut off the lines that carry one.
std::vector<std::string> storageLines(const LogCapture& capture) {
    std::vector<std::string> lines;
    // Taken by value because the line may be shortened and is then moved into the result.
    for (std::string message : capture.messages("storage")) {
        if (message.starts_with("Skipping unreadable") || message.starts_with("Could not decode")) {
            // Keeps the text up to and including the first colon: "Could not decode Bool at
            // firstLaunch: ..." becomes "Could not decode Bool at firstLaunch:". The decoder's
            // wording can then change without touching the expected lines. Without ": " in the
            // line, npos + 1 wraps to 0 and the result is empty, which fails the comparison.
            message = message.substr(0, message.find(": ") + 1);
        }
        lines.push_back(std::move(message));
    }
    return lines;
}

// What reading alone logs, in the order it is logged. Palette entries are read in key order, with
// upper case before lower case, so the entry "home-palette" comes after "ZZ-DUPLICATE". That is
// why the line about the display mode of palette A2, which it holds, is the last one.
const std::vector<std::string> kReadingLines{
    "Could not decode Bool at firstLaunch:",
    "Could not decode GlobalSettings at global:",
    "Skipping unreadable DisplayRecord at displays.broken-display:",
    "Skipping unreadable PaletteConfiguration at palettes.00000000-0000-0000-0000-0000000000A3:",
    "Skipping unreadable PaletteConfiguration at palettes.WRONG-KIND:",
    "Skipping duplicate PaletteConfiguration id in entry ZZ-DUPLICATE",
    "Could not decode displayMode for palette 00000000-0000-0000-0000-0000000000A2:",
};

TEST_F(DamagedDefaultsTest, LoadsWhatItCanRepairsWithLogLinesAndWritesBackOnlyTheRepairs) {
    // Must exist before the store is loaded, since loading is what logs.
    LogCapture capture;
    const auto store = loadStore();

    // The stored value is the text "no", not a Bool. It is read as absent, and an absent value
    // means a first launch.
    EXPECT_TRUE(store->isFirstLaunch());
    EXPECT_EQ(store->global(), GlobalSettings{});
    EXPECT_EQ(collect(store->displayRecords(), [](const auto& record) { return record.id; }),
              std::vector<Uuid>{uuidNumber(0xF1)});
    EXPECT_EQ(collect(store->palettes(), [](const auto& palette) { return palette.name; }),
              (std::vector<std::string>{"Work", "Home"}));
    // One field that cannot be decoded costs only that field: the palette A2 still loads, with
    // this display mode in place of the damaged one.
    EXPECT_EQ(store->palettes()[1].displayMode, PaletteDisplayMode::thisDisplay);
    // Names clash even when they differ only in case: "work" keeps its name, so "Work" has to
    // become "Work 2". The result is in name order, not identifier order.
    EXPECT_EQ(collect(store->paletteTemplates(), [](const auto& stored) { return stored.name; }),
              (std::vector<std::string>{"Palette", "Travel", "work", "Work 2"}));
    // Presets whose stored name is acceptable come first, by identifier: D1, D3 and D5. D2
    // ("Dock") and D4 (blanks) follow. "ocean" counts as acceptable by itself and is renamed later
    // because "Ocean" precedes it.
    EXPECT_EQ(collect(store->appearancePresets(), [](const auto& preset) { return preset.name; }),
              (std::vector<std::string>{"Ocean", "ocean 2", "Forest", "Dock 2", "My Appearance Preset"}));
    EXPECT_EQ(
        collect(store->itemCustomizations(), [](const auto& customization) { return customization.id; }),
        (std::vector<Uuid>{uuidNumber(0xE1), uuidNumber(0xE2), uuidNumber(0xE4), uuidNumber(0xE7), uuidNumber(0xE9)}));
    // Moved with its item to the only palette that holds it now.
    EXPECT_EQ(store->itemCustomizations()[1].target,
              ItemCustomizationTarget::paletteItem(uuidNumber(0xA2), uuidNumber(0xB3)));
    // The palette that cannot be read now still holds the item: its customization stays.
    EXPECT_EQ(store->itemCustomizations()[2].target,
              ItemCustomizationTarget::paletteItem(uuidNumber(0xA3), uuidNumber(0xB4)));

    std::vector<std::string> expected = kReadingLines;
    // Order matters here as well, since the whole list is compared. Template lines follow the old
    // names (empty, "  Travel", "Work") and so run C4, C3, C1. Preset lines follow the order in
    // which presets take precedence: D3, then D2 and D4.
    const std::vector<std::string> repairs{
        "Renamed palette template 00000000-0000-0000-0000-0000000000C4 from  to Palette while preserving its saved "
        "settings",
        "Renamed palette template 00000000-0000-0000-0000-0000000000C3 from   Travel to Travel while preserving its "
        "saved settings",
        "Renamed palette template 00000000-0000-0000-0000-0000000000C1 from Work to Work 2 while preserving its saved "
        "settings",
        "Skipping unreadable AppearancePreset at appearancePresets.00000000-0000-0000-0000-0000000000D6:",
        "Renamed appearance preset 00000000-0000-0000-0000-0000000000D3 from ocean to ocean 2 while preserving its "
        "saved appearance",
        "Renamed appearance preset 00000000-0000-0000-0000-0000000000D2 from Dock to Dock 2 while preserving its saved "
        "appearance",
        "Renamed appearance preset 00000000-0000-0000-0000-0000000000D4 from     to My Appearance Preset while "
        "preserving its saved appearance",
        "Skipping unreadable ItemCustomization at itemCustomizations.broken-customization:",
        "Recovered item customization from interrupted palette transfer at "
        "palette:00000000-0000-0000-0000-0000000000A2:item:00000000-0000-0000-0000-0000000000B3",
        "Removing item customization for missing target "
        "palette:00000000-0000-0000-0000-0000000000A9:item:00000000-0000-0000-0000-0000000000B9",
        "Skipping empty item customization 00000000-0000-0000-0000-0000000000E5",
        "Skipping duplicate item customization target "
        "palette:00000000-0000-0000-0000-0000000000A1:item:00000000-0000-0000-0000-0000000000B1",
    };
    expected.insert(expected.end(), repairs.begin(), repairs.end());
    // The first copy gets the number 1. The other test relies on this when it checks that no copy
    // with the number 2 appears.
    const std::filesystem::path kept = file().string() + ".damaged-1";
    // The domains displays, appearancePresets and itemCustomizations have unreadable entries too,
    // but those entries stay where they are in the file, so these domains are not named as
    // replaced or dropped.
    expected.push_back("Kept the settings as stored as " + kept.string() +
                       " before writing back what reading them replaced or dropped of global, palettes, firstLaunch");
    EXPECT_EQ(storageLines(capture), expected);
    EXPECT_EQ(store->keptStoredSettings(), (platform::StoredFormCopy{kept.string(), false, true}));
    // Renames keep everything and are notices; every line that reports damage or a loss is an error.
    for (const LogEntry& entry : capture.entries()) {
        EXPECT_EQ(entry.subsystem, "co.orvento.Zelmar") << entry;
        EXPECT_EQ(entry.category, "storage") << entry;
        EXPECT_EQ(entry.level, entry.message.starts_with("Renamed ") ? LogLevel::notice : LogLevel::error) << entry;
    }

    // Repairs are in the file, and nothing that could not be read is lost: entries that cannot be
    // read stay, and what the reading replaced or dropped is in the copy.
    const PlistDictionary customizations = stored("itemCustomizations");
    EXPECT_EQ(customizations.keys(),
              (std::vector<std::string>{uuidNumber(0xE1).uuidString(), uuidNumber(0xE2).uuidString(),
                                        uuidNumber(0xE4).uuidString(), uuidNumber(0xE7).uuidString(),
                                        uuidNumber(0xE9).uuidString(), "broken-customization"}));
    EXPECT_EQ(storedName("paletteTemplates", uuidNumber(0xC1)), "Work 2");
    EXPECT_EQ(storedName("paletteTemplates", uuidNumber(0xC3)), "Travel");
    EXPECT_EQ(storedName("appearancePresets", uuidNumber(0xD4)), "My Appearance Preset");
    EXPECT_TRUE(stored("appearancePresets").contains(uuidNumber(0xD6).uuidString()));
    const PlistDictionary palettes = stored("palettes");
    // The palette stored as "home-palette" is now under its own identifier, A2, and the duplicate
    // is gone. The two unreadable entries keep the keys they had.
    EXPECT_EQ(palettes.keys(),
              (std::vector<std::string>{"00000000-0000-0000-0000-0000000000A1", "00000000-0000-0000-0000-0000000000A2",
                                        "00000000-0000-0000-0000-0000000000A3", "WRONG-KIND"}));
    EXPECT_FALSE(palettes.find("00000000-0000-0000-0000-0000000000A1")
                     ->asDictionary()
                     ->contains("itemContextMenuIncludesPaletteActions"));
    // This local hides the member function file() for the rest of the test, which is why the path
    // of the copy was worked out earlier.
    const auto file = PreferenceFile(folder_.path(), kDomain).load();
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->contains("formatVersion"));
    EXPECT_TRUE(file->contains("SUEnableAutomaticChecks"));
    EXPECT_TRUE(file->contains("ZelmarVekMinimizedWindowsPendingEnableRequests"));
    EXPECT_EQ(*file->find("global"), encodePlist(GlobalSettings{}));
    // The damaged value is removed and not replaced by a default, so the next load finds no value
    // and has nothing to complain about.
    EXPECT_FALSE(file->contains("firstLaunch"));

    // The copy has the values as they were before loading, including the two of the wrong kind
    // that the store could only replace or remove.
    const Expected<PlistValue, Error> copy = readPlistFile(kept);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy->find("global"), PlistValue("damaged"));
    EXPECT_EQ(*copy->find("firstLaunch"), PlistValue("no"));
    EXPECT_EQ(copy->find("palettes")->asDictionary()->keys(),
              (std::vector<std::string>{"00000000-0000-0000-0000-0000000000A1", "home-palette", "ZZ-DUPLICATE",
                                        "00000000-0000-0000-0000-0000000000A3", "WRONG-KIND"}));
}

// The first load kept the file and wrote back what it replaced: the second finds nothing to
// repair, keeps nothing and writes nothing.
TEST_F(DamagedDefaultsTest, ASecondLoadOfTheRepairedFileWritesNothing) {
    const auto first = loadStore();
    const std::string repaired = readBytes(file());
    // Equal bytes would not reveal a rewrite with the same content; the modification time does.
    const auto modified = std::filesystem::last_write_time(file());

    // Opened after the first load, so that it holds the lines of the second load alone.
    LogCapture capture;
    const auto second = loadStore();

    EXPECT_EQ(readBytes(file()), repaired);
    EXPECT_EQ(std::filesystem::last_write_time(file()), modified);
    EXPECT_EQ(second->palettes(), first->palettes());
    EXPECT_EQ(second->paletteTemplates(), first->paletteTemplates());
    // Once every name is valid, presets come in identifier order.
    EXPECT_EQ(collect(second->appearancePresets(), [](const auto& preset) { return preset.name; }),
              (std::vector<std::string>{"Ocean", "Dock 2", "ocean 2", "My Appearance Preset", "Forest"}));
    EXPECT_EQ(second->itemCustomizations(), first->itemCustomizations());
    // Only unreadable entries are reported again, because they stay in the file as they were.
    // Renames, duplicates and the damaged firstLaunch, global and display mode were settled by the
    // first load and leave no line here.
    EXPECT_EQ(storageLines(capture),
              (std::vector<std::string>{
                  "Skipping unreadable DisplayRecord at displays.broken-display:",
                  "Skipping unreadable PaletteConfiguration at palettes.00000000-0000-0000-0000-0000000000A3:",
                  "Skipping unreadable PaletteConfiguration at palettes.WRONG-KIND:",
                  "Skipping unreadable AppearancePreset at appearancePresets.00000000-0000-0000-0000-0000000000D6:",
                  "Skipping unreadable ItemCustomization at itemCustomizations.broken-customization:"}));
    EXPECT_EQ(second->keptStoredSettings(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".damaged-2"));
}

} // namespace
} // namespace zelmar::testing
