// The steps of loading one by one: first launch, processing orders, and each repair with what it
// logs and writes back.

#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"
#include "foundation/plist/xml_plist.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace zelmar::testing {
namespace {

// The presets differ only in identifier and name, so the order and the renames the tests see can
// come from nothing else.
AppearancePreset makePreset(int number, std::string name) {
    return {uuidNumber(number), std::move(name), PaletteAppearance{}};
}

// Stores the records under their ids, with names stored exactly as given.
template <typename R> PlistDictionary entries(const std::vector<R>& records) {
    PlistDictionary stored;
    for (const R& record : records) {
        PlistDictionary entry = *encodePlist(record).asDictionary();
        // The name is put in after encoding, so blanks, overlong text and other names under test
        // reach the store untouched whatever encoding does to them. Records without a name, such
        // as item customizations, skip this branch at compile time.
        if constexpr (requires { record.name; }) {
            entry.set("name", record.name);
        }
        stored.set(record.id.uuidString(), std::move(entry));
    }
    return stored;
}

template <typename R> std::vector<std::string> names(const std::vector<R>& records) {
    std::vector<std::string> result;
    for (const R& record : records) {
        result.push_back(record.name);
    }
    return result;
}

// Sets or removes an environment variable for one test.
class ScopedEnvironment {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may no longer be valid after setenv or unsetenv.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* previous = std::getenv(name)) {
            previous_ = previous;
        }
        // A null value removes the variable. The 1 lets setenv replace a value that is already
        // there.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Puts back the old value, or removes the variable if it was not set before, so that later
    // tests in the same process see the environment unchanged.
    ~ScopedEnvironment() { previous_ ? ::setenv(name_, previous_->c_str(), 1) : ::unsetenv(name_); }

private:
    // Held as a pointer and used again in the destructor, so the text must outlive the object. The
    // tests pass literals.
    const char* name_;
    // Empty means that the variable was not set, which is different from being set to an empty
    // string.
    std::optional<std::string> previous_;
};

// Absence of data is not damage: defaults are used, and loading does not store them. The second
// half shows that a stored false is what ends the first launch.
TEST_F(StoreTest, AnEmptyDomainIsAFirstLaunchWithDefaultsAndWritesNothing) {
    const auto store = loadStore();
    EXPECT_TRUE(store->isFirstLaunch());
    EXPECT_TRUE(store->firstLaunchIsPending());
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(store->global(), GlobalSettings{});
    EXPECT_TRUE(store->palettes().empty() && store->itemCustomizations().empty());
    EXPECT_TRUE(backend_->writes.empty());

    backend_->preset("firstLaunch", false);
    const auto completed = loadStore();
    EXPECT_FALSE(completed->isFirstLaunch());
    EXPECT_FALSE(completed->firstLaunchIsPending());
}

// An explicit setting wins over the environment. With the variable set, no setting gives false and
// an explicit true gives true; with it unset, no setting gives true and an explicit false gives
// false.
TEST_F(StoreTest, FirstLaunchCompletionIsPersistedUnlessUnderTheTestHarnessOrToldOtherwise) {
    // Builds the configuration by hand because the setting under test has three states: true,
    // false and not given.
    const auto load = [&](std::optional<bool> persists) {
        ZelmarStore::Configuration configuration;
        configuration.backend = backend_;
        configuration.persistsFirstLaunchCompletion = persists;
        return ZelmarStore::load(std::move(configuration))->persistsFirstLaunchCompletion();
    };
    {
        // Lives only in this block, so the variable is restored before the next part removes it.
        const ScopedEnvironment harness("XCTestConfigurationFilePath", "/tmp/run.xctestconfiguration");
        EXPECT_FALSE(load(std::nullopt));
        EXPECT_TRUE(load(true));
    }
    // Removes the variable explicitly, because the process running the tests may have it set
    // itself.
    const ScopedEnvironment plain("XCTestConfigurationFilePath", nullptr);
    EXPECT_TRUE(load(std::nullopt));
    EXPECT_FALSE(load(false));
}

