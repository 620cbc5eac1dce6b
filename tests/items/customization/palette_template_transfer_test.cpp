/*
 * Checks how palettes are turned into templates, how templates and their icons are packed into an
 * archive, and how an archive is imported again. The fixture's export preparation succeeds at once
 * and records which icons it was asked about. Import tests first make an archive through the
 * export path and then feed it back, sometimes altered, cancelled halfway or with the transfer
 * object gone. An import that does not complete must leave no template in the settings, no
 * additional asset file and no held gate, so these tests compare the number of files before and
 * after.
 */
#include "items/customization/palette_template_transfer.h"

#include "support/images/png_files.h"
#include "support/items/asset_mutation_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace zelmar::testing {
namespace {

using ::testing::ElementsAre;

class TemplateExportTest : public AssetMutationTest {
protected:
    void SetUp() override {
        AssetMutationTest::SetUp();
        PaletteTemplateTransferServices services;
        services.prepareForTemplateExport = [this](References references) { return prepare(this, references); };
        transfer = PaletteTemplateTransfer::create(*store, *settings, gate, std::move(services));
    }

    static Task<Expected<void, Error>> prepare(TemplateExportTest* test, References references) {
        // One entry for each call, so a test can tell a call with no icons from no call at all.
        test->preparedForExport.push_back(std::move(references));
        co_return Expected<void, Error>();
    }

    // Counts only regular files directly in the asset directory, not folders or what is in them.
    // The iterator throws if the directory does not exist, so a test has to put an icon there
    // before it calls this.
    std::size_t assetFileCount() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(store->rootDirectoryURL().path())) {
            count += entry.is_regular_file() ? 1 : 0;
        }
        return count;
    }

    // A palette on one display with two bare items numbered from `number` + 1.
    static PaletteConfiguration paletteOn(int number, std::string name, const Uuid& display) {
        PaletteConfiguration palette = makePalette(number, std::move(name));
        palette.singleDisplayRecordID = display;
        // The number fixes the ids of the items: palette 100 gets a divider 101 and a trash 102,
        // palette 200 gets 201 and 202. Customizations in the tests refer to items by these
        // numbers.
        palette.items = {PaletteItem::makeDivider(uuidNumber(number + 1)),
                         PaletteItem::makeTrash(uuidNumber(number + 2))};
        return palette;
    }

    // Stores a customization of item 101 of palette 100 that shows `icon`.
    ItemCustomization customizedWith(const CustomIconAssetReference& icon) {
        // An exported template shows this icon only if it is made from paletteOn(100, ...), whose
        // first item is 101.
        ItemCustomization customization = makeItemCustomization(10, uuidNumber(100), uuidNumber(101));
        customization.setIconReference(icon, ItemCustomizationAppearance::all);
        settings->setItemCustomizations({customization});
        return customization;
    }

    std::shared_ptr<PaletteTemplateTransfer> transfer;
    std::vector<References> preparedForExport;
};

TEST_F(TemplateExportTest, TheExportTemplateCarriesOnlyThePalettesOwnItemCustomizationsAsStored) {
    // The spaces around the name must be gone in the template.
    const PaletteConfiguration palette = paletteOn(100, "  Work  ", uuidNumber(1));
    const ItemCustomization own = makeItemCustomization(10, palette.id, uuidNumber(101));
    // Only the second of these may be exported. The first names item 101 but another palette, the
    // third names this palette but an item it does not have, and the last belongs to an
    // application and not to an item.
    settings->setItemCustomizations(
        {makeItemCustomization(11, uuidNumber(200), uuidNumber(101)), own,
         makeItemCustomization(12, palette.id, uuidNumber(999)),
         makeApplicationCustomization(13, ApplicationCustomizationIdentifier::filePath("/Apps/Tool.app"))});

    const PaletteTemplate exported = transfer->makeExportTemplate(palette);

    EXPECT_EQ(exported.name, "Work");
    // The template gets an id of its own and does not borrow the palette's.
    EXPECT_NE(exported.id, palette.id);
    EXPECT_EQ(exported.settings, PaletteTemplateSettings::fromConfiguration(palette));
    EXPECT_THAT(exported.itemCustomizations, ElementsAre(own));
}

