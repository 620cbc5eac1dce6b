// New palettes (presets, the macOS Dock) and the first-launch palette.

#include "support/central/central_model_fixture.h"
#include "support/model/palette_item_descriptions.h"

#include "foundation/logging/log_sink.h"
#include "foundation/text/localized_strings.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using test_support::uuidNumber;

// The program's preparation of a new palette's minimized windows, as a test writes it.
class PreparingClient final : public CentralModelClient {
public:
    // The callback decides what the model goes on with, so a test can change any field, even the
    // ID. It must not be empty: calling an empty std::function throws std::bad_function_call.
    explicit PreparingClient(std::function<PaletteConfiguration(PaletteConfiguration)> prepare)
        : prepare_(std::move(prepare)) {}
    bool isPalettesEditorOpen(const Uuid&) const override { return false; }
    // With no value here, a new palette gets no animation suggestion from the client.
    std::optional<MinimizedWindowAnimation> minimizedWindowAnimationForNewPalette() override { return std::nullopt; }
    PaletteConfiguration prepareMinimizedWindowsForNewPalette(PaletteConfiguration configuration) override {
        return prepare_(std::move(configuration));
    }

private:
    std::function<PaletteConfiguration(PaletteConfiguration)> prepare_;
};

// Test bed with two display records, number 1 for the built-in screen and number 2 for the studio
// screen. Tests fill the store, call makeModel(), then create palettes through the model and read
// them back from the store, so that what was saved is checked rather than just what was returned.
class PaletteCreationTest : public test_support::CentralModelTest {
protected:
    // The model holds its client weakly; the fixture keeps it.
    void prepareNewPalettesWith(std::function<PaletteConfiguration(PaletteConfiguration)> prepare) {
        // The client is set on the model that makeModel() made, so this comes after makeModel(),
        // and a test that made another model would have to call it again.
        client = std::make_shared<PreparingClient>(std::move(prepare));
        model->setClient(client);
    }

    void SetUp() override {
        // The base set-up runs before the records are looked up.
        CentralModelTest::SetUp();
        builtInID = recordOf(1);
        studioID = recordOf(2);
    }

    // Placements are stored per resolution, and the key is built from width, height and scale
    // alone. Two screens that agree in all three would share a key. Tests pass it to at(), which
    // throws when no placement was stored for that resolution.
    static ResolutionKey resolutionOf(const DisplaySnapshot& snapshot) {
        return ResolutionKey(snapshot.frame.size.width, snapshot.frame.size.height, snapshot.scale);
    }

    // A plain Dock with two applications at the bottom centre. Tests that need another size,
    // location or a repeated application change their own copy.
    ZelmarVekDockImport dockImport() const {
        ZelmarVekDockImport imported;
        imported.applications = {applicationItem(101, "Browser"), applicationItem(102, "Mail")};
        imported.tileSize = 48;
        imported.location = {PaletteEdge::bottom, PaletteAnchor::center};
        return imported;
    }

    Uuid builtInID;
    Uuid studioID;
};

// With no other palette stored, nothing competes for the bottom corner, so the only candidate
// offered has to be used. Edge and anchor are checked separately because the edge is read from the
// palette itself and the anchor from the placement resolved for the display.
TEST_F(PaletteCreationTest, APresetPaletteAloneOnItsDisplayTakesItsFirstCandidate) {
    makeModel();
    const PaletteConfiguration created = model->makePaletteFromPreset(
        "New", studioID, PalettePreset::empty(), {{PaletteEdge::bottom, PaletteAnchor::cornerMax}});
    const std::optional<PaletteConfiguration> stored = store->palette(created.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->edge, PaletteEdge::bottom);
    EXPECT_EQ(stored->resolvedForDisplay(studioID).placements.at(resolutionOf(studio())).anchor,
              PaletteAnchor::cornerMax);
}