// The keys A, B, C hold the identifiers 2, 1, 3, so loading in key order would give 2, 1, 3. The
// expected order 1, 2, 3 can only come from sorting by identifier. The last check shows that a key
// that differs from the record's identifier is not by itself a reason to write.
TEST_F(StoreTest, RecordsLoadInIdentifierOrderWhateverTheirStoredKeys) {
    backend_->preset("palettes", PlistDictionary{{"A", encodePlist(makePalette(2))},
                                                 {"B", encodePlist(makePalette(1))},
                                                 {"C", encodePlist(makePalette(3))}});
    backend_->preset("displays",
                     PlistDictionary{{"A", encodePlist(makeDisplay(9))}, {"B", encodePlist(makeDisplay(4))}});
    const auto store = loadStore();

    std::vector<Uuid> palettes;
    for (const auto& palette : store->palettes()) {
        palettes.push_back(palette.id);
    }
    EXPECT_EQ(palettes, (std::vector{uuidNumber(1), uuidNumber(2), uuidNumber(3)}));
    EXPECT_EQ(store->displayRecords()[0].id, uuidNumber(4));
    EXPECT_TRUE(backend_->writes.empty());
}

// Both entries hold identifier 1, and the digits of the first key sort before "ZZ". The first
// entry cannot be read, yet it still claims its identifier. If it did not, "Older" would load and
// the next write would store it under the very key of the newer entry.
TEST_F(StoreTest, AnOlderCopyUnderALaterKeyNeverReplacesAnEntryOfANewerVersion) {
    PlistDictionary newer = *encodePlist(makePalette(1, "Newer")).asDictionary();
    newer.set("schemaVersion", 99);
    const std::string key = uuidNumber(1).uuidString();
    backend_->preset("palettes", PlistDictionary{{key, newer}, {"ZZ", encodePlist(makePalette(1, "Older"))}});
    LogCapture capture;
    const auto store = loadStore();

    EXPECT_TRUE(store->palettes().empty());
    const auto messages = capture.messages("storage");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].starts_with("Skipping unreadable PaletteConfiguration at palettes." + key + ": "));
    EXPECT_EQ(messages[1], "Skipping duplicate PaletteConfiguration id in entry ZZ");
    // Loading leaves the palettes as they are here, so the domain is marked by hand to see what a
    // write would produce: the newer entry untouched and no trace of the duplicate.
    store->markDirty({ZelmarStore::Domain::palettes});
    store->flushPendingWrites();
    EXPECT_EQ(storedEntries("palettes"), (PlistDictionary{{key, newer}}));
}

// Both keys hold the same palette identifier, so the name that loads shows which key was read
// first. The log line still gives the losing key in the decomposed form in which it was stored.
TEST_F(StoreTest, EntryKeysCompareInTheirComposedForm) {
    // Decomposed, "e" and a combining accent sort before "f"; composed, "é" sorts after it.
    backend_->preset("palettes", PlistDictionary{{"e\u0301", encodePlist(makePalette(1, "Accented key"))},
                                                 {"f", encodePlist(makePalette(1, "Plain key"))}});
    LogCapture capture;
    const auto store = loadStore();
    EXPECT_EQ(store->palettes()[0].name, "Plain key");
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"Skipping duplicate PaletteConfiguration id in entry e\u0301"});
}

// One change leads to another: the global exclusion removes the mail item from palette 1, and
// customization 7 then has no target and is removed as well. The repeated load shows that the
// result is stable.
TEST_F(StoreTest, PalettesAreWrittenBackAtTheEndOnlyWhenNormalizationChangedThem) {
    GlobalSettings global;
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.mail"};
    backend_->preset("global", encodePlist(global));
    PaletteConfiguration palette = makePalette(1);
    PaletteItem mail = PaletteItem::makeBareItem(uuidNumber(60), PaletteItemKind(std::string(PaletteItemKind::app)));
    // The exclusion is matched against this bundle identifier; the rest of the item is bare.
    mail.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail");
    palette.items = {mail};
    backend_->preset("palettes", entries(std::vector{palette, makePalette(2)}));
    backend_->preset("itemCustomizations", entries(std::vector{makeItemCustomization(7, palette.id, mail.id)}));
    const auto store = loadStore();

    EXPECT_TRUE(store->palettes()[0].items.empty());
    EXPECT_TRUE(store->itemCustomizations().empty());
    // The customizations are written before the palettes, although it is the change to the
    // palettes that makes them obsolete.
    EXPECT_EQ(backend_->writtenKeys(), (std::vector<std::string>{"itemCustomizations", "palettes"}));
    backend_->writes.clear();
    (void)loadStore();
    EXPECT_TRUE(backend_->writes.empty());
}