TEST_F(TemplateExportTest, ABlankPaletteNameExportsAsPalette) {
    // Spaces, a line break and a tab leave nothing once trimmed, so the fallback name is used.
    EXPECT_EQ(transfer->makeExportTemplate(paletteOn(100, " \n\t ", uuidNumber(1))).name, "Palette");
}

TEST_F(TemplateExportTest, SectionsFollowDisplayNamesThenEveryThenMultipleDisplays) {
    // The display called "Empty" gets no palette, and a display without palettes must not get a
    // section.
    settings->setDisplayRecords({makeDisplay(1, "Studio"), makeDisplay(2, "Alpha"), makeDisplay(3, "Empty")});
    // Still carries display 1 as its single display. The display mode must win over it, or the
    // palette would be listed under "Studio".
    PaletteConfiguration everywhere = paletteOn(300, "Everywhere", uuidNumber(1));
    everywhere.displayMode = PaletteDisplayMode::everyDisplay;
    PaletteConfiguration both = paletteOn(400, "Both", uuidNumber(1));
    both.displayMode = PaletteDisplayMode::multipleDisplays;
    both.multipleDisplayRecordIDs = {uuidNumber(1), uuidNumber(2)};
    // In the mode for multiple displays but with display 2 as its only one. It belongs in the
    // section of that display, "Alpha", and not under "Multiple Displays", and its single display
    // 1 does not count.
    PaletteConfiguration onlyOne = paletteOn(500, "Only one", uuidNumber(1));
    onlyOne.displayMode = PaletteDisplayMode::multipleDisplays;
    onlyOne.multipleDisplayRecordIDs = {uuidNumber(2)};
    // Stored out of order on purpose: "Zeta" comes before "Beta" here and after it in the result,
    // so the order of the sections and templates cannot come from the settings.
    settings->setPalettes(
        {both, everywhere, paletteOn(100, "Zeta", uuidNumber(1)), onlyOne, paletteOn(200, "Beta", uuidNumber(1))});

    const std::vector<PaletteTemplateExportSection> sections = transfer->templateExportSections(uuidNumber(1));

    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> names;
    for (const PaletteTemplateExportSection& section : sections) {
        titles.push_back(section.title);
        names.emplace_back();
        for (const PaletteTemplate& exported : section.templates) {
            names.back().push_back(exported.name);
        }
    }
    EXPECT_THAT(titles, ElementsAre("Alpha", "Studio", "Every Display", "Multiple Displays"));
    EXPECT_THAT(names, ElementsAre(ElementsAre("Only one"), ElementsAre("Beta", "Zeta"), ElementsAre("Everywhere"),
                                   ElementsAre("Both")));
    // The id is that of display 2, which the palette has only in its list of multiple displays.
    EXPECT_EQ(sections[0].id, PaletteTemplateExportSection::ID::display(uuidNumber(2)));
}

// What the second palette lets vary by display, and whether it then still counts as the same
// template: 1 means the two are merged, 2 that both are listed.
struct DuplicateCase {
    const char* name;
    PaletteDisplayAttributes secondVaries;
    std::size_t expectedTemplates;
};

class DuplicatePaletteTest : public TemplateExportTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicatePaletteTest, PalettesThatDifferOnlyInPlacementAreListedOnceInTheFirstSection) {
    settings->setDisplayRecords({makeDisplay(1, "Alpha"), makeDisplay(2, "Beta")});
    const PaletteConfiguration first = paletteOn(100, "Work", uuidNumber(1));
    PaletteConfiguration second = paletteOn(200, "Work", uuidNumber(2));
    PaletteDisplaySettings placement = second.displaySettings();
    // Icon size and growth anchor are the only values changed. With the default varying attributes
    // they count as placement and do not make a second template.
    placement.iconSize = 32;
    placement.anchor = PaletteGrowthAnchor::start;
    second.applyDisplaySettings(placement);
    second.varyByDisplay = GetParam().secondVaries;
    // The second palette is stored first, so a merged template under "Alpha" follows from the
    // order of the sections and not from the order in the settings.
    settings->setPalettes({second, first});