TEST_F(PaletteCreationTest, MetricsWithoutAModelRoundTheMarginToWholePoints) {
    // Halves round away from zero: 7.5 becomes 8 and -0.5 becomes -1. The negative case tells this
    // rule from its neighbours, as rounding half to even or taking the floor of x + 0.5 would both
    // give zero there. Only the first pair names its type; the braces after it take theirs from
    // it.
    for (const auto& [margin, expected] : {std::pair{7.5, 8.0}, {7.4, 7.0}, {-0.5, -1.0}}) {
        PaletteConfiguration configuration = palette(1, "Apps", builtInID);
        configuration.appearance.margin = margin;
        EXPECT_EQ(PaletteCreation::configurationMetrics(configuration).margin, expected) << margin;
    }
}

TEST_F(PaletteCreationTest, AReplacementDockHidesTheMacOSDockOnlyOnceItIsStoredOnAnAttachedDisplay) {
    makeModel();
    // The built-in display is attached and the store is empty, so the palette is both stored and
    // placed, and the three global Dock settings below may change.
    model->makePaletteFromDockImport("Dock", builtInID, dockImport(), 48, true);
    EXPECT_TRUE(store->global().hideMacOSDock);
    EXPECT_TRUE(store->global().overrideMacOSDockAutoHideDelay);
    EXPECT_EQ(store->global().macOSDockAutoHideDelay, 999);
}

TEST_F(PaletteCreationTest, AReplacementDockOnADetachedDisplayLeavesTheMacOSDockAlone) {
    // Detached before the model is made, so the model never sees the studio screen, while its
    // record ID can still be named as the target.
    attach({builtIn()});
    makeModel();
    // Capturing starts after the model is made, so the exact comparison below covers what creating
    // the palette logs under "dock": one message and no more.
    LogCapture capture;
    const PaletteConfiguration created = model->makePaletteFromDockImport("Dock", studioID, dockImport(), 48, true);
    EXPECT_TRUE(store->palette(created.id)) << "the palette is still saved";
    EXPECT_FALSE(store->global().hideMacOSDock);
    EXPECT_EQ(capture.messages("dock"),
              std::vector<std::string>{"Could not place replacement Dock palette " + created.id.uuidString() +
                                       " on display " + studioID.uuidString() +
                                       " because it is not attached. Saved the palette without changing existing "
                                       "reservation requests or global Dock hiding and delay settings."});
}

TEST_F(PaletteCreationTest, AReplacementDockTheStoreRefusesLeavesTheMacOSDockVisible) {
    store->setPalettes({palette(1, "Existing", builtInID)});
    makeModel();
    // The application core's hook hands back a configuration the store already holds.
    prepareNewPalettesWith([](PaletteConfiguration configuration) {
        // Overwrites the new palette's ID with that of the stored palette 1. The store then
        // refuses the addition, which leaves one palette and untouched Dock settings.
        configuration.id = uuidNumber(1);
        return configuration;
    });
    model->makePaletteFromDockImport("Dock", builtInID, dockImport(), 48, true);
    EXPECT_EQ(store->palettes().size(), 1u);
    EXPECT_FALSE(store->global().hideMacOSDock);
    EXPECT_FALSE(store->global().overrideMacOSDockAutoHideDelay);
}

// The limit is counted per display. Palette 1 already animates on the built-in screen, so a Dock
// palette added there is stored with animation off, while the same preset on the studio screen
// keeps it on.
TEST_F(PaletteCreationTest, ASecondDockPaletteDoesNotAnimateMinimizedWindowsTwice) {
    PaletteConfiguration animating = palette(1, "Animating", builtInID);
    animating.showsMinimizedWindows = true;
    animating.animatesMinimizedWindows = true;
    store->setPalettes({animating});
    makeModel();
    const PaletteConfiguration onSame = model->makePaletteFromPreset("Dock", builtInID, PalettePreset::dock(),
                                                                     {PalettePreset::dock().preferredLocation});
    const PaletteConfiguration onOther = model->makePaletteFromPreset("Dock", studioID, PalettePreset::dock(),
                                                                      {PalettePreset::dock().preferredLocation});
    EXPECT_FALSE(store->palette(onSame.id)->animatesMinimizedWindows);
    EXPECT_TRUE(store->palette(onOther.id)->animatesMinimizedWindows);
}

