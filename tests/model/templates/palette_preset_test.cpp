/*
 * Applies each built-in preset to a palette that is already full of settings and checks what is
 * reset, what is set and what survives. busyPalette() supplies the starting state, applied() runs
 * a preset on a copy of it, and withoutItemIdentifiers() removes the random part so that whole
 * palettes can be compared. A preset changes the palette it is given instead of making a new one,
 * so leftovers from the earlier state are the main thing to look for. The appearance is also asked
 * for separately, from a configured appearance and a size.
 */
#include "model/templates/palette_preset.h"

#include <gtest/gtest.h>

#include "model/items/palette_item_list.h"

namespace zelmar {
namespace {

// Fills the fields that a preset should clear or overwrite, so that a forgotten reset shows up.
// The identifiers are random, so two calls never give equal palettes.
PaletteConfiguration busyPalette() {
    const Uuid display = Uuid::random();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Busy", display);
    palette.displayMode = PaletteDisplayMode::multipleDisplays;
    // The palette's own display is one of the three, which lets a reset to that single display be
    // told from an emptied set.
    palette.multipleDisplayRecordIDs = {display, Uuid::random(), Uuid::random()};
    palette.items = {PaletteItem::makeDivider(Uuid::random()), PaletteItem::makeTrash(Uuid::random())};
    palette.placements.emplace(ResolutionKey(1440, 900, 2), PalettePlacement{});
    palette.displayConfigurations.emplace(PaletteConfiguration::displayKey(Uuid::random()),
                                          PaletteDisplayConfiguration{});
    palette.runningApplicationClaimMetadata = {{"a.b", {"a.b", "AB", std::nullopt}}};
    palette.deferredRunningApplicationClaimExclusions = {{"a.b", {"x"}}};
    palette.includesRunningApplications = true;
    palette.showsHandoffActivities = true;
    palette.showsRunningApplicationIndicators = false;
    palette.reserveSpaceInMacOS = true;
    return palette;
}

// The palette is taken by value, so the caller's copy stays as it was. The default argument is
// evaluated on each call and gives a new busy palette each time.
PaletteConfiguration applied(const PalettePreset& preset, PaletteConfiguration palette = busyPalette()) {
    preset.configurationChanges(palette);
    return palette;
}

// The palette without the fresh identifiers of its items.
PaletteConfiguration withoutItemIdentifiers(PaletteConfiguration palette) {
    // Items are changed through edit(), and since the parameter is a copy the caller's items keep
    // their identifiers.
    for (PaletteItem& item : palette.items.edit()) {
        item.id = Uuid();
    }
    return palette;
}

TEST(PalettePreset, FiveBuiltInPresetsInPickerOrder) {
    const auto presets = PalettePreset::all();
    ASSERT_EQ(presets.size(), 5u);
    std::vector<std::string_view> ids;
    for (const auto& preset : presets) {
        ids.push_back(rawValue(preset.id));
    }
    // Both the spelling and the order are fixed here; the checks by index below depend on that
    // order.
    EXPECT_EQ(ids, (std::vector<std::string_view>{"empty", "appSwitcher", "dock", "dockCopyFromMacOS",
                                                  "dockReplaceMacOSDock"}));
    EXPECT_EQ(presets[3].name, "Dock (Copy macOS)");
    EXPECT_EQ(presets[4].defaultPaletteName, "Dock");
    EXPECT_EQ(presets[1].preferredLocation, (PreferredPaletteLocation{PaletteEdge::right, PaletteAnchor::cornerMax}));
    EXPECT_EQ(fromRawValue<PalettePreset::ID>("dockReplaceMacOSDock"), PalettePreset::ID::dockReplaceMacOSDock);
    // The lookup takes raw values exactly: "dock" is one, "Dock" is only a display name.
    EXPECT_FALSE(fromRawValue<PalettePreset::ID>("Dock"));
}

// An unchanged copy is kept as the reference for the fields that must survive.
TEST(PalettePreset, BaseChangesResetEverythingButIdentityAndClaimData) {
    const PaletteConfiguration before = busyPalette();
    const PaletteConfiguration after = applied(PalettePreset::empty(), before);
    EXPECT_TRUE(after.items.empty());
    EXPECT_TRUE(after.placements.empty());
    EXPECT_TRUE(after.displayConfigurations.empty());
    EXPECT_EQ(after.displayMode, PaletteDisplayMode::thisDisplay);
    // The set shrinks from three displays to the palette's own one and is not left empty.
    EXPECT_EQ(after.multipleDisplayRecordIDs, std::set<Uuid>{before.singleDisplayRecordID});
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.singleDisplayRecordID, before.singleDisplayRecordID);
    // Claim data stays although the items and placements are gone.
    EXPECT_EQ(after.runningApplicationClaimMetadata, before.runningApplicationClaimMetadata);
    EXPECT_EQ(after.deferredRunningApplicationClaimExclusions, before.deferredRunningApplicationClaimExclusions);
    EXPECT_EQ(after.anchor, PaletteGrowthAnchor::start);
    EXPECT_FALSE(after.includesRunningApplications);
    EXPECT_FALSE(after.showsHandoffActivities);
    EXPECT_FALSE(after.itemContextMenuIncludesPaletteSettings);
    EXPECT_TRUE(after.collapsesGapsAroundCustomOrderedApplications);
    EXPECT_EQ(after.appearance, PaletteAppearance::defaultPreset());
}

TEST(PalettePreset, AppSwitcherShowsRunningApplicationsWithoutHandoff) {
    // The opposite start to busyPalette(): running applications off and indicators on. Running the
    // preset from both proves that it writes these flags and does not merely leave a value that
    // happened to fit.
    PaletteConfiguration quiet = busyPalette();
    quiet.includesRunningApplications = false;
    quiet.showsHandoffActivities = true;
    quiet.showsRunningApplicationIndicators = true;
    for (const PaletteConfiguration& palette :
         {applied(PalettePreset::appSwitcher()), applied(PalettePreset::appSwitcher(), quiet)}) {
        EXPECT_TRUE(palette.includesRunningApplications);
        EXPECT_FALSE(palette.showsHandoffActivities);
        EXPECT_FALSE(palette.showsRunningApplicationIndicators);
    }
}

// Applied twice to see that the items are made anew each time. The three items replace the two of
// the busy palette, as the size check shows.
TEST(PalettePreset, DockChangesAddFinderDividerAndTrash) {
    const PaletteConfiguration first = applied(PalettePreset::dock());
    const PaletteConfiguration second = applied(PalettePreset::dock());
    ASSERT_EQ(first.items.size(), 3u);
    EXPECT_EQ(first.items[0].kind, PaletteItemKind::app);
    EXPECT_EQ(first.items[0].path, "/System/Library/CoreServices/Finder.app");
    EXPECT_EQ(first.items[1].kind, PaletteItemKind::divider);
    EXPECT_EQ(first.items[2].kind, PaletteItemKind::trash);
    // A set drops duplicates, so two palettes of three items reach six only if no identifier is
    // used twice, within a palette or between them.
    std::set<Uuid> ids;
    for (const auto* palette : {&first, &second}) {
        for (const PaletteItem& item : palette->items) {
            ids.insert(item.id);
        }
    }
    EXPECT_EQ(ids.size(), 6u);
    // One divider splits the items into two sections: Finder before it, the trash after it.
    EXPECT_EQ(paletteSectionCount(first.items), 2);
    EXPECT_EQ(first.runningApplicationSection, 1);
    EXPECT_EQ(first.anchor, PaletteGrowthAnchor::center);
    EXPECT_EQ(first.runningApplicationSortOrder, RunningApplicationSortOrder::launchOrder);
    EXPECT_EQ(first.runningApplicationClickAction, RunningApplicationClickAction::reopenAndShowAll);
    EXPECT_TRUE(first.showsMinimizedWindows);
    EXPECT_TRUE(first.showsHandoffActivities);
    EXPECT_FALSE(first.reserveSpaceInMacOS);
}

TEST(PalettePreset, DockVariantsDifferOnlyWhereTheyMust) {
    // One base serves all the variants, because separate busy palettes would already differ in
    // their random identifiers.
    const PaletteConfiguration base = busyPalette();
    const auto dock = withoutItemIdentifiers(applied(PalettePreset::dock(), base));
    EXPECT_EQ(withoutItemIdentifiers(applied(PalettePreset::dockCopyFromMacOS(), base)), dock);
    PaletteConfiguration replacing = withoutItemIdentifiers(applied(PalettePreset::dockReplaceMacOSDock(), base));
    EXPECT_TRUE(replacing.reserveSpaceInMacOS);
    // With the one expected difference set back to the dock's value, full equality shows that
    // nothing else differs.
    replacing.reserveSpaceInMacOS = false;
    EXPECT_EQ(replacing, dock);
}

TEST(PalettePreset, AppearanceFollowsThePresetKind) {
    // Chosen to differ from what the empty and dock presets should return, so passing it through
    // by mistake would be noticed.
    PaletteAppearance configured = PaletteAppearance::appSwitcherPreset();
    EXPECT_EQ(PalettePreset::empty().appearance(configured, 48), PaletteAppearance::defaultPreset());
    EXPECT_EQ(PalettePreset::appSwitcher().appearance(PaletteAppearance{}, 48), PaletteAppearance::appSwitcherPreset());
    EXPECT_EQ(PalettePreset::dock().appearance(configured, 48), PaletteAppearance::dockPreset(48));
    // No built-in preset is used for this branch; an empty one is altered to ask for the
    // configured appearance, which then comes back unchanged.
    PalettePreset custom = PalettePreset::empty();
    custom.appearancePreset = PalettePreset::AppliedAppearancePreset::configuredAppearance;
    EXPECT_EQ(custom.appearance(configured, 48), configured);
}

} // namespace
} // namespace zelmar