    const std::vector<PaletteTemplateExportSection> sections = transfer->templateExportSections(uuidNumber(1));

    std::size_t templates = 0;
    for (const PaletteTemplateExportSection& section : sections) {
        templates += section.templates.size();
    }
    EXPECT_EQ(templates, GetParam().expectedTemplates);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections[0].title, "Alpha");
}

// The last three cases change no visibility, layer or material value, only which attributes vary
// by display. That alone is enough to keep the palettes apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicatePaletteTest,
    ::testing::Values(DuplicateCase{"placementOnly", defaultVaryingAttributes(), 1},
                      DuplicateCase{
                          "visibility", {PaletteDisplayAttribute::position, PaletteDisplayAttribute::visibility}, 2},
                      DuplicateCase{"layer", {PaletteDisplayAttribute::layer}, 2},
                      DuplicateCase{"material", {PaletteDisplayAttribute::material}, 2}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) { return info.param.name; });

// Two palettes alike in everything else are one template only while their items are customized
// alike: a customization of one that the other lacks or has otherwise makes a second template.
TEST_F(TemplateExportTest, PalettesWhoseItemsAreCustomizedOtherwiseAreListedTwice) {
    settings->setDisplayRecords({makeDisplay(1, "Alpha"), makeDisplay(2, "Beta")});
    settings->setPalettes({paletteOn(100, "Work", uuidNumber(1)), paletteOn(200, "Work", uuidNumber(2))});
    // The given number, palette and item set the identity of a customization, and the custom name
    // is its content. That lets the cases below vary one without the other.
    const auto named = [](int number, const Uuid& palette, const Uuid& item, std::string name) {
        ItemCustomization customization = makeItemCustomization(number, palette, item);
        customization.customName = std::move(name);
        return customization;
    };
    struct Case {
        const char* name;
        std::vector<ItemCustomization> customizations;
        std::size_t expectedTemplates;
    };
    // Items correspond by position, not by id: 101 and 201 are both first in their palettes, so
    // "alike" gives one template although the ids differ. In "on other items" the same name sits
    // on the first item of one palette and the second of the other, 101 and 202, which gives two.
    const std::vector<Case> cases{
        {"neither customized", {}, 1},
        {"alike",
         {named(10, uuidNumber(100), uuidNumber(101), "Mine"), named(11, uuidNumber(200), uuidNumber(201), "Mine")},
         1},
        {"only one", {named(10, uuidNumber(100), uuidNumber(101), "Mine")}, 2},
        {"only the other", {named(11, uuidNumber(200), uuidNumber(202), "Mine")}, 2},
        {"otherwise",
         {named(10, uuidNumber(100), uuidNumber(101), "Mine"), named(11, uuidNumber(200), uuidNumber(201), "Yours")},
         2},
        {"on other items",
         {named(10, uuidNumber(100), uuidNumber(101), "Mine"), named(11, uuidNumber(200), uuidNumber(202), "Mine")},
         2},
    };
    for (const Case& test : cases) {
        // Adds the name of the case to a failure message, since all cases share the same check.
        SCOPED_TRACE(test.name);
        // Replaces the whole list, so nothing carries over from the case before.
        settings->setItemCustomizations(test.customizations);
        std::size_t templates = 0;
        for (const PaletteTemplateExportSection& section : transfer->templateExportSections(uuidNumber(1))) {
            templates += section.templates.size();
        }
        EXPECT_EQ(templates, test.expectedTemplates);
    }
}