// Candidates are sought screen by screen in the order of the numbers passed in, and within a
// screen only among palettes on the bottom edge.
TEST_F(PaletteCreationTest, TheFirstLaunchIntroducesThePreferredDisplaysBottomPalette) {
    PaletteConfiguration centred = palette(1, "Centred", builtInID);
    centred.relativePlacement = PaletteRelativePlacement{PaletteAnchor::center, 0.5, std::nullopt};
    PaletteConfiguration corner = palette(2, "Corner", studioID);
    corner.relativePlacement = PaletteRelativePlacement{PaletteAnchor::cornerMin, 0, std::nullopt};
    // A decoy: it is centred, which the corner palette on the same screen is not, but it sits on
    // the left edge. If the anchor were weighed before the edge, number 3 would win over number 2.
    PaletteConfiguration leftCentred = palette(3, "Left", studioID);
    leftCentred.edge = PaletteEdge::left;
    leftCentred.relativePlacement = PaletteRelativePlacement{PaletteAnchor::center, 0.5, std::nullopt};
    store->setPalettes({centred, corner, leftCentred});
    makeModel();
    EXPECT_EQ(model->firstLaunchPaletteCandidate({2, 1})->id, uuidNumber(2))
        << "the main screen comes first, and only its bottom group counts";
    // Without screen 2 in the list its palettes drop out, and the built-in screen's centred
    // palette is the answer.
    EXPECT_EQ(model->firstLaunchPaletteCandidate({1})->id, uuidNumber(1));
    // The model is not made again, so the empty result shows that candidates come from the store's
    // present contents. No palettes means no candidate, whatever screens are listed.
    store->setPalettes({});
    EXPECT_FALSE(model->firstLaunchPaletteCandidate({1, 2}));
}

TEST_F(PaletteCreationTest, TheFirstLaunchPaletteTakesAFreeNameOnItsDisplay) {
    store->setPalettes({palette(1, "Palette", builtInID)});
    makeModel();
    // The expectations rely on the order of this list: the built-in screen first, the studio
    // screen second.
    const auto& displays = directory->attachedDisplays();
    const PaletteConfiguration onBuiltIn = model->makeFirstLaunchPalette(displays[0], PaletteEdge::bottom);
    const PaletteConfiguration onStudio = model->makeFirstLaunchPalette(displays[1], PaletteEdge::left);
    // Names need to be unique only within one display. "Palette" is taken on the built-in screen,
    // so another name is chosen there, while the studio screen can still use it.
    EXPECT_NE(onBuiltIn.name, "Palette");
    EXPECT_EQ(onStudio.name, "Palette");
    EXPECT_EQ(store->palette(onStudio.id)->resolvedForDisplay(studioID).placements.at(resolutionOf(studio())).anchor,
              PaletteAnchor::center);
}

TEST_F(PaletteCreationTest, TheFirstLaunchPaletteIsNamedInTheUsersLanguage) {
    struct PinnedTable {
        // Installs the translation and keeps the table it replaced, both in one initializer, so
        // declaring the object is enough to switch language.
        LocalizedStringTable previous = setLocalizedStringTable({{"Palette", "Palet"}});
        // Puts the former table back however the test ends, since the table is shared by the
        // process and later tests would otherwise see Dutch names.
        ~PinnedTable() { setLocalizedStringTable(std::move(previous)); }
    } dutch;
    // Each screen holds one form of the name. The translated "Palet" is taken on the built-in
    // screen, which leads to "Palet 2". The studio screen holds just the untranslated "Palette",
    // which does not clash, so plain "Palet" is free there.
    store->setPalettes({palette(1, "Palet", builtInID), palette(2, "Palette", studioID)});
    makeModel();
    const auto& displays = directory->attachedDisplays();
    EXPECT_EQ(model->makeFirstLaunchPalette(displays[0], PaletteEdge::bottom).name, "Palet 2");
    EXPECT_EQ(model->makeFirstLaunchPalette(displays[1], PaletteEdge::bottom).name, "Palet");
}

