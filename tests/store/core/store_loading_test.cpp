/*
 * Checks what the store makes of stored data at load time: which of several entries for one record
 * wins, what happens to entries it cannot read, what migration removes and what normalization
 * writes back. A test puts raw values into the shared backend, loads a store and compares the
 * records, the captured log lines and the backend's content. A log capture has to be opened before
 * the load it observes. To see what a later write would store, a test marks the domain dirty and
 * then flushes. The backend outlives the stores, so a second load starts from what the first one
 * left.
 */
#include "support/store/store_fixture.h"

#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/logging/log_sink.h"
#include "support/foundation/held_executor.h"

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace zelmar::testing {
namespace {

using Domain = ZelmarStore::Domain;

PlistValue storedPalette(int number, std::string name = "Palette") {
    return encodePlist(makePalette(number, std::move(name)));
}

// Keys are read as AAA, ZZZ, b-lower, since upper case sorts before lower case. Identifier 1
// therefore comes from ZZZ, and b-lower is the duplicate. The loaded palettes are then in
// identifier order, which puts 1 first although AAA was read before it.
TEST_F(StoreTest, EntriesLoadInKeyOrderAndTheSmallestKeyOfAnIdWins) {
    const std::string id = uuidNumber(1).uuidString();
    backend_->preset("palettes", PlistDictionary{{"b-lower", storedPalette(1, "Lower key")},
                                                 {"ZZZ", storedPalette(1, "Upper key")},
                                                 {"AAA", storedPalette(2, "Other")}});
    // A domain that is not a dictionary at all loads as empty. The log check below shows that this
    // adds no line.
    backend_->preset("displays", "not a dictionary");
    LogCapture capture;
    const auto store = loadStore();

    ASSERT_EQ(store->palettes().size(), 2u);
    EXPECT_EQ(store->palettes()[0].name, "Upper key");
    EXPECT_EQ(store->palettes()[1].name, "Other");
    EXPECT_TRUE(store->displayRecords().empty());
    EXPECT_EQ(capture.messages("storage"),
              std::vector<std::string>{"Skipping duplicate PaletteConfiguration id in entry b-lower"});

    store->markDirty({Domain::palettes});
    store->flushPendingWrites();
    const PlistDictionary stored = storedEntries("palettes");
    // Writing uses the identifiers as keys, so the three original keys disappear and each palette
    // is left with one entry.
    EXPECT_EQ(stored.keys(), (std::vector<std::string>{id, uuidNumber(2).uuidString()}));
}

TEST_F(StoreTest, UnreadableEntriesAreLoggedKeptAndWrittenBackWithEveryWrite) {
    // A palette entry with this schema version cannot be read here. It must come back from later
    // writes exactly as it was.
    const PlistValue newerVersion(PlistDictionary{{"id", uuidNumber(7).uuidString()}, {"schemaVersion", 3}});
    backend_->preset("palettes", PlistDictionary{{"NEWER", newerVersion}, {"OK", storedPalette(1)}});
    LogCapture capture;
    auto store = loadStore();

    ASSERT_EQ(store->palettes().size(), 1u);
    const auto messages = capture.messages("storage");
    // An assertion and not an expectation, because the next line indexes the list.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Skipping unreadable PaletteConfiguration at palettes.NEWER: ")) << messages[0];

    // Even with no palettes left, the unreadable entry is written: deleting all records must not
    // delete what was never loaded.
    store->setPalettes({});
    store->markDirty({Domain::palettes});
    store->flushPendingWrites();
    EXPECT_EQ(storedEntries("palettes"), (PlistDictionary{{"NEWER", newerVersion}}));

    // New records are written beside the unreadable entry, which keeps its own key.
    store->setPalettes({makePalette(5)});
    store->markDirty({Domain::palettes});
    store->flushPendingWrites();
    EXPECT_EQ(storedEntries("palettes").keys(), (std::vector<std::string>{uuidNumber(5).uuidString(), "NEWER"}));
}

// A record stored under another record's key is written under its own id. An unreadable entry
// already under that key moves under the id it holds (or beside its key), never overwritten.
TEST_F(StoreTest, AnUnreadableEntryUnderTheKeyOfARecordsIdMovesAsideAndIsNeverLost) {
    const std::string first = uuidNumber(1).uuidString();
    const std::string third = uuidNumber(3).uuidString();
    // Holds the identifier of the third key. That key becomes free when the palette stored there
    // is written under its own identifier, so the two entries change places.
    const PlistValue newerWithID(PlistDictionary{{"id", third}, {"schemaVersion", 99}});
    // Has no identifier to move to, so it goes beside its old key, with " 2" added to it.
    const PlistValue newerWithoutID(PlistDictionary{{"schemaVersion", 99}});
    struct Case {
        PlistValue unreadable;
        std::string movedTo;
    };
    for (const Case& each : {Case{newerWithID, third}, Case{newerWithoutID, first + " 2"}}) {
        SCOPED_TRACE(each.movedTo);
        // Read in key order: the unreadable entry under the first id's key, then the palette of
        // that id stored under the third id's key.
        backend_->preset("palettes", PlistDictionary{{first, each.unreadable}, {third, storedPalette(1)}});
        LogCapture capture;
        const auto store = loadStore();
        ASSERT_EQ(store->palettes().size(), 1u);

        // The collision appears with this write: palette 1 belongs under the key where the
        // unreadable entry stands.
        store->markDirty({Domain::palettes});
        store->flushPendingWrites();
        EXPECT_EQ(storedEntries("palettes"),
                  (PlistDictionary{{first, storedPalette(1)}, {each.movedTo, each.unreadable}}));
        // Contains is enough here, since reading the unreadable entry has already logged a line of
        // its own.
        EXPECT_THAT(capture.messages("storage"),
                    ::testing::Contains("Keeping unreadable PaletteConfiguration from entry " + first + " under " +
                                        each.movedTo));

        // What moved reads back as it was, and the next write leaves it there.
        const auto again = loadStore();
        EXPECT_EQ(again->palettes(), store->palettes());
        // The second write finds both entries under keys of their own. Moving again would make the
        // entry wander with each write.
        again->markDirty({Domain::palettes});
        again->flushPendingWrites();
        EXPECT_EQ(storedEntries("palettes").keys(), (std::vector<std::string>{first, each.movedTo}));
    }
}

// Helpers decode the entries of a domain at the same time; the store reads and logs what it reads
// and logs alone, in the same order, sound entries or damaged ones, helpers running or late.
TEST_F(StoreTest, LoadingWithHelpersReadsAndLogsWhatLoadingAloneDoes) {
    // Item identifiers are 100 times the palette number plus the index, such as 1200 to 1202 for
    // palette 12, so no two palettes share an item.
    const auto paletteWithItems = [](int number) {
        PaletteConfiguration palette = makePalette(number, "Palette " + std::to_string(number));
        for (int item = 0; item < 3; ++item) {
            palette.items.push_back(PaletteItem::makeDivider(uuidNumber(100 * number + item)));
        }
        return encodePlist(palette);
    };
    PlistDictionary sound;
    for (int number = 1; number <= 12; ++number) {
        sound.set(uuidNumber(number).uuidString(), paletteWithItems(number));
    }
    // Adds three kinds of damage to the twelve sound palettes: a field of the wrong kind deep
    // inside an item, an entry with nothing but an identifier, and a second entry for palette 2
    // under a later key.
    PlistDictionary damaged = sound;
    PlistValue lenient = paletteWithItems(13);
    lenient.find("items")->asArray()->front().set("hideWhenNotMounted", "yes");
    damaged.set(uuidNumber(13).uuidString(), lenient);
    damaged.set("NEWER", PlistDictionary{{"id", uuidNumber(14).uuidString()}});
    damaged.set("ZZZ", paletteWithItems(2));

    ConcurrentQueue helpers("store loading", 3);
    // Holds what it is given until runAll() is called. A load that waited for these helpers would
    // never return, so this shows that the loading thread can do all the work itself.
    test_support::HeldExecutor late;
    for (const PlistDictionary& palettes : {sound, damaged}) {
        SCOPED_TRACE(palettes.size());
        backend_->preset("palettes", palettes);
        backend_->preset("paletteTemplates", PlistDictionary{});
        // Each load gets its own capture, so the lines of one run never mix with those of another.
        const auto load = [&](const ParallelHelpers& loadingHelpers) {
            LogCapture capture;
            ZelmarStore::Configuration configuration;
            configuration.backend = backend_;
            configuration.codingHelpers = loadingHelpers;
            // The store is a temporary that is gone after this statement, so the palettes are
            // copied out of it.
            const std::vector<PaletteConfiguration> loaded = ZelmarStore::load(std::move(configuration))->palettes();
            return std::pair(loaded, capture.messages("storage"));
        };
        const auto alone = load({});
        // The dictionaries have 12 and 15 entries, so the size tells which round this is. The
        // check makes sure that the damaged round really logs something; otherwise comparing the
        // logs would prove nothing.
        EXPECT_EQ(alone.second.empty(), palettes.size() == sound.size()) << "only the damaged entries log";
        EXPECT_EQ(load({&helpers, 3}), alone);
        EXPECT_EQ(load({&late, 3}), alone);
        // The held work runs after its load has returned and its store is destroyed, so it must no
        // longer need either of them.
        late.runAll();
    }
}

// The key stays in the backend with an empty dictionary and is not removed, so the old entry
// cannot come back with the next load.
TEST_F(StoreTest, DeletingTheLastRecordWritesAnEmptyDictionary) {
    backend_->preset("displays", PlistDictionary{{"X", encodePlist(makeDisplay(3))}});
    const auto store = loadStore();
    store->setDisplayRecords({});
    store->markDirty({Domain::displays});
    store->flushPendingWrites();
    EXPECT_EQ(backend_->object("displays"), PlistValue(PlistDictionary{}));
}

// Text in place of a Bool and an array in place of a dictionary are both read as if nothing were
// stored. With this backend, loading neither writes the defaults nor schedules a write, so the
// damaged values stay until something is stored over them.
TEST_F(StoreTest, UnreadableFirstLaunchAndGlobalAreLoggedAndReadAsAbsent) {
    backend_->preset("firstLaunch", "no");
    backend_->preset("global", PlistArray{});
    LogCapture capture;
    const auto store = loadStore();

    EXPECT_TRUE(store->isFirstLaunch());
    EXPECT_EQ(store->global(), GlobalSettings{});
    EXPECT_TRUE(store->dirtyDomains().empty());
    EXPECT_FALSE(store->hasScheduledWrite());
    const auto messages = capture.messages("storage");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].starts_with("Could not decode Bool at firstLaunch: "));
    EXPECT_TRUE(messages[1].starts_with("Could not decode GlobalSettings at global: "));
    EXPECT_TRUE(backend_->writes.empty());

    // An explicit write replaces the damaged text with a real Bool, and the next load accepts it.
    store->writeValue(false, {"firstLaunch"});
    EXPECT_EQ(backend_->object("firstLaunch"), PlistValue(false));
    EXPECT_FALSE(loadStore()->isFirstLaunch());
}