TEST_F(TemplateExportTest, TheArchiveHoldsOnlyTheIconsTheTemplatesUse) {
    const CustomIconAssetReference used = importLoose("used.png");
    // In the asset store but in no template, so it must not get into the archive.
    importLoose("unused.png");
    customizedWith(used);
    const PaletteTemplate exported = transfer->makeExportTemplate(paletteOn(100, "Work", uuidNumber(1)));

    const Expected<PaletteTemplateArchive, Error> archive = run(transfer->makeTemplateArchive({exported}));

    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(archive->version, 1);
    EXPECT_THAT(archive->templates, ElementsAre(exported));
    ASSERT_EQ(archive->iconAssets.size(), 1u);
    EXPECT_EQ(archive->iconAssets[0].id, used.id);
    // Exactly one call of the preparation, and only with the icon that is exported.
    EXPECT_THAT(preparedForExport, ElementsAre(References{used}));
    EXPECT_FALSE(gate->isActive());
}

TEST_F(TemplateExportTest, TemplatesWithoutIconsStillPassThroughThePreparationWithNothing) {
    const Expected<PaletteTemplateArchive, Error> archive =
        run(transfer->makeTemplateArchive({makeTemplate(700, "Plain")}));

    ASSERT_TRUE(archive.has_value());
    EXPECT_TRUE(archive->iconAssets.empty());
    // Expects one call with an empty set, which is not the same as no call.
    EXPECT_THAT(preparedForExport, ElementsAre(References{}));
}

TEST_F(TemplateExportTest, ImportingTwiceRestoresIconsUnderNewIdsAndStoresIndependentCopies) {
    const CustomIconAssetReference original = importLoose("icon.png");
    const ItemCustomization customization = customizedWith(original);
    const PaletteTemplate exported = transfer->makeExportTemplate(paletteOn(100, "Work", uuidNumber(1)));
    const PaletteTemplateArchive archive = *run(transfer->makeTemplateArchive({exported}));

    const Expected<std::vector<PaletteTemplate>, Error> first = run(transfer->importPaletteTemplates(archive));
    // The same archive again, while the icons and the template of the first import are still
    // there. Nothing may clash and nothing may be shared.
    const Expected<std::vector<PaletteTemplate>, Error> second = run(transfer->importPaletteTemplates(archive));

    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(first->size(), 1u);
    ASSERT_EQ(second->size(), 1u);
    const References firstIcons = (*first)[0].customIconAssetReferences();
    const References secondIcons = (*second)[0].customIconAssetReferences();
    ASSERT_EQ(firstIcons.size(), 1u);
    ASSERT_EQ(secondIcons.size(), 1u);
    // All three icons need ids of their own. If an import reused the original's id, removing one
    // template's icon could take the file away from the others.
    EXPECT_NE(firstIcons.begin()->id, original.id);
    EXPECT_NE(firstIcons.begin()->id, secondIcons.begin()->id);
    EXPECT_TRUE(onDisk(*firstIcons.begin()));
    EXPECT_TRUE(onDisk(*secondIcons.begin()));
    EXPECT_NE((*first)[0].id, (*second)[0].id);
    // Two templates must not end up with the same name, so the second import has to choose
    // another.
    EXPECT_NE((*first)[0].name, (*second)[0].name);
    EXPECT_NE((*first)[0].itemCustomizations[0].id, customization.id);
    EXPECT_EQ(settings->paletteTemplates().size(), 2u);
    EXPECT_FALSE(gate->isActive());
}

