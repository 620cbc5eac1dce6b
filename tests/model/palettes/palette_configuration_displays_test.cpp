/*
 * Resolves a palette configuration for individual displays and edits its per-display entries. The
 * top-level fields hold shared values, displayConfigurations holds stored overrides by display
 * key, and varyByDisplay decides which attributes may use them. An override applies only if its
 * field is marked in the entry and its attribute currently varies. The tests follow this through
 * targeting, resolving, seeding, adding and removing displays, and switching variation on and off
 * without losing stored values.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "model/palettes/palette_configuration.h"

namespace zelmar {
namespace {

// fromString returns an optional that is dereferenced unchecked, so the text must be a well-formed
// identifier. The three sort as kA, kB, kC, which matters when a removed display has to be
// replaced.
const Uuid kA = *Uuid::fromString("AAAAAAAA-0000-0000-0000-000000000001");
const Uuid kB = *Uuid::fromString("BBBBBBBB-0000-0000-0000-000000000002");
const Uuid kC = *Uuid::fromString("CCCCCCCC-0000-0000-0000-000000000003");
const ResolutionKey kResolution(1440, 900, 2);

// The palette starts out assigned to kA alone, and the tests treat kB and kC as other displays.
PaletteConfiguration palette() {
    return PaletteConfiguration::makeNew("Displays", kA);
}

PalettePlacements somePlacements() {
    return {{kResolution, PalettePlacement{PaletteAnchor::free, 40, std::nullopt}}};
}

TEST(DisplayTargeting, TargetsFollowTheDisplayMode) {
    PaletteConfiguration p = palette();
    EXPECT_EQ(p.targetDisplayRecordIDs(), std::set<Uuid>{kA});
    p.displayMode = PaletteDisplayMode::multipleDisplays;
    // An empty selection falls back to the single display, so this mode still has a target.
    p.multipleDisplayRecordIDs.clear();
    EXPECT_EQ(p.targetDisplayRecordIDs(), std::set<Uuid>{kA});
    p.multipleDisplayRecordIDs = {kB, kC};
    EXPECT_EQ(p.targetDisplayRecordIDs(), (std::set<Uuid>{kB, kC}));
    p.displayMode = PaletteDisplayMode::everyDisplay;
    // This mode returns an empty set, so a caller must check displayMode before taking an empty
    // result to mean no display.
    EXPECT_TRUE(p.targetDisplayRecordIDs().empty());
}

TEST(DisplayTargeting, ResolvingADisplayWithoutEntryAppliesTheClamps) {
    PaletteConfiguration p = palette();
    p.appearance.iconSize = 300;
    p.autoHideDelayMilliseconds = -5;
    // Resolving returns a copy with kB as its single display. The clamps run even though kB has no
    // entry: 300 becomes 256 and the delay -5 becomes 0.
    const PaletteConfiguration resolved = p.resolvedForDisplay(kB);
    EXPECT_EQ(resolved.appearance.iconSize, 256);
    EXPECT_EQ(resolved.autoHideDelayMilliseconds, 0);
    EXPECT_EQ(resolved.singleDisplayRecordID, kB);
    EXPECT_EQ(resolved.displayMode, p.displayMode);
}

TEST(DisplayTargeting, OverridesTakeEffectOnlyWhileTheirAttributeVaries) {
    PaletteConfiguration p = palette();
    // Only position varies at first, so the stored size 32 for kB stays dormant and the shared 64
    // is used. Switching size on must leave that stored 32 in place, while kA still shows 64.
    p.varyByDisplay = {PaletteDisplayAttribute::position};
    PaletteDisplaySettings overrides = p.displaySettings();
    overrides.iconSize = 32;
    p.displayConfigurations.emplace(
        PaletteConfiguration::displayKey(kB),
        PaletteDisplayConfiguration{overrides, {PaletteDisplayField::iconSize}, std::nullopt});
    EXPECT_EQ(p.resolvedForDisplay(kB).appearance.iconSize, 64);
    p.setVaryByDisplay(DisplayVariation::variesByDisplay, PaletteDisplayAttribute::size, kA, {kA, kB});
    EXPECT_EQ(p.resolvedForDisplay(kB).appearance.iconSize, 32);
    EXPECT_EQ(p.resolvedForDisplay(kA).appearance.iconSize, 64);
}

TEST(DisplayTargeting, VaryingPositionKeepsPlacementsOnlyWithoutRelativePlacement) {
    PaletteConfiguration p = palette();
    p.placements = somePlacements();
    EXPECT_EQ(p.resolvedForDisplay(kB).placements, somePlacements());
    // Once a relative placement is set, shared absolute placements no longer carry over to a
    // display without its own position.
    p.relativePlacement = PaletteRelativePlacement{PaletteAnchor::center, 0.5, std::nullopt};
    EXPECT_TRUE(p.resolvedForDisplay(kB).placements.empty());

    // The settings are captured after placements was filled, so the position override holds those
    // placements. Being kB's own, they apply despite the relative placement.
    PaletteDisplaySettings overrides = p.displaySettings();
    p.displayConfigurations.emplace(
        PaletteConfiguration::displayKey(kB),
        PaletteDisplayConfiguration{overrides, {PaletteDisplayField::position}, std::nullopt});
    EXPECT_EQ(p.resolvedForDisplay(kB).placements, somePlacements());
}

TEST(DisplayTargeting, SharedPositionAppliesOnlyWhileEdgeAndRelativePlacementMatch) {
    PaletteConfiguration p = palette();
    p.varyByDisplay = {PaletteDisplayAttribute::size};
    const PaletteRelativePlacement quarter{PaletteAnchor::free, 0.25, std::nullopt};
    p.relativePlacement = quarter;
    PaletteDisplayConfiguration entry = PaletteDisplayConfiguration::withOverriddenAttributes(p.displaySettings(), {});
    // A shared position remembers the relative placement it was made for, here 0.25, along with
    // the edge and placements. It is used only while both still agree with the palette, so moving
    // to the left edge or to 0.5 makes it stale and the placements come back empty.
    entry.sharedPosition = PaletteDisplayConfiguration::SharedPosition{
        quarter, PalettePositionSettings{PaletteEdge::bottom, somePlacements(), quarter}};
    p.displayConfigurations.emplace(PaletteConfiguration::displayKey(kB), entry);

    EXPECT_EQ(p.resolvedForDisplay(kB).placements, somePlacements());
    PaletteConfiguration left = p;
    left.edge = PaletteEdge::left;
    EXPECT_TRUE(left.resolvedForDisplay(kB).placements.empty());
    PaletteConfiguration half = p;
    half.relativePlacement->fraction = 0.5;
    EXPECT_TRUE(half.resolvedForDisplay(kB).placements.empty());
    EXPECT_FALSE(half.sharedPositionForDisplay(kB));
    // Display kA has no entry and hence no shared position to draw on.
    EXPECT_TRUE(p.resolvedForDisplay(kA).placements.empty());
}

TEST(DisplayTargeting, SeedingNeverReplacesAndEmptiesPlacementsFromAnotherDisplay) {
    PaletteConfiguration p = palette();
    p.placements = somePlacements();
    p.seedDisplayConfiguration(kA, kA);
    EXPECT_EQ(p.displayConfigurations.at(PaletteConfiguration::displayKey(kA)).overrides.position.placements,
              somePlacements());
    // Seeding kB from kA copies the settings but not the placements, since those were made for
    // another display. Seeding kA from itself above keeps them.
    p.seedDisplayConfiguration(kB, kA);
    const auto& seeded = p.displayConfigurations.at(PaletteConfiguration::displayKey(kB));
    EXPECT_TRUE(seeded.overrides.position.placements.empty());
    EXPECT_EQ(seeded.overriddenFields.size(), 7u);
    EXPECT_FALSE(seeded.sharedPosition);

    p.appearance.iconSize = 20;
    // The entry for kB already exists, so seeding again must leave its 64 alone although the
    // palette now says 20.
    p.seedDisplayConfiguration(kB, kA);
    EXPECT_EQ(p.displayConfigurations.at(PaletteConfiguration::displayKey(kB)).overrides.iconSize, 64);
}

TEST(DisplayTargeting, IncludingAndRemovingDisplays) {
    PaletteConfiguration p = palette();
    p.displayMode = PaletteDisplayMode::multipleDisplays;
    p.setDisplayIncluded(DisplayAssignment::shown, kB, kA);
    EXPECT_EQ(p.multipleDisplayRecordIDs, (std::set<Uuid>{kA, kB}));
    EXPECT_TRUE(p.displayConfigurations.contains(PaletteConfiguration::displayKey(kB)));
    // Hiding a display drops it from the selection but keeps its entry, so its settings are still
    // there if it is shown again.
    p.setDisplayIncluded(DisplayAssignment::hidden, kB, kA);
    EXPECT_EQ(p.multipleDisplayRecordIDs, std::set<Uuid>{kA});
    EXPECT_TRUE(p.displayConfigurations.contains(PaletteConfiguration::displayKey(kB)));
    // The last remaining display can be neither hidden nor removed, which keeps the selection from
    // becoming empty.
    p.setDisplayIncluded(DisplayAssignment::hidden, kA, kA);
    EXPECT_EQ(p.multipleDisplayRecordIDs, std::set<Uuid>{kA});

    p.removeDisplay(kA);
    EXPECT_EQ(p.multipleDisplayRecordIDs, std::set<Uuid>{kA});
    p.multipleDisplayRecordIDs = {kA, kB, kC};
    p.singleDisplayRecordID = kC;
    // Removing the display that is also the single target forces a replacement, and kA is the
    // lowest identifier left.
    p.removeDisplay(kC);
    EXPECT_EQ(p.multipleDisplayRecordIDs, (std::set<Uuid>{kA, kB}));
    EXPECT_EQ(p.singleDisplayRecordID, kA);
    const PaletteConfiguration before = p;
    p.removeDisplay(*Uuid::fromString("DDDDDDDD-0000-0000-0000-000000000004"));
    EXPECT_EQ(p, before);
}

TEST(DisplayTargeting, SwitchingVariationOffKeepsEveryDisplaysValues) {
    PaletteConfiguration p = palette();
    p.displayMode = PaletteDisplayMode::multipleDisplays;
    p.multipleDisplayRecordIDs = {kA, kB, kC};
    PaletteDisplaySettings onB = p.displaySettings();
    onB.iconSize = 48;
    p.displayConfigurations.emplace(PaletteConfiguration::displayKey(kB),
                                    PaletteDisplayConfiguration{onB, {PaletteDisplayField::iconSize}, std::nullopt});

    PaletteConfiguration unchanged = p;
    // Size already varies, so asking for it again must change nothing, not even create entries.
    unchanged.setVaryByDisplay(DisplayVariation::variesByDisplay, PaletteDisplayAttribute::size, kB, {});
    EXPECT_EQ(unchanged, p);

    // Sharing size from kB makes its 48 the shared value. Before that, the 64 in use on kC has to
    // be saved in an entry of its own, because kC had none and the old shared value is about to be
    // overwritten. Switching variation on again then brings back 64 for kC and 48 for kB.
    p.setVaryByDisplay(DisplayVariation::shared, PaletteDisplayAttribute::size, kB, {});
    EXPECT_FALSE(p.varyByDisplay.contains(PaletteDisplayAttribute::size));
    for (const Uuid& display : {kA, kB, kC}) {
        EXPECT_EQ(p.resolvedForDisplay(display).appearance.iconSize, 48);
    }
    const auto& onC = p.displayConfigurations.at(PaletteConfiguration::displayKey(kC));
    EXPECT_TRUE(onC.overriddenFields.contains(PaletteDisplayField::iconSize));
    EXPECT_EQ(onC.overrides.iconSize, 64);

    p.setVaryByDisplay(DisplayVariation::variesByDisplay, PaletteDisplayAttribute::size, kB, {});
    EXPECT_EQ(p.resolvedForDisplay(kC).appearance.iconSize, 64);
    EXPECT_EQ(p.resolvedForDisplay(kB).appearance.iconSize, 48);
}

TEST(DisplayTargeting, SwitchingPositionDropsSharedPositions) {
    PaletteConfiguration p = palette();
    p.varyByDisplay = {};
    PaletteDisplayConfiguration entry = PaletteDisplayConfiguration::withOverriddenAttributes(p.displaySettings(), {});
    entry.sharedPosition = PaletteDisplayConfiguration::SharedPosition{};
    p.displayConfigurations.emplace(PaletteConfiguration::displayKey(kB), entry);
    PaletteConfiguration same = p;
    // Position is already shared, so this call does nothing and the shared position stays. Only an
    // actual switch, as in the second call, discards it.
    same.setVaryByDisplay(DisplayVariation::shared, PaletteDisplayAttribute::position, kA, {});
    EXPECT_TRUE(same.displayConfigurations.begin()->second.sharedPosition);
    p.setVaryByDisplay(DisplayVariation::variesByDisplay, PaletteDisplayAttribute::position, kA, {});
    EXPECT_FALSE(p.displayConfigurations.begin()->second.sharedPosition);
}

TEST(DisplayTargeting, VisibilityOnAllDisplays) {
    PaletteConfiguration p = palette();
    p.seedDisplayConfiguration(kB, kA);
    p.setVisibilityOnAllDisplays(PaletteVisibility::autoHide);
    EXPECT_EQ(p.visibility, PaletteVisibility::autoHide);
    // The stored override has to change along with the palette's own value, or kB would go on
    // using its old visibility wherever visibility varies.
    EXPECT_EQ(p.displayConfigurations.begin()->second.overrides.visibility, PaletteVisibility::autoHide);
}

TEST(DisplayTargeting, ApplyingDisplaySettingsClampsEachValue) {
    PaletteConfiguration p = palette();
    PaletteDisplaySettings values = p.displaySettings();
    values.iconSize = std::nan("");
    // Padding must be applied before spacing, because it sets the lower bound. Here 100 clamps to
    // 64, which then lets -90 go down to -64; a smaller earlier padding would have stopped it
    // sooner.
    values.iconPadding = 100;
    values.iconSpacing = -90;
    values.endPaddingPercent = 120;
    values.liquidGlassOverrideAmount = 3;
    values.autoHideAnimationMilliseconds = -1;
    p.applyDisplaySettings(values);
    EXPECT_EQ(p.appearance.iconSize, 64);
    EXPECT_EQ(p.appearance.iconPadding, 64);
    EXPECT_EQ(p.appearance.iconSpacing, -64);
    EXPECT_EQ(p.appearance.endPaddingPercent, 100);
    EXPECT_EQ(p.appearance.liquidGlassOverrideAmount, 1);
    EXPECT_EQ(p.autoHideAnimationMilliseconds, 0);
}

} // namespace
} // namespace zelmar