// Legacy keys are mixed with values that must survive: an item that is not a dictionary, settings
// that are text, and a key belonging to someone else. A key is removed only in the place where it
// is a legacy key.
TEST_F(StoreTest, MigrationsRemoveOnlyTheLegacyKeys) {
    PlistDictionary palette = *storedPalette(1).asDictionary();
    palette.set("itemContextMenuIncludesPaletteActions", true);
    palette.set("items", PlistArray{PlistDictionary{{"kind", "folder"}, {"folderContentsSort", "name"}}, "odd"});
    PlistDictionary appearance{{"iconPaddingPercent", 4}, {"material", "glass"}};
    backend_->preset("palettes", PlistDictionary{{uuidNumber(1).uuidString(), palette}});
    const PlistDictionary templateSettings{
        {"items", PlistArray{PlistDictionary{{"folderContentsSort", "date"}, {"kind", "folder"}}}},
        {"runningApplicationFilterBundleIdentifiers", PlistArray{}},
        {"appearance", PlistDictionary{{"iconPaddingPercent", 4}}}};
    backend_->preset("paletteTemplates", PlistDictionary{{"T", PlistDictionary{{"settings", "text"}}},
                                                         {"U", PlistDictionary{{"settings", templateSettings}}}});
    // The key itemContextMenuIncludesPaletteActions is removed from palettes but has no such
    // meaning in a preset, so it has to stay here. In the preset, iconPaddingPercent is removed
    // from the appearance.
    backend_->preset("appearancePresets",
                     PlistDictionary{{"P", PlistDictionary{{"itemContextMenuIncludesPaletteActions", true},
                                                           {"appearance", appearance}}}});
    backend_->preset("formatVersion", 3);
    backend_->preset("SomeoneElsesKey", 1);
    (void)loadStore();

    EXPECT_EQ(backend_->object("formatVersion"), std::nullopt);
    EXPECT_EQ(backend_->object("SomeoneElsesKey"), PlistValue(1));
    const PlistDictionary migrated = *storedEntry("palettes", uuidNumber(1)).asDictionary();
    EXPECT_FALSE(migrated.contains("itemContextMenuIncludesPaletteActions"));
    EXPECT_EQ(*migrated.find("items"), PlistValue(PlistArray{PlistDictionary{{"kind", "folder"}}, "odd"}));
    // Entry T is untouched because its settings cannot be searched. In U the appearance stays as
    // an empty dictionary: removing its last key does not remove the dictionary around it.
    EXPECT_EQ(storedEntries("paletteTemplates"),
              (PlistDictionary{
                  {"T", PlistDictionary{{"settings", "text"}}},
                  {"U", PlistDictionary{
                            {"settings", PlistDictionary{{"items", PlistArray{PlistDictionary{{"kind", "folder"}}}},
                                                         {"appearance", PlistDictionary{}}}}}}}));
    EXPECT_EQ(storedEntries("appearancePresets"),
              (PlistDictionary{{"P", PlistDictionary{{"itemContextMenuIncludesPaletteActions", true},
                                                     {"appearance", PlistDictionary{{"material", "glass"}}}}}}));
}