TEST_F(TemplateExportTest, AnImportCancelledAfterTheRestoreRemovesTheRestoredIconsAndStoresNothing) {
    const CustomIconAssetReference original = importLoose("icon.png");
    customizedWith(original);
    const PaletteTemplate exported = transfer->makeExportTemplate(paletteOn(100, "Work", uuidNumber(1)));
    const PaletteTemplateArchive archive = *run(transfer->makeTemplateArchive({exported}));
    const std::size_t filesBefore = assetFileCount();

    TaskHandle<void> handle;
    auto imported = start(transfer->importPaletteTemplates(archive), &handle);
    // Each round lets main go as far as it can and then the queue. After two rounds the icon is
    // back on disk, but main has not yet taken up the result, so the templates are not stored.
    for (int step = 0; step < 2; ++step) {
        main.runUntilIdle();
        queue.runUntilIdle();
    }
    // Confirms that the import stands exactly there. If it took more or fewer steps, the
    // cancellation below would test something else.
    ASSERT_EQ(assetFileCount(), filesBefore + 1);
    handle.cancel();
    drive();

    ASSERT_TRUE(imported->has_value());
    EXPECT_FALSE((*imported)->has_value());
    EXPECT_EQ(assetFileCount(), filesBefore);
    // The import may remove only the file it restored itself, not the icon the archive was made
    // from.
    EXPECT_TRUE(onDisk(original));
    EXPECT_TRUE(settings->paletteTemplates().empty());
    EXPECT_FALSE(gate->isActive());
}

TEST_F(TemplateExportTest, TheTransferMayGoAwayWhileAnImportRestoresIcons) {
    customizedWith(importLoose("icon.png"));
    const PaletteTemplate exported = transfer->makeExportTemplate(paletteOn(100, "Work", uuidNumber(1)));
    const PaletteTemplateArchive archive = *run(transfer->makeTemplateArchive({exported}));
    const std::size_t filesBefore = assetFileCount();
    // Starts after the export and before the import, so the check at the end covers the whole
    // import and the loss of the transfer.
    test_support::FaultCapture faults;

    auto imported = start(transfer->importPaletteTemplates(archive));
    for (int step = 0; step < 2; ++step) {
        main.runUntilIdle();
        queue.runUntilIdle();
    }
    ASSERT_EQ(assetFileCount(), filesBefore + 1) << "the icon is restored, the templates not stored yet";
    // The restored icon now belongs to an import that can no longer store its templates, so the
    // import has to remove the file as it ends.
    transfer.reset();
    drive();

    EXPECT_TRUE(endedCancelled(imported));
    EXPECT_EQ(assetFileCount(), filesBefore);
    EXPECT_TRUE(settings->paletteTemplates().empty());
    EXPECT_FALSE(gate->isActive());
    EXPECT_TRUE(faults.messages().empty());
}

TEST_F(TemplateExportTest, TheTransferMayGoAwayWhileAnArchiveWaitsForTheGate) {
    // The test takes the gate itself. The optional lets it give the gate back at a chosen moment
    // and not only at the end of the scope.
    auto held = std::make_optional(*run(AssetMutationGate::enter(gate)));
    auto archive = start(transfer->makeTemplateArchive({makeTemplate(700, "Plain")}));
    drive();
    ASSERT_FALSE(archive->has_value());

    // The transfer goes before the gate is given back, so the waiting archive gets its turn when
    // there is nobody left to make it.
    transfer.reset();
    held.reset();
    drive();

    EXPECT_TRUE(endedCancelled(archive));
    // The archive ends at the gate, before the icons are prepared.
    EXPECT_TRUE(preparedForExport.empty());
    EXPECT_FALSE(gate->isActive());
}

TEST_F(TemplateExportTest, AnArchiveThatFailsTheCheckChangesNothingAndIsLogged) {
    const CustomIconAssetReference original = importLoose("icon.png");
    const ItemCustomization customization = customizedWith(original);
    const PaletteTemplate exported = transfer->makeExportTemplate(paletteOn(100, "Work", uuidNumber(1)));
    PaletteTemplateArchive archive = *run(transfer->makeTemplateArchive({exported}));
    // The template still refers to its icon, but the archive no longer brings it along, which the
    // check must notice.
    archive.iconAssets.clear();
    const std::size_t filesBefore = assetFileCount();
    // Created after the export, so the captured messages come from the import.
    LogCapture capture;

    const Expected<std::vector<PaletteTemplate>, Error> imported = run(transfer->importPaletteTemplates(archive));

    EXPECT_FALSE(imported.has_value());
    EXPECT_TRUE(settings->paletteTemplates().empty());
    EXPECT_EQ(assetFileCount(), filesBefore);
    EXPECT_THAT(capture.messages("storage"),
                ::testing::Contains(::testing::HasSubstr("Could not import palette templates and their custom icons")));
    EXPECT_FALSE(gate->isActive());
}