// Five palettes cover the cases side by side: one with nothing to change, one with an exclusion of
// its own, one with the same item but no exclusion, and two with deferred exclusions. The
// identifiers run from 1 to 5 in the order of the list, so loaded[i] can be compared with
// stored[i].
TEST_F(StoreTest, OnlyThePalettesNormalizationChangesAreReplacedAmongThoseItLeavesAlone) {
    // "customAppId:" and the Base64 text of "Custom".
    const std::string customKey = "customAppId:Q3VzdG9t";
    const SavedApplicationDescriptor custom{"com.example.custom", "Custom", std::nullopt};
    PaletteItem mail = PaletteItem::makeBareItem(uuidNumber(60), PaletteItemKind(std::string(PaletteItemKind::app)));
    mail.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail");

    PaletteConfiguration ownExclusion = makePalette(2, "Own exclusion");
    // The exclusion list and the mode are set together. The palette "Plain" holds the same mail
    // item without either and must keep it.
    ownExclusion.runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
    ownExclusion.excludedRunningApplicationBundleIdentifiers = {"com.example.mail"};
    ownExclusion.items = {mail};
    PaletteConfiguration deferredNowKnown = makePalette(4, "Deferred, now known");
    deferredNowKnown.runningApplicationPositions = {{customKey, 2}};
    deferredNowKnown.runningApplicationClaimMetadata = {{customKey, custom}};
    // The saved data for this key names the bundle com.example.custom, and so does the deferred
    // exclusion. The two match, so the exclusion can be applied while loading.
    deferredNowKnown.deferredRunningApplicationClaimExclusions = {{customKey, {"com.example.custom"}}};
    PaletteConfiguration deferredOther = deferredNowKnown;
    deferredOther.id = uuidNumber(5);
    deferredOther.name = "Deferred, another";
    // Here the saved data names com.example.custom but the exclusion waits for com.example.other.
    // The question is settled as well, only with the opposite answer.
    deferredOther.deferredRunningApplicationClaimExclusions = {{customKey, {"com.example.other"}}};
    PaletteConfiguration plain = makePalette(3, "Plain");
    plain.items = {mail};
    const std::vector<PaletteConfiguration> stored{makePalette(1), ownExclusion, plain, deferredNowKnown,
                                                   deferredOther};
    backend_->preset("palettes", entries(stored));
    const auto store = loadStore();

    const std::vector<PaletteConfiguration>& loaded = store->palettes();
    ASSERT_EQ(loaded.size(), stored.size());
    EXPECT_EQ(loaded[0], stored[0]);
    EXPECT_TRUE(loaded[1].items.empty());
    EXPECT_EQ(loaded[1].name, ownExclusion.name);
    EXPECT_EQ(loaded[2], plain);
    // The exclusion waiting for the custom application's bundle now takes its position and data.
    EXPECT_TRUE(loaded[3].runningApplicationPositions.empty());
    EXPECT_TRUE(loaded[3].runningApplicationClaimMetadata.empty());
    EXPECT_TRUE(loaded[3].deferredRunningApplicationClaimExclusions.empty());
    // With no match, the position and the saved data stay, and just the deferred entry goes, since
    // there is nothing left to wait for.
    PaletteConfiguration settled = deferredOther;
    settled.deferredRunningApplicationClaimExclusions.clear();
    EXPECT_EQ(loaded[4], settled);
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"palettes"});

    backend_->writes.clear();
    // Loading again from what was written gives the same palettes, so normalization has nothing
    // more to do on its own result.
    EXPECT_EQ(loadStore()->palettes(), loaded);
    EXPECT_TRUE(backend_->writes.empty());
}

TEST_F(StoreTest, ClashingAndBlankTemplateNamesAreMadeUniqueAndWrittenBack) {
    // Among equal names the smallest identifier keeps its name, whatever the stored order. In the
    // second case template 2 cannot become "Work 2", because template 3 already has that name, so
    // it becomes "Work 3". In the fourth, blanks fall back to "Palette", which clashes with
    // "palette" despite the case and becomes "Palette 2". The last case has valid names: it is
    // sorted by name but nothing is renamed or written.
    const struct {
        std::vector<PaletteTemplate> stored;
        std::vector<std::string> loaded;
        std::vector<std::string> renames;
    } cases[] = {
        {{makeTemplate(2, "Work"), makeTemplate(1, "Work")},
         {"Work", "Work 2"},
         {"00000000-0000-0000-0000-000000000002 from Work to Work 2"}},
        {{makeTemplate(1, "Work"), makeTemplate(2, "Work"), makeTemplate(3, "Work 2")},
         {"Work", "Work 2", "Work 3"},
         {"00000000-0000-0000-0000-000000000002 from Work to Work 3"}},
        {{makeTemplate(1, "  Work")}, {"Work"}, {"00000000-0000-0000-0000-000000000001 from   Work to Work"}},
        {{makeTemplate(1, " \n"), makeTemplate(2, "palette")},
         {"palette", "Palette 2"},
         {"00000000-0000-0000-0000-000000000001 from  \n to Palette 2"}},
        {{makeTemplate(1, "Work"), makeTemplate(2, "Home")}, {"Home", "Work"}, {}},
    };
    for (const auto& [stored, loaded, renames] : cases) {
        backend_->preset("paletteTemplates", entries(stored));
        // The backend is shared by all the cases, so the writes of the case before are cleared
        // first.
        backend_->writes.clear();
        LogCapture capture;
        const auto store = loadStore();

        EXPECT_EQ(names(store->paletteTemplates()), loaded);
        std::vector<std::string> expected;
        for (const std::string& rename : renames) {
            expected.push_back("Renamed palette template " + rename + " while preserving its saved settings");
        }
        EXPECT_EQ(capture.messages("storage"), expected);
        EXPECT_EQ(backend_->writtenKeys(),
                  renames.empty() ? std::vector<std::string>{} : std::vector<std::string>{"paletteTemplates"});
        // Loads from what the first load left behind. The same names must come out, or a rename
        // would lead to another at each start.
        EXPECT_EQ(names(loadStore()->paletteTemplates()), loaded);
    }
}