// Helpers look through the items with the loader; what is migrated and written is the same,
// whether the legacy key is nowhere, in one palette's items or in one template's, helpers running
// or late.
TEST_F(StoreTest, MigratingWithHelpersRemovesAndWritesWhatMigratingAloneDoes) {
    // Puts the legacy key into the middle item of the given palette. With no palette given, the
    // comparison with number is false for all twelve, and nothing needs migrating.
    const auto palettesWithItems = [](std::optional<int> legacyPalette) {
        PlistDictionary palettes;
        for (int number = 1; number <= 12; ++number) {
            PlistValue palette = storedPalette(number);
            PlistArray items;
            for (int item = 0; item < 3; ++item) {
                PlistValue stored = encodePlist(PaletteItem::makeDivider(uuidNumber(100 * number + item)));
                if (legacyPalette == number && item == 1) {
                    stored.set("folderContentsSort", "name");
                }
                items.push_back(std::move(stored));
            }
            palette.set("items", std::move(items));
            palettes.set(uuidNumber(number).uuidString(), palette);
        }
        return palettes;
    };
    PlistDictionary legacyTemplates;
    legacyTemplates.set(
        "T",
        PlistDictionary{
            {"settings", PlistDictionary{{"items", PlistArray{PlistDictionary{{"folderContentsSort", "date"}}}}}}});
    const std::vector<std::pair<PlistDictionary, PlistDictionary>> stored = {
        {palettesWithItems(std::nullopt), PlistDictionary{}},
        {palettesWithItems(7), PlistDictionary{}},
        {palettesWithItems(std::nullopt), legacyTemplates},
    };
    ConcurrentQueue helpers("store loading", 3);
    test_support::HeldExecutor late;
    for (const auto& [palettes, templates] : stored) {
        const auto load = [&](const ParallelHelpers& loadingHelpers) {
            // Migration changes the stored values, so they are set again before each load.
            // Otherwise the second run would find nothing left to do.
            backend_->preset("palettes", palettes);
            backend_->preset("paletteTemplates", templates);
            backend_->writes.clear();
            ZelmarStore::Configuration configuration;
            configuration.backend = backend_;
            configuration.codingHelpers = loadingHelpers;
            const int batchesBefore = backend_->batches;
            (void)ZelmarStore::load(std::move(configuration));
            std::vector<std::pair<std::string, int>> writes;
            for (const auto& [key, batch] : backend_->writes) {
                // Batch numbers keep growing from load to load. Subtracting the count from before
                // the load makes them comparable: batch 8 after 7 earlier ones becomes 1. A 0 is
                // kept as it is.
                writes.emplace_back(key, batch == 0 ? 0 : batch - batchesBefore);
            }
            // Comparing the tuples covers which keys were written, in what order and in which
            // batch, as well as the resulting content.
            return std::tuple(writes, backend_->object("palettes"), backend_->object("paletteTemplates"));
        };
        const auto alone = load({});
        EXPECT_EQ(load({&helpers, 3}), alone);
        EXPECT_EQ(load({&late, 3}), alone);
        late.runAll();
    }
}

