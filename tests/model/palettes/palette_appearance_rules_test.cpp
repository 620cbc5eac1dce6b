/*
 * Pins the arithmetic and decision rules of PaletteAppearance: presets, icon metrics, corner
 * radius, name shade and background darkness. The Dock look takes padding and spacing from a table
 * by icon size, while other looks scale them by proportions captured earlier. Setters keep
 * dependent values in range, so changing the padding can also move the spacing. NaN, infinity and
 * sizes outside the limits lead to a fixed result or to no value, and not to an error.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/palettes/palette_appearance.h"

namespace zelmar {
namespace {

using Proportions = PaletteAppearance::IconSizeProportions;

TEST(AppearancePresets, BuiltInAppearances) {
    const PaletteAppearance standard = PaletteAppearance::defaultPreset();
    EXPECT_EQ(standard.material, PaletteMaterial::glassClear);
    EXPECT_EQ(standard.iconSpacing, 0);
    // The default preset is not the same as a default-constructed appearance, so the two cannot be
    // swapped.
    EXPECT_NE(standard, PaletteAppearance{});

    const PaletteAppearance switcher = PaletteAppearance::appSwitcherPreset();
    EXPECT_FALSE(switcher.showNames);
    EXPECT_EQ(switcher.iconSize, 32);
    EXPECT_EQ(switcher.iconPadding, 5);
    EXPECT_EQ(switcher.margin, 0);
    EXPECT_EQ(switcher.cornerRadius, 10);
}

// One row of the Dock table: the size asked for, then the metrics the preset must end up with.
struct DockCase {
    double dockSize;
    double iconSize;
    double padding;
    double spacing;
    double endPadding;
};

class DockPreset : public testing::TestWithParam<DockCase> {};

TEST_P(DockPreset, FollowsTheDockMetricTable) {
    const PaletteAppearance dock = PaletteAppearance::dockPreset(GetParam().dockSize);
    EXPECT_EQ(dock.material, PaletteMaterial::dock);
    EXPECT_EQ(dock.iconSize, GetParam().iconSize);
    EXPECT_EQ(dock.iconPadding, GetParam().padding);
    EXPECT_EQ(dock.iconSpacing, GetParam().spacing);
    EXPECT_EQ(dock.endPaddingPercent, GetParam().endPadding);
    // The NaN row falls back to size 64 but with padding 11 and spacing -5, while the table gives
    // 64 a padding of 10 and a spacing of -6. Its metrics therefore do not match.
    EXPECT_EQ(dock.matchesDockPresetMetrics(), !std::isnan(GetParam().dockSize));
}

// Sizes are clamped before the lookup: 300 gives 256 and 10 gives 16. Padding does not simply
// scale with size, being 7 at 40, 10 at 64 and 11 at 128.
INSTANTIATE_TEST_SUITE_P(Cases, DockPreset,
                         testing::Values(DockCase{64, 64, 10, -6, 10}, DockCase{40, 40, 7, -5, 0},
                                         DockCase{128, 128, 11, -5, 10}, DockCase{300, 256, 11, -5, 10},
                                         DockCase{10, 16, 7, -5, 0},
                                         DockCase{std::numeric_limits<double>::quiet_NaN(), 64, 11, -5, 10}));

TEST(AppearanceRules, DockMetricsMatchOnlyTheDockLook) {
    PaletteAppearance dock = PaletteAppearance::dockPreset(64);
    // The metrics stay untouched in both halves; showing names or switching to the other Dock
    // material is enough to end the match.
    dock.showNames = true;
    EXPECT_FALSE(dock.matchesDockPresetMetrics());
    dock = PaletteAppearance::dockPreset(64);
    dock.material = PaletteMaterial::dockMacOS26;
    EXPECT_FALSE(dock.matchesDockPresetMetrics());
}

TEST(AppearanceRules, IconSizeCarriesPaddingAndSpacing) {
    PaletteAppearance appearance;
    // The results are rounded to whole numbers: 100 × 0.125 = 12.5 becomes 13, and 100 × -0.0625 =
    // -6.25 becomes -6.
    appearance.setIconSize(100, Proportions{0.125, -0.0625, std::nullopt});
    EXPECT_EQ(appearance.iconSize, 100);
    EXPECT_EQ(appearance.iconPadding, 13);
    EXPECT_EQ(appearance.iconSpacing, -6);

    PaletteAppearance fixed;
    // With tracking off the size still changes, but the padding stays at its initial 8.
    fixed.paddingAndSpacingTrackIconSize = false;
    fixed.setIconSize(100, Proportions{0.125, -0.0625, std::nullopt});
    EXPECT_EQ(fixed.iconSize, 100);
    EXPECT_EQ(fixed.iconPadding, 8);

    PaletteAppearance dock = PaletteAppearance::dockPreset(64);
    // The zero proportions are ignored for the Dock look. Padding 7 and spacing -5 come from the
    // table, as in its rows for 10 and 40.
    dock.setIconSize(20, Proportions{0, 0, false});
    EXPECT_EQ(dock.iconSize, 20);
    EXPECT_EQ(dock.iconPadding, 7);
    EXPECT_EQ(dock.iconSpacing, -5);
    EXPECT_EQ(dock.endPaddingPercent, 0);
}

TEST(AppearanceRules, CapturedProportions) {
    EXPECT_EQ(Proportions::captured(PaletteAppearance::dockPreset(64), true),
              (Proportions{10.0 / 64, -6.0 / 64, true}));
    // Although true is passed as for the Dock preset, the third value stays empty for this look.
    EXPECT_EQ(Proportions::captured(PaletteAppearance::defaultPreset(), true), (Proportions{0.125, 0, std::nullopt}));
    PaletteAppearance empty;
    // An icon size of 0 cannot serve as a divisor, so the proportions come back in their default
    // state.
    empty.iconSize = 0;
    EXPECT_EQ(Proportions::captured(empty, false), Proportions{});
}

TEST(AppearanceRules, PaddingMovesTheSpacingBackIntoRange) {
    PaletteAppearance appearance;
    // Negative spacing may not exceed the padding. -6 fits the initial padding of 8, but lowering
    // the padding to 3 pulls the spacing to -3.
    appearance.setIconSpacing(-6);
    appearance.setIconPadding(3);
    EXPECT_EQ(appearance.iconSpacing, -3);
    // An infinite padding is replaced by 8 and not clamped to a range end.
    appearance.setIconPadding(std::numeric_limits<double>::infinity());
    EXPECT_EQ(appearance.iconPadding, 8);
}

TEST(AppearanceRules, DockIconSizeFromThickness) {
    // The icon size is not the thickness minus a constant: the differences are 26, 20 and 28,
    // since padding depends on the size as well.
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(90), 64);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(50), 30);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(70), 42);
    // Too thin, too thick and NaN all give no value, so callers must handle an empty result.
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(30), std::nullopt);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(300), std::nullopt);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(std::nan("")), std::nullopt);
}

TEST(AppearanceRules, SpacingSigns) {
    // The sign is applied to the magnitude, then the range limits it: 12 with padding 8 ends at
    // -8, and -6 turned positive is 6.
    EXPECT_EQ(PaletteAppearance::spacingWithSign(SpacingSign::negative, 12, 8), -8);
    EXPECT_EQ(PaletteAppearance::spacingWithSign(SpacingSign::positive, -6, 8), 6);
    EXPECT_EQ(PaletteAppearance::spacingWithSign(SpacingSign::positive, std::nan(""), 8), 0);
    EXPECT_EQ(PaletteAppearance::spacingRange(SpacingSign::negative, 8), (ClosedRange{-8, 0}));
    // The negative side is bounded by the padding but by no more than 64, so a padding of 100
    // still gives 64. The positive side runs to 64 whatever the padding.
    EXPECT_EQ(PaletteAppearance::spacingMagnitudeRange(SpacingSign::negative, 100), (ClosedRange{0, 64}));
    EXPECT_EQ(PaletteAppearance::spacingRange(SpacingSign::positive, 8), (ClosedRange{0, 64}));
}

TEST(AppearanceRules, CornerRadius) {
    PaletteAppearance appearance;
    EXPECT_EQ(appearance.effectiveCornerRadius(60), 12);
    appearance.cornerRadiusMode = PaletteCornerRadiusMode::percent;
    appearance.cornerRadiusPercent = 29;
    // 29 percent of 60 is 17.4, which has no exact binary form, hence the comparison with a small
    // tolerance.
    EXPECT_DOUBLE_EQ(appearance.effectiveCornerRadius(60), 17.4);
    // A negative or NaN length gives radius 0, so no invalid radius comes out.
    EXPECT_EQ(appearance.effectiveCornerRadius(-5), 0);
    EXPECT_EQ(appearance.effectiveCornerRadius(std::nan("")), 0);
}

TEST(AppearanceRules, AutomaticNameShadeSource) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::dark;
    // The dark material needs no measurement. Glass does, and the second argument then selects the
    // backdrop over the wallpaper.
    EXPECT_EQ(appearance.automaticNameTextShade(false, true), AutomaticNameShadeSource::none);
    appearance.material = PaletteMaterial::glass;
    EXPECT_EQ(appearance.automaticNameTextShade(false, true), AutomaticNameShadeSource::backdrop);
    EXPECT_EQ(appearance.automaticNameTextShade(false, false), AutomaticNameShadeSource::wallpaper);
    appearance.showNames = false;
    EXPECT_EQ(appearance.automaticNameTextShade(false, true), AutomaticNameShadeSource::none);
    // The first argument asks for a shade even though names are hidden; a fixed light text colour
    // still overrules it.
    EXPECT_EQ(appearance.automaticNameTextShade(true, true), AutomaticNameShadeSource::backdrop);
    appearance.nameTextColorMode = NameTextColorMode::light;
    EXPECT_EQ(appearance.automaticNameTextShade(true, true), AutomaticNameShadeSource::none);
}

TEST(AppearanceRules, BackgroundDarkness) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::dock;
    // The measured value decides here and the first argument does not: 0.5 is dark, 0.55 is not.
    // Without a usable measurement, empty or NaN, the answer is dark.
    EXPECT_TRUE(appearance.backgroundIsDark(false, 0.5, std::nullopt));
    EXPECT_FALSE(appearance.backgroundIsDark(true, 0.55, std::nullopt));
    EXPECT_TRUE(appearance.backgroundIsDark(true, std::nullopt, std::nullopt));
    EXPECT_TRUE(appearance.backgroundIsDark(false, std::nan(""), std::nullopt));

    appearance.material = PaletteMaterial::light;
    // The light material is never dark here, even over a measured 0.0.
    EXPECT_FALSE(appearance.backgroundIsDark(true, 0.0, std::nullopt));
    appearance.material = PaletteMaterial::glassTinted;
    const Color white{1, 1, 1, 1};
    EXPECT_FALSE(appearance.backgroundIsDark(true, 0.0, white));
    // An opaque white tint covers the black behind it, but at alpha 0.2 too little white is added
    // to make the background light.
    EXPECT_TRUE(appearance.backgroundIsDark(false, 0.0, Color{1, 1, 1, 0.2}));
    EXPECT_TRUE(appearance.backgroundIsDark(false, 0.2, std::nullopt));
}

} // namespace
} // namespace zelmar