// Templates the settings cannot hold are refused whole: the icons restored for them go too.
TEST_F(TemplateExportTest, AnImportTheSettingsCannotHoldLeavesNoTemplateAndNoIcon) {
    customizedWith(importLoose("icon.png"));
    const PaletteTemplate exported = transfer->makeExportTemplate(paletteOn(100, "Work", uuidNumber(1)));
    const PaletteTemplateArchive archive = *run(transfer->makeTemplateArchive({exported}));
    ASSERT_EQ(archive.iconAssets.size(), 1u);
    const std::size_t filesBefore = assetFileCount();
    // Set only after the customization is stored and the archive is made, so the lack of room
    // meets the import alone.
    backend->size = platform::StoredSize{1000, 1000};

    const Expected<std::vector<PaletteTemplate>, Error> imported = run(transfer->importPaletteTemplates(archive));

    ASSERT_FALSE(imported.has_value());
    // The caller gets the out-of-space error itself and not a general import failure.
    EXPECT_TRUE(imported.error().is(ErrorDomain::cocoa, CocoaError::fileWriteOutOfSpace));
    EXPECT_TRUE(settings->paletteTemplates().empty());
    EXPECT_EQ(assetFileCount(), filesBefore);
    EXPECT_FALSE(gate->isActive());
}

// An icon of a template document that is no icon this system can use fails the import with a
// sentence a user understands, and leaves nothing behind; one too large is refused from its
// header, before it is decoded.
TEST_F(TemplateExportTest, AnIconThatCannotBeUsedFailsTheImportWithASentenceForTheUser) {
    customizedWith(importLoose("icon.png"));
    const PaletteTemplate exported = transfer->makeExportTemplate(paletteOn(100, "Work", uuidNumber(1)));
    const PaletteTemplateArchive archive = *run(transfer->makeTemplateArchive({exported}));
    ASSERT_EQ(archive.iconAssets.size(), 1u);
    const std::size_t filesBefore = assetFileCount();
    // The first two pictures are one pixel over the limit in width and in height, so each side is
    // checked by itself; with the limit of 4096 given in the message they measure 4097 by 1 and 1
    // by 4097. The third starts like a PNG but ends after ten bytes, which must count as
    // unreadable and not as too large.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {test_support::oneBitPNGOfZeros(platform::kMaxIconSourcePixels + 1, 1),
         "The icon “Icon.png” is too large. An icon can be at most 4096 by 4096 pixels."},
        {test_support::oneBitPNGOfZeros(1, platform::kMaxIconSourcePixels + 1),
         "The icon “Icon.png” is too large. An icon can be at most 4096 by 4096 pixels."},
        {Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0},
         "The icon “Icon.png” can’t be read. The file may be damaged, or it may not be the kind of image its name "
         "says."},
    };
    for (const auto& [bytes, message] : cases) {
        // Each case changes a copy of its own, so the good archive serves all of them.
        PaletteTemplateArchive hostile = archive;
        hostile.iconAssets[0].files[""] = bytes;

        const Expected<std::vector<PaletteTemplate>, Error> imported = run(transfer->importPaletteTemplates(hostile));

        ASSERT_FALSE(imported.has_value()) << message;
        EXPECT_EQ(imported.error().localizedDescription(), message);
        EXPECT_TRUE(settings->paletteTemplates().empty());
        // Checked within the loop, so each case starts from the same number of files and a
        // leftover shows in the case that caused it.
        EXPECT_EQ(assetFileCount(), filesBefore);
        EXPECT_FALSE(gate->isActive());
    }
}

} // namespace
} // namespace zelmar::testing