TEST_F(StoreTest, LoadingNormalizesPresetNamesAndDisallowedDockMaterialsAndWritesThemBack) {
    AppearancePreset preset;
    preset.id = uuidNumber(4);
    // 103 characters in all. Trimming leaves 100 letters, and the limit cuts them to 80.
    preset.name = "  " + std::string(100, 'n') + " ";
    preset.appearance.material = PaletteMaterial::dock;
    PaletteConfiguration palette = makePalette(1);
    palette.appearance.material = PaletteMaterial::dock;
    backend_->preset("appearancePresets", PlistDictionary{{preset.id.uuidString(), encodePlist(preset)}});
    backend_->preset("palettes", PlistDictionary{{palette.id.uuidString(), encodePlist(palette)}});

    const auto allowing = loadStore();
    EXPECT_EQ(allowing->palettes()[0].appearance.material, PaletteMaterial::dock);
    EXPECT_EQ(allowing->appearancePresets()[0].name, std::string(80, 'n'));
    // The palettes are not written: the dock material is allowed here, so only the preset's name
    // has changed.
    EXPECT_EQ(backend_->writtenKeys(), std::vector<std::string>{"appearancePresets"});

    backend_->writes.clear();
    const auto again = loadStore();
    EXPECT_TRUE(backend_->writes.empty());

    // The same stored data under the stricter setting. The material changes in both domains, and
    // both are written during the load itself, palettes first, which is why no domain is left
    // dirty at the end.
    const auto disallowing = loadStore(DockMaterials::replacedByGlass);
    EXPECT_EQ(disallowing->palettes()[0].appearance.material, PaletteMaterial::glassClear);
    EXPECT_EQ(disallowing->appearancePresets()[0].appearance.material, PaletteMaterial::glassClear);
    EXPECT_EQ(backend_->writtenKeys(), (std::vector<std::string>{"palettes", "appearancePresets"}));
    EXPECT_TRUE(disallowing->dirtyDomains().empty());
}

} // namespace
} // namespace zelmar::testing