// Loading keeps a template's settings in their stored form when they are exactly what the decoded
// settings write. Either way, a later write of the domain puts back what writing every template
// decoded would: the migrated form, the repaired one, and the unreadable entry as it was.
TEST_F(StoreTest, TemplatesHeldAsStoredWriteBackWhatDecodedTemplatesWould) {
    // Each template gets one divider with its own identifier (101 for template 1), so that its
    // settings have an item that can be altered below.
    const auto withItem = [](int number, std::string name) {
        PaletteConfiguration palette = makePalette(number);
        palette.items = {PaletteItem::makeDivider(uuidNumber(100 + number))};
        PaletteTemplate made = makeTemplate(number, std::move(name));
        made.settings = PaletteTemplateSettings::fromConfiguration(palette);
        return made;
    };
    const PlistDictionary written =
        entries(std::vector{withItem(1, "Work"), withItem(2, "Home"), withItem(3, "Travel"), withItem(4, "Broken")});
    PlistDictionary stored = written;
    // Returns a reference into the stored dictionary, so the edits below change it in place. They
    // have to come before it is handed to the backend.
    const auto settingsOf = [&](int number) -> PlistDictionary& {
        return *stored.find(uuidNumber(number).uuidString())->find("settings")->asDictionary();
    };
    (*settingsOf(2).find("items")->asArray())[0].set("folderContentsSort", "name");
    // Template 3 lacks a key that its decoded settings would write. The stored form is then no
    // longer exactly what would be written, so it must not be held as it is.
    settingsOf(3).erase("reserveSpaceInMacOS");
    // Makes template 4 unreadable. It does not load, but its entry has to survive later writes.
    settingsOf(4).set("varyByDisplay", "all");
    backend_->preset("paletteTemplates", stored);

    LogCapture capture;
    const auto store = loadStore();
    main_.runUntilIdle();
    // The single line is for template 4; the migrated and the repaired template load without a
    // message.
    EXPECT_EQ(capture.messages("storage").size(), 1u);
    // Three answers: true if the settings are still in their stored form, false if they were
    // decoded, and none if the template did not load. Template 2 gives true because removing the
    // legacy key leaves exactly what its settings would write.
    const auto heldAsStored = [&](int number) {
        const auto& templates = store->paletteTemplates();
        const auto found = std::ranges::find(templates, uuidNumber(number), &PaletteTemplate::id);
        return found != templates.end() ? std::optional(found->settings.storedForm() != nullptr) : std::nullopt;
    };
    EXPECT_EQ(heldAsStored(1), true);
    EXPECT_EQ(heldAsStored(2), true);
    EXPECT_EQ(heldAsStored(3), false);
    EXPECT_EQ(heldAsStored(4), std::nullopt);

    // Renaming one template writes the whole domain, and the check below reads the backend with no
    // flush in between.
    ASSERT_TRUE(store->renamePaletteTemplate(uuidNumber(1), "Office"));
    // Settings decoded from the repaired and the migrated forms write what was first written.
    PlistDictionary expected = written;
    expected.find(uuidNumber(1).uuidString())->set("name", "Office");
    expected.set(uuidNumber(4).uuidString(), *stored.find(uuidNumber(4).uuidString()));
    const PlistDictionary rewritten = storedEntries("paletteTemplates");
    // The loop walks the expected entries only, so an extra entry in the result would go unseen
    // without this check.
    EXPECT_EQ(rewritten.size(), expected.size());
    for (const auto& [key, entry] : expected) {
        SCOPED_TRACE(key.str());
        const PlistValue* found = rewritten.find(key);
        ASSERT_NE(found, nullptr);
        // Compared as XML text, so the check covers the form in which the entries are written out.
        EXPECT_EQ(plist::writeXmlPlist(*found), plist::writeXmlPlist(entry));
    }
}