TEST_F(PaletteCreationTest, TheFirstLaunchExperienceDefersTheEditorUntilTheEmptyPaletteShowsItems) {
    store->setPalettes({palette(1, "Empty", builtInID), palette(2, "Other", builtInID)});
    makeModel();
    std::vector<PaletteInstanceID> edits;
    // The connection is kept in a variable so that requests are recorded through the rest of the
    // test.
    const Connection editing =
        model->editPaletteRequested().connect([&](const PaletteInstanceID& instance) { edits.push_back(instance); });
    // Palette 2 is put in edit mode beforehand on the same display as palette 1, so that starting
    // the experience has something to end.
    model->paletteModel(uuidNumber(2))->setEditingMode(EditingMode::plain());

    LogCapture capture;
    // An unknown ID is refused with a logged message, and the start below still works afterwards.
    EXPECT_FALSE(model->beginFirstLaunchExperience(uuidNumber(9)));
    EXPECT_EQ(capture.messages("windows"),
              std::vector<std::string>{"Could not begin the first-launch experience for missing palette " +
                                       uuidNumber(9).uuidString()});

    // Edit mode begins at once, but the request to open the editor is held back because the
    // palette has no items. The palette and display it waits for are kept as the deferred ID.
    EXPECT_TRUE(model->beginFirstLaunchExperience(uuidNumber(1)));
    EXPECT_TRUE(model->paletteModel(uuidNumber(1))->isEditing());
    EXPECT_FALSE(model->paletteModel(uuidNumber(2))->isEditing()) << "one palette in plain edit mode per display";
    EXPECT_EQ(model->deferredFirstLaunchPaletteID(), (PaletteInstanceID{uuidNumber(1), builtInID}));
    EXPECT_TRUE(edits.empty());

    // Starts from the stored palette, so whatever else the store holds for it survives the update.
    PaletteConfiguration filled = *store->palette(uuidNumber(1));
    filled.items = {applicationItem(101, "Browser")};
    // Tests call this after changing the items directly and before the palette is stored or turned
    // into a template.
    filled.clampSectionsToItems();
    store->updatePalette(filled);
    // The model reacts to the stored change through the executor, so the held-back request appears
    // only once the queue has run. It is sent once, and the deferred ID is cleared with it.
    executor.runUntilIdle();
    EXPECT_EQ(edits, (std::vector<PaletteInstanceID>{{uuidNumber(1), builtInID}}));
    EXPECT_FALSE(model->deferredFirstLaunchPaletteID());
    // Still reports success, as the palette exists, but sends no second editor request.
    EXPECT_TRUE(model->beginFirstLaunchExperience(uuidNumber(1)));
    EXPECT_EQ(edits.size(), 1u) << "a second start changes nothing";
}

} // namespace
} // namespace zelmar

namespace zelmar {
namespace {

TEST_F(PaletteCreationTest, ATemplatePaletteTakesTheTemplatesItemsCustomizationsAndTheMinimizedWindowGate) {
    makeModel();
    // The source palette is never stored. Whatever the new palette has must therefore come out of
    // the template.
    PaletteConfiguration source = palette(1, "Source", studioID);
    source.items = {applicationItem(10, "Browser"), applicationItem(11, "Notes")};
    source.items.edit()[1].kind = PaletteItemKind::file;
    source.showsMinimizedWindows = true;
    source.clampSectionsToItems();
    // Taken after the last change to the source, so the template has the file item and the
    // minimized windows setting.
    PaletteTemplate saved{uuidNumber(90), "Team", PaletteTemplateSettings::fromConfiguration(source), {}};
    ItemCustomization named;
    named.id = uuidNumber(91);
    // A customization is found by the pair of palette and item ID, here 1 and 11. Both differ in
    // the new palette, so the name survives only if its target is rewritten to the new pair.
    named.target = ItemCustomizationTarget::paletteItem(source.id, uuidNumber(11));
    named.customName = "Handbook";
    saved.itemCustomizations = {named};
    // The source shows minimized windows and this hook turns them off. The stored value is false
    // only if the hook's result is used after the template's settings were applied.
    prepareNewPalettesWith([](PaletteConfiguration configuration) {
        configuration.showsMinimizedWindows = false;
        return configuration;
    });

    const PaletteConfiguration created = model->makePaletteFromTemplate("From Team", studioID, saved);
    const std::optional<PaletteConfiguration> stored = store->palette(created.id);
    ASSERT_TRUE(stored);
    // Checked with ASSERT because the lines below index the second item.
    ASSERT_EQ(stored->items.size(), 2u);
    EXPECT_NE(stored->items[1].id, uuidNumber(11)) << "the items get fresh identifiers";
    EXPECT_FALSE(stored->showsMinimizedWindows) << "gated until the permissions exist";
    EXPECT_TRUE(stored->resolvedForDisplay(studioID).placements.contains(resolutionOf(studio())))
        << "placed on its attached display";
    const std::optional<ItemCustomization> moved =
        store->findItemCustomization(ItemCustomizationTarget::paletteItem(created.id, stored->items[1].id));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->customName, "Handbook");

