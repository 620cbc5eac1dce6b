// What a load does with stored settings it cannot keep as they are: it keeps the file as it was
// beside it, writes back what it read, and says where the copy is; what it can keep costs nothing.

#include "store/core/palette_load_bound.h"
#include "store/defaults/user_defaults_backend.h"
#include "store/zelmar_store.h"
#include "support/store/store_fixture.h"
#include "support/temporary_folder.h"

#include "foundation/atomic_file.h"
#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "platform/linux/preferences/file_preferences.h"
#include "platform/linux/preferences/preference_file.h"
#include "platform/system/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelmar::testing {
namespace {

using platform::StoredFormCopy;
using platform::linux_host::FilePreferences;
using platform::linux_host::PreferenceFile;
using test_support::TemporaryFolder;

const std::string kDomain(platform::kReleaseBundleIdentifier);

// A palette as the store writes it.
PlistValue storedPalette() {
    return encodePlist(makePalette(1, "Work"));
}

// Settings of one palette after a completed first launch.
PlistDictionary withPalette(PlistValue palette) {
    PlistDictionary palettes;
    palettes.set(test_support::uuidNumber(1).uuidString(), std::move(palette));
    PlistDictionary contents;
    contents.set("palettes", PlistValue(std::move(palettes)));
    contents.set("firstLaunch", false);
    return contents;
}

class KeptSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder_.path() / PreferenceFile::fileName(kDomain); }
    std::filesystem::path copy(int number) const { return file().string() + ".damaged-" + std::to_string(number); }

    // Writes the settings file as another program (or a damaged disk) left it.
    void store(const PlistDictionary& contents) {
        ASSERT_TRUE(writeFileAtomically(file(), writePlist(PlistValue(contents), PlistFormat::binary).value()));
    }
    PlistDictionary stored() const { return PreferenceFile(folder_.path(), kDomain).load().value(); }

    std::unique_ptr<ZelmarStore> load() {
        preferences_ = std::make_unique<FilePreferences>(folder_.path(), main_);
        ZelmarStore::Configuration configuration;
        configuration.backend = std::make_shared<UserDefaultsBackend>(preferences_->domain(kDomain));
        return ZelmarStore::load(std::move(configuration));
    }

    TemporaryFolder folder_;
    ManualExecutor main_;
    std::unique_ptr<FilePreferences> preferences_;
};

struct LossCase {
    const char* label;
    std::function<PlistDictionary()> contents;
    const char* lost;
    // What the file holds once the load wrote back what it read.
    std::function<void(const PlistDictionary&)> expectRepaired;
};

std::vector<LossCase> lossCases() {
    return {
        {"top-level values of the wrong kinds",
         [] {
             return PlistDictionary{{"global", 7}, {"displays", PlistValue::array({1, 2})}, {"palettes", "oops"}};
         },
         "global, displays, palettes",
         [](const PlistDictionary& repaired) {
             EXPECT_EQ(*repaired.find("global"), encodePlist(GlobalSettings{}));
             EXPECT_EQ(*repaired.find("displays"), PlistValue(PlistDictionary{}));
             EXPECT_EQ(*repaired.find("palettes"), PlistValue(PlistDictionary{}));
         }},
        {"a mistyped value inside a palette",
         [] {
             PlistValue palette = storedPalette();
             palette.set("hideDuringGameMode", "sometimes");
             return withPalette(palette);
         },
         "palettes",
         [](const PlistDictionary& repaired) {
             const PlistValue& palette =
                 *repaired.find("palettes")->asDictionary()->find(test_support::uuidNumber(1).uuidString());
             EXPECT_EQ(*palette.find("hideDuringGameMode"), PlistValue(true)) << "its default";
         }},
        {"a first-launch flag that is no Boolean",
         [] {
             PlistDictionary contents = withPalette(storedPalette());
             contents.set("firstLaunch", "no");
             return contents;
         },
         "firstLaunch", [](const PlistDictionary& repaired) { EXPECT_FALSE(repaired.contains("firstLaunch")); }},
    };
}

TEST_F(KeptSettingsTest, WhatTheReadReplacesIsKeptAsStoredOnceAndThenWrittenAsRead) {
    for (const LossCase& loss : lossCases()) {
        SCOPED_TRACE(loss.label);
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        store(loss.contents());
        const Bytes original = readFile(file()).value();

        LogCapture capture;
        const auto store = load();

        EXPECT_EQ(store->keptStoredSettings(), (StoredFormCopy{copy(1).string(), false, true}));
        EXPECT_EQ(readFile(copy(1)).value(), original) << "the copy holds the bytes as read";
        const std::vector<std::string> lines = capture.messages("storage");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Kept the settings as stored as " + copy(1).string() +
                                    " before writing back what reading them replaced or dropped of " + loss.lost);
        loss.expectRepaired(stored());

        // What was written back reads as it was written: the next start keeps nothing more.
        const auto again = load();
        EXPECT_EQ(again->keptStoredSettings(), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(copy(2)));
    }
}