TEST_F(StoreTest, PresetNamesAreRepairedValidOnesFirstAndKeepWithinTheLimit) {
    const std::string eighty(80, 'o');
    // 77 letters, a blank and two letters make exactly 80 characters, so that cutting the name to
    // 78 ends it on the blank.
    const std::string cutAtSpace = std::string(77, 'p') + " pp";
    // A name may have at most 80 characters including its number. 80 letters are cut to 78 to make
    // room for " 2". The name with the blank is cut to 78 too, loses the blank at its end and gets
    // " 2", which makes 79. "Dock" and "Default" are not accepted as they stand and get a number
    // even with no clash. A blank name takes the default name, or its next free number.
    const struct {
        std::vector<AppearancePreset> stored;
        std::vector<std::string> loaded;
    } cases[] = {
        {{makePreset(1, "Dock"), makePreset(2, "Ocean")}, {"Ocean", "Dock 2"}},
        {{makePreset(1, ""), makePreset(2, "My Appearance Preset")},
         {"My Appearance Preset", "My Appearance Preset 2"}},
        {{makePreset(1, eighty), makePreset(2, eighty)}, {eighty, std::string(78, 'o') + " 2"}},
        {{makePreset(1, cutAtSpace), makePreset(2, cutAtSpace)}, {cutAtSpace, std::string(77, 'p') + " 2"}},
        {{makePreset(1, "Default"), makePreset(2, "  ")}, {"Default 2", "My Appearance Preset"}},
    };
    for (const auto& [stored, loaded] : cases) {
        backend_->preset("appearancePresets", entries(stored));
        backend_->writes.clear();
        const auto store = loadStore();
        EXPECT_EQ(names(store->appearancePresets()), loaded);
        EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"appearancePresets"});
    }
}

// "Ocean" is the one acceptable name and comes first in spite of identifier 2. The empty name,
// "Default" and the name of 81 characters, one over the limit, follow by identifier: 1, 3, 4.
TEST_F(StoreTest, PresetsPrecedeByValidNameThenIdentifier) {
    const std::vector<AppearancePreset> presets{makePreset(3, "Default"), makePreset(1, ""), makePreset(2, "Ocean"),
                                                makePreset(4, std::string(81, 'x'))};
    std::vector<AppearancePreset> sorted = presets;
    std::stable_sort(sorted.begin(), sorted.end(), ZelmarStore::appearancePresetPrecedes);
    EXPECT_EQ(names(sorted), (std::vector<std::string>{"Ocean", "", "Default", std::string(81, 'x')}));
}

// Customization 9 points to palette 3, which does not exist. Its item 50 is in palettes 1 and 2,
// so there is no single palette to move it to, and it is removed. Customizations 8 and 7 share a
// target, and 7 stays as the smaller identifier.
TEST_F(StoreTest, CustomizationsOfItemsInSeveralOtherPalettesAreRemovedAndRepeatedTargetsKeepTheSmallestId) {
    PaletteConfiguration first = makePalette(1);
    PaletteConfiguration second = makePalette(2);
    first.items =
        second.items = {PaletteItem::makeBareItem(uuidNumber(50), PaletteItemKind(std::string(PaletteItemKind::app)))};
    backend_->preset("palettes", entries(std::vector{first, second}));
    const auto kept = makeItemCustomization(7, first.id, uuidNumber(50));
    backend_->preset("itemCustomizations",
                     entries(std::vector{makeItemCustomization(9, uuidNumber(3), uuidNumber(50)),
                                         makeItemCustomization(8, first.id, uuidNumber(50)), kept}));
    LogCapture capture;
    const auto store = loadStore();

    EXPECT_EQ(store->itemCustomizations(), std::vector{kept});
    // The item number 50 appears as 32 in these lines because identifiers are written in
    // hexadecimal.
    EXPECT_EQ(capture.messages("storage"),
              (std::vector<std::string>{"Skipping duplicate item customization target "
                                        "palette:00000000-0000-0000-0000-000000000001:item:00000000-0000-0000-0000-"
                                        "000000000032",
                                        "Removing item customization for missing target "
                                        "palette:00000000-0000-0000-0000-000000000003:item:00000000-0000-0000-0000-"
                                        "000000000032"}));
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"itemCustomizations"});
}

} // namespace
} // namespace zelmar::testing