    // The customization is stored with the palette: a later start finds it.
    clock.advance(store->writeCoalescingDelay(), executor);
    // Writes are held back for the coalescing delay, so the clock had to pass it first. A second
    // store on the same backend sees just what was written, not what the first store holds in
    // memory.
    ZelmarStore::Configuration later;
    later.backend = backend;
    const std::unique_ptr<ZelmarStore> restarted = ZelmarStore::load(std::move(later));
    ASSERT_TRUE(restarted->palette(created.id));
    const std::optional<ItemCustomization> written =
        restarted->findItemCustomization(ItemCustomizationTarget::paletteItem(created.id, stored->items[1].id));
    ASSERT_TRUE(written) << "the customization was written with its palette";
    EXPECT_EQ(written->customName, "Handbook");
}

} // namespace
} // namespace zelmar

namespace zelmar {
namespace {

TEST_F(PaletteCreationTest, TheDockIconSizeEstimateMapsTheThickestReservedStripOrFallsBack) {
    makeModel();
    struct Case {
        double bottomInset;
        double expected;
    };
    // Thickness minus 6, then minus 14 below 48; 0 (a hidden Dock) and a strip too thin give the fallback.
    for (const Case& test : {Case{60, 40}, Case{0, 64}, Case{20, 64}, Case{100, 74}}) {
        DisplaySnapshot shown = studio();
        // Raising the lower edge by the inset makes the strip at the bottom. The height also loses
        // 25, so the visible area ends 25 below the top of the frame.
        shown.visibleFrame = Rect(shown.frame.minX(), shown.frame.minY() + test.bottomInset, shown.frame.size.width,
                                  shown.frame.size.height - test.bottomInset - 25);
        // This screen has no strip at the bottom. It is attached first, so looking at the first
        // screen alone would give the fallback every time.
        DisplaySnapshot other = builtIn();
        other.visibleFrame =
            Rect(other.frame.minX(), other.frame.minY(), other.frame.size.width, other.frame.size.height - 25);
        attach({other, shown});
        EXPECT_EQ(model->estimatedDockIconSize(64), test.expected) << test.bottomInset;
    }
}

} // namespace
} // namespace zelmar