// Settings the store wrote, or an older version's that lack newer fields, are kept as they are:
// no copy, and nothing is written at load.
TEST_F(KeptSettingsTest, SettingsReadWhollyAreNeitherCopiedNorWritten) {
    PlistValue older = storedPalette();
    older.asDictionary()->erase("hideDuringGameMode");
    for (const auto& [label, contents] : std::vector<std::pair<std::string, PlistDictionary>>{
             {"as the store writes them", withPalette(storedPalette())},
             {"lacking a newer field", withPalette(older)}}) {
        SCOPED_TRACE(label);
        store(contents);
        const auto modified = std::filesystem::last_write_time(file());

        const auto store = load();

        EXPECT_EQ(store->keptStoredSettings(), std::nullopt);
        EXPECT_FALSE(std::filesystem::exists(copy(1)));
        EXPECT_EQ(std::filesystem::last_write_time(file()), modified);
        EXPECT_EQ(store->palettes().size(), 1u);
    }
}

// What a load leaves out beyond its bound (palettes past the count, items past a palette's) is
// kept stored and written back: no loss, so no copy, and nothing is written at load.
TEST_F(KeptSettingsTest, WhatLiesBeyondTheLoadsBoundIsNoLoss) {
    PlistDictionary palettes;
    for (std::size_t number = 1; number <= PaletteLoadBound::kPalettes + 2; ++number) {
        PaletteConfiguration palette = makePalette(static_cast<int>(number), "Palette " + std::to_string(number));
        if (number == 1) {
            for (std::size_t index = 0; index < PaletteLoadBound::kItemsPerPalette + 5; ++index) {
                PaletteItem item = PaletteItem::makeBareItem(test_support::uuidNumber(100000 + static_cast<int>(index)),
                                                             PaletteItemKind::file);
                item.path = "/Users/alex/File " + std::to_string(index);
                palette.items.push_back(std::move(item));
            }
        }
        palettes.set(palette.id.uuidString(), encodePlist(palette));
    }
    PlistDictionary contents;
    contents.set("palettes", PlistValue(std::move(palettes)));
    contents.set("firstLaunch", false);
    store(contents);
    const auto modified = std::filesystem::last_write_time(file());

    const auto store = load();

    EXPECT_EQ(store->palettes().size(), PaletteLoadBound::kPalettes);
    EXPECT_EQ(store->keptStoredSettings(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(copy(1)));
    EXPECT_EQ(std::filesystem::last_write_time(file()), modified);
}

// What the reading puts in its one form (a fraction a corner anchor implies) and what the load's
// own rules change in what it read (a name made unique) keep everything: no copy, and the repair
// written back as ever.
TEST_F(KeptSettingsTest, TheLoadsRepairsOfWhatItReadKeepNoCopy) {
    PaletteConfiguration unnormalized = makePalette(1, "Work");
    unnormalized.edge = PaletteEdge::right;
    unnormalized.relativePlacement = PaletteRelativePlacement{PaletteAnchor::cornerMax, 0, std::nullopt};
    PlistDictionary contents = withPalette(encodePlist(unnormalized));
    PlistDictionary templates;
    for (const int number : {1, 2}) {
        PaletteTemplate stored;
        stored.id = test_support::uuidNumber(100 + number);
        stored.name = "Travel";
        templates.set(stored.id.uuidString(), encodePlist(stored));
    }
    contents.set("paletteTemplates", PlistValue(std::move(templates)));
    store(contents);

    const auto store = load();

    EXPECT_EQ(store->keptStoredSettings(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(copy(1)));
    EXPECT_EQ(store->paletteTemplates().at(1).name, "Travel 2");
}

TEST_F(KeptSettingsTest, SettingsThatCannotBeReadAreMovedAsideAtLoadAndNamed) {
    ASSERT_TRUE(writeFileAtomically(file(), bytesFromString("not a property list")));

    LogCapture capture;
    const auto store = load();

    EXPECT_TRUE(store->isFirstLaunch());
    EXPECT_EQ(store->keptStoredSettings(), (StoredFormCopy{copy(1).string(), true, true}));
    EXPECT_EQ(readFile(copy(1)).value(), bytesFromString("not a property list"));
    EXPECT_FALSE(std::filesystem::exists(file()));
    const std::vector<std::string> lines = capture.messages("storage");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "The settings could not be read and start anew; they are kept as " + copy(1).string());
}

// Without a copy, nothing is written sooner than it would be: the stored form stays as it was.
TEST_F(KeptSettingsTest, WhenNoCopyCanBeKeptTheLossIsNotWrittenBack) {
    PlistDictionary contents = withPalette(storedPalette());
    contents.set("global", 7);
    store(contents);
    const Bytes original = readFile(file()).value();
    // Every name a copy may take holds another file.
    for (int number = 1; number <= 1000; ++number) {
        ASSERT_TRUE(writeFileAtomically(copy(number), bytesFromString("an earlier copy")));
    }

    LogCapture capture;
    const auto store = load();

    EXPECT_EQ(store->keptStoredSettings(), std::nullopt);
    EXPECT_EQ(readFile(file()).value(), original);
    const std::vector<std::string> lines = capture.messages("storage");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Could not keep the settings as stored before replacing what reading them "
                                         "could not keep of global: "))
        << lines.back();
}

} // namespace
} // namespace zelmar::testing
