// The orders of one load that other tests leave open: the two migration batches and what each
// writes, the fixed order of the write-backs when every kind of repair is due, the records' order
// whatever their stored keys, and how a stored "firstLaunch" of each shape reads.

#include "support/store/store_fixture.h"

#include "foundation/logging/log_sink.h"

namespace zelmar::testing {
namespace {

// The record must encode as a dictionary. It is copied out within the statement, before the
// temporary value that holds it is destroyed.
PlistDictionary storedRecord(const auto& record) {
    return *encodePlist(record).asDictionary();
}

// Keys each record by its own identifier, the layout the load expects; the identifier order test
// below builds its keys by hand to depart from it.
template <typename R> PlistDictionary storedByID(const std::vector<R>& records) {
    PlistDictionary stored;
    for (const R& record : records) {
        stored.set(record.id.uuidString(), storedRecord(record));
    }
    return stored;
}

// The number gives both the identifier and the target, so different numbers never share a target.
// The custom name matters: a customization without it is one the load repairs, which the
// write-back test uses.
ItemCustomization customApplicationCustomization(int number) {
    ItemCustomization customization;
    customization.id = uuidNumber(number);
    customization.target = ItemCustomizationTarget::customApplication("custom." + std::to_string(number));
    customization.customName = "Custom";
    return customization;
}

// A stored folder item that still carries the legacy sort key.
PlistDictionary legacyFolderItem(int number) {
    // The item is encoded first and the old key added to the result, as the key is set on the
    // stored form rather than on the item.
    PlistDictionary item = storedRecord(
        PaletteItem::makeBareItem(uuidNumber(number), PaletteItemKind(std::string(PaletteItemKind::folder))));
    item.set("folderContentsSort", "name");
    return item;
}

// Each record gets outdated keys in its stored form, so that the migrations have something to
// change in palettes, templates and presets alike.
TEST_F(StoreTest, MigrationsWriteInTwoBatchesVisitingPalettesThenTemplatesThenPresets) {
    PlistDictionary palette = storedRecord(makePalette(1));
    palette.set("items", PlistArray{legacyFolderItem(50)});
    palette.set("runningApplicationFilterBundleIdentifiers", PlistArray{});
    PlistDictionary paletteTemplate = storedRecord(makeTemplate(2, "Work"));
    // The nested settings are copied out, changed and set back; changing the copy alone would
    // leave the template as it was.
    PlistDictionary settings = *paletteTemplate.find("settings")->asDictionary();
    settings.set("items", PlistArray{legacyFolderItem(51)});
    settings.set("itemContextMenuIncludesPaletteActions", true);
    paletteTemplate.set("settings", settings);
    PlistDictionary preset = storedRecord(AppearancePreset{uuidNumber(3), "Ocean", PaletteAppearance{}});
    PlistDictionary appearance = *preset.find("appearance")->asDictionary();
    appearance.set("iconPaddingPercent", 4);
    preset.set("appearance", appearance);
    backend_->preset("palettes", PlistDictionary{{uuidNumber(1).uuidString(), palette}});
    backend_->preset("paletteTemplates", PlistDictionary{{uuidNumber(2).uuidString(), paletteTemplate}});
    backend_->preset("appearancePresets", PlistDictionary{{uuidNumber(3).uuidString(), preset}});
    // The stored version decides which migrations are due, so it has to be older than the current
    // one for the second batch to write.
    backend_->preset("formatVersion", "2");

    const auto store = loadStore();

    // Joining key and batch in one string lets a single comparison check the order of the writes
    // and the batch of each.
    std::vector<std::string> writes;
    for (const auto& [key, batch] : backend_->writes) {
        writes.push_back(key + " in batch " + std::to_string(batch));
    }
    // Palettes and templates appear in both batches, the preset in the second alone. The version
    // leads its batch, so it is stored together with the records it describes.
    EXPECT_EQ(writes, (std::vector<std::string>{"palettes in batch 1", "paletteTemplates in batch 1",
                                                "formatVersion in batch 2", "palettes in batch 2",
                                                "paletteTemplates in batch 2", "appearancePresets in batch 2"}));
    EXPECT_EQ(store->palettes().size(), 1u);
    EXPECT_EQ(store->paletteTemplates().size(), 1u);
    EXPECT_EQ(store->appearancePresets().size(), 1u);
    // Loading again from the same backend must find nothing left to migrate.
    backend_->writes.clear();
    (void)loadStore();
    EXPECT_TRUE(backend_->writes.empty());
}

TEST_F(StoreTest, EveryRepairedDomainIsWrittenBackOnceInTheFixedOrderAndTheNextLoadWritesNothing) {
    GlobalSettings global;
    // The palette below holds an app item with this same bundle identifier, and the load takes
    // that item out.
    global.excludedRunningApplicationBundleIdentifiers = {"com.example.mail"};
    backend_->preset("global", encodePlist(global));
    PaletteConfiguration palette = makePalette(1);
    palette.appearance.material = PaletteMaterial::dock;
    PaletteDisplaySettings overridden = palette.displaySettings();
    // The material is set twice, for the palette and as an override for one display, because the
    // replacement has to reach both places.
    overridden.material = PaletteMaterial::dockMacOS15;
    palette.displayConfigurations.insert_or_assign(
        PaletteConfiguration::displayKey(uuidNumber(900)),
        PaletteDisplayConfiguration::withOverriddenAttributes(overridden, {PaletteDisplayAttribute::material}));
    PaletteItem mail = PaletteItem::makeBareItem(uuidNumber(60), PaletteItemKind(std::string(PaletteItemKind::app)));
    mail.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.example.mail");
    palette.items = {mail};
    backend_->preset("palettes", storedByID(std::vector{palette}));
    ItemCustomization empty = customApplicationCustomization(7);
    // With its name gone this customization makes the write-back of its domain due; number 8 is
    // intact.
    empty.customName.reset();
    backend_->preset("itemCustomizations", storedByID(std::vector{empty, customApplicationCustomization(8)}));
    // The two names differ in case alone and still clash, as the two templates with equal names
    // do.
    backend_->preset("appearancePresets", storedByID(std::vector{AppearancePreset{uuidNumber(3), "Ocean", {}},
                                                                 AppearancePreset{uuidNumber(4), "ocean", {}}}));
    backend_->preset("paletteTemplates", storedByID(std::vector{makeTemplate(5, "Work"), makeTemplate(6, "Work")}));

    // Replacing the dock materials has to be asked for here; it causes the first of the two
    // palette writes.
    const auto store = loadStore(DockMaterials::replacedByGlass);

    // Customizations, presets and templates for their repairs; the palettes once for their material
    // and once more for their normalization, as the load's last step.
    EXPECT_EQ(backend_->writtenKeys(), (std::vector<std::string>{"itemCustomizations", "appearancePresets",
                                                                 "paletteTemplates", "palettes", "palettes"}));
    EXPECT_EQ(store->palettes()[0].appearance.material, PaletteMaterial::glassClear);
    EXPECT_EQ(store->palettes()[0].displayConfigurations.begin()->second.overrides.material,
              PaletteMaterial::glassClear);
    EXPECT_TRUE(store->palettes()[0].items.empty());
    // The load writes its repairs itself, so nothing is left dirty for a later write.
    EXPECT_TRUE(store->dirtyDomains().empty());
    backend_->writes.clear();
    // The same option is passed again, so this also shows that a repaired material is not replaced
    // a second time.
    const auto again = loadStore(DockMaterials::replacedByGlass);
    EXPECT_TRUE(backend_->writes.empty());
    EXPECT_EQ(again->palettes(), store->palettes());
    EXPECT_EQ(again->itemCustomizations(), store->itemCustomizations());
}

TEST_F(StoreTest, ItemCustomizationsLoadInIdentifierOrderWhateverTheirStoredKeys) {
    // The keys are no identifiers, and their order A, B, C gives the records 3, 1, 2. Sorting by
    // key would keep that order; sorting by identifier gives 1, 2, 3.
    backend_->preset("itemCustomizations", PlistDictionary{{"A", encodePlist(customApplicationCustomization(3))},
                                                           {"B", encodePlist(customApplicationCustomization(1))},
                                                           {"C", encodePlist(customApplicationCustomization(2))}});
    const auto store = loadStore();

    std::vector<Uuid> ids;
    for (const ItemCustomization& customization : store->itemCustomizations()) {
        ids.push_back(customization.id);
    }
    EXPECT_EQ(ids, (std::vector{uuidNumber(1), uuidNumber(2), uuidNumber(3)}));
    // Keys that do not match the records' identifiers are no reason to write the domain back.
    EXPECT_TRUE(backend_->writes.empty());
}

TEST_F(StoreTest, OnlyAStoredBooleanFalseEndsTheFirstLaunch) {
    // The text "false" and the number 0 are not taken for the Boolean: they log a decoding error
    // and read as a first launch. A missing value reads the same way but logs nothing.
    const struct {
        const char* name;
        std::optional<PlistValue> stored;
        bool isFirstLaunch;
        bool logged;
    } cases[] = {
        {"missing", std::nullopt, true, false},     {"true", PlistValue(true), true, false},
        {"false", PlistValue(false), false, false}, {"text", PlistValue("false"), true, true},
        {"number", PlistValue(0), true, true},      {"dictionary", PlistValue(PlistDictionary{}), true, true},
    };
    for (const auto& [name, stored, isFirstLaunch, logged] : cases) {
        SCOPED_TRACE(name);
        backend_->set("firstLaunch", stored);
        // Cleared after the value is set and before the load, so that the check below sees the
        // load's writes alone.
        backend_->writes.clear();
        LogCapture capture;
        const auto store = loadStore();

        EXPECT_EQ(store->isFirstLaunch(), isFirstLaunch);
        EXPECT_EQ(store->firstLaunchIsPending(), isFirstLaunch);
        const std::vector<std::string> lines = capture.messages("storage");
        EXPECT_EQ(lines.size(), logged ? 1u : 0u);
        // The count above is a non-fatal check, so an empty list must be kept from the index.
        if (logged && !lines.empty()) {
            EXPECT_TRUE(lines[0].starts_with("Could not decode Bool at firstLaunch: ")) << lines[0];
        }
        EXPECT_TRUE(backend_->writes.empty());
        // Reading changes nothing stored, not even a value that could not be decoded.
        EXPECT_EQ(backend_->object("firstLaunch"), stored);
    }
}

} // namespace
} // namespace zelmar::testing