namespace zelmar {
namespace {

using test_support::pathsOrKinds;

TEST_F(PaletteCreationTest, ANewPaletteFromADockPresetStartsFromTheDocksItemsSizeAndLocation) {
    makeModel();
    struct Case {
        // A reference, so the presets named below have to outlive the list of cases.
        const PalettePreset& preset;
        // Without a value and without a strip, nothing tells the Dock's size, and the expected
        // icon size is 64.
        std::optional<double> tileSize;
        PreferredPaletteLocation dockLocation;
        // How deep a strip the Dock reserves at the bottom of the screens; 0 when it reserves none.
        double dockStrip;
        double expectedIconSize;
        PaletteEdge expectedEdge;
    };
    const PalettePreset& copy = PalettePreset::dockCopyFromMacOS();
    const PalettePreset& replacement = PalettePreset::dockReplaceMacOSDock();
    const std::vector<Case> cases = {
        {copy, 36, {PaletteEdge::left, PaletteAnchor::cornerMin}, 0, 36, PaletteEdge::left},
        {copy, std::nullopt, {PaletteEdge::bottom, PaletteAnchor::center}, 0, 64, PaletteEdge::bottom},
        {replacement, 52, {PaletteEdge::right, PaletteAnchor::cornerMax}, 0, 52, PaletteEdge::right},
        // The strip the Dock reserves tells its icon size better than its stored tile size.
        {copy, 52, {PaletteEdge::top, PaletteAnchor::cornerMax}, 60, 40, PaletteEdge::top},
    };
    // The size comes from the strip first, then the stored tile size, then 64. In the last case a
    // strip of 60 gives 60 - 6 - 14 = 40, and the stored 52 is ignored.
    for (const Case& test : cases) {
        std::vector<DisplaySnapshot> screens = {builtIn(), studio()};
        for (DisplaySnapshot& screen : screens) {
            screen.visibleFrame = Rect(screen.frame.minX(), screen.frame.minY() + test.dockStrip,
                                       screen.frame.size.width, screen.frame.size.height - test.dockStrip - 25);
        }
        attach(screens);
        ZelmarVekDockImport imported = dockImport();
        // Same application as the first one but with its own ID, 103. It has to disappear from the
        // result, which shows that duplicates are matched by path and not by ID.
        imported.applications.push_back(applicationItem(103, "Browser"));
        // Imported applications land between Finder and the divider, other items between the
        // divider and the trash.
        imported.otherItems = {PaletteItem::makeSpacer(PaletteSpacerKind::small, uuidNumber(104))};
        imported.tileSize = test.tileSize;
        imported.location = test.dockLocation;
        int reads = 0;
        // The hook refers to this pass's local variables. Each pass installs its own before
        // creating a palette, so an earlier one is not called again.
        model->paletteCreation().dockImportForNewPalette = [&] {
            ++reads;
            return std::optional(imported);
        };
        const PaletteConfiguration created = model->makeNewPalette("Dock", studioID, test.preset);
        const std::optional<PaletteConfiguration> stored = store->palette(created.id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(pathsOrKinds(stored->items),
                  (std::vector<std::string>{"/System/Library/CoreServices/Finder.app", "/Applications/Browser.app",
                                            "/Applications/Mail.app", "divider", "smallSpacer", "trash"}))
            << "the preset's items with the Dock's merged in, each path once";
        // The expected size goes through the same Dock appearance as the palette's, so any
        // adjustment made there applies to both sides.
        EXPECT_EQ(stored->appearance.iconSize, PaletteAppearance::dockPreset(test.expectedIconSize).iconSize);
        EXPECT_EQ(stored->edge, test.expectedEdge);
        EXPECT_EQ(stored->resolvedForDisplay(studioID).placements.at(resolutionOf(studio())).anchor,
                  test.dockLocation.anchor);
        // Empties the studio screen for the next case, so that no earlier palette can occupy the
        // wanted location.
        store->setPalettes({});
    }
}

TEST_F(PaletteCreationTest, ADockPresetWithoutADockImportAndEveryOtherPresetUseThePresetAlone) {
    makeModel();
    int reads = 0;
    // An empty result stands for a Dock that could not be imported. The copy preset still asks
    // once, then keeps its own items and preferred edge.
    model->paletteCreation().dockImportForNewPalette = [&] {
        ++reads;
        return std::optional<ZelmarVekDockImport>();
    };
    const PaletteConfiguration copy = model->makeNewPalette("Dock", studioID, PalettePreset::dockCopyFromMacOS());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(pathsOrKinds(store->palette(copy.id)->items),
              (std::vector<std::string>{"/System/Library/CoreServices/Finder.app", "divider", "trash"}));
    EXPECT_EQ(store->palette(copy.id)->edge, PalettePreset::dockCopyFromMacOS().preferredLocation.edge);

    const PaletteConfiguration dock = model->makeNewPalette("Dock", studioID, PalettePreset::dock());
    const PaletteConfiguration empty = model->makeNewPalette("Palette", studioID, PalettePreset::empty());
    // The counter still stands at 1 after two more palettes, so neither of those presets called
    // the hook.
    EXPECT_EQ(reads, 1) << "only the two presets built on the macOS Dock read it";
    EXPECT_EQ(store->palette(dock.id)->items.size(), 3u);
    EXPECT_TRUE(store->palette(empty.id)->items.empty());
}

} // namespace
} // namespace zelmar
