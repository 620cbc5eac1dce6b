/*
 * Checks which corners of a palette's background are rounded, first through
 * paletteBackgroundCorners for a table of edges, anchors and margins, then through
 * tamberlinBackground for the Dock materials. The first answers with a radius for each corner, the
 * second with one radius and a mask of rounded corners. The second test also covers where the
 * glass tint amount comes from.
 */
#include "palette/root_view/background/palette_background_corners.h"

#include "palette/root_view/background/palette_background_view.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// Sets just the fields the corner rule is tested on; the others, cornerRadius among them, keep
// their defaults.
PaletteAppearance appearance(PaletteCornerStyle style, bool roundScreenEdges, double margin) {
    PaletteAppearance result;
    result.cornerStyle = style;
    result.roundCornersOnScreenEdges = roundScreenEdges;
    result.margin = margin;
    return result;
}

// Radii run clockwise from the top left, and the minimum end of a vertical edge is its bottom. A
// squircle on the bottom edge without a margin squares the two corners on the screen edge, giving
// {10, 10, 0, 0}. At cornerMin the left side touches the screen too, leaving {0, 10, 0, 0}, and
// bumping the palette off that corner brings back {10, 10, 0, 0}.
TEST(PaletteBackgroundCorners, TheCornerRule) {
    using Radii = ui::CornerRadii;
    struct Case {
        const char* name;
        PaletteAppearance appearance;
        PaletteEdge edge;
        PaletteAnchor anchor;
        bool bumped;
        // Expected for a corner radius of 10, which the loop passes for every row.
        Radii radii;
    } const cases[] = {
        {"square",
         appearance(PaletteCornerStyle::square, true, 8),
         PaletteEdge::bottom,
         PaletteAnchor::center,
         false,
         {}},
        {"rounds screen edges", appearance(PaletteCornerStyle::squircle, true, 0), PaletteEdge::bottom,
         PaletteAnchor::center, false, Radii::uniform(10)},
        {"a margin of 2 keeps screen-edge corners square",
         appearance(PaletteCornerStyle::squircle, false, 2),
         PaletteEdge::bottom,
         PaletteAnchor::center,
         false,
         {10, 10, 0, 0}},
        {"a margin of 2.5 rounds all", appearance(PaletteCornerStyle::circle, false, 2.5), PaletteEdge::bottom,
         PaletteAnchor::center, false, Radii::uniform(10)},
        {"bottom at the minimum corner",
         appearance(PaletteCornerStyle::squircle, false, 0),
         PaletteEdge::bottom,
         PaletteAnchor::cornerMin,
         false,
         {0, 10, 0, 0}},
        {"bottom bumped from its corner",
         appearance(PaletteCornerStyle::squircle, false, 0),
         PaletteEdge::bottom,
         PaletteAnchor::cornerMin,
         true,
         {10, 10, 0, 0}},
        {"top at the maximum corner",
         appearance(PaletteCornerStyle::squircle, false, 0),
         PaletteEdge::top,
         PaletteAnchor::cornerMax,
         false,
         {0, 0, 0, 10}},
        {"left at the minimum corner",
         appearance(PaletteCornerStyle::squircle, false, 0),
         PaletteEdge::left,
         PaletteAnchor::cornerMin,
         false,
         {0, 10, 0, 0}},
        {"right at the maximum corner",
         appearance(PaletteCornerStyle::squircle, false, 0),
         PaletteEdge::right,
         PaletteAnchor::cornerMax,
         false,
         {0, 0, 0, 10}},
        {"right, free",
         appearance(PaletteCornerStyle::squircle, false, 0),
         PaletteEdge::right,
         PaletteAnchor::free,
         false,
         {10, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paletteBackgroundCorners(c.appearance, c.edge, c.anchor, c.bumped, 10).radii, c.radii);
    }
    // The table compares radii alone, so the curve's style is checked here.
    EXPECT_EQ(paletteBackgroundCorners(appearance(PaletteCornerStyle::circle, true, 0), PaletteEdge::bottom,
                                       PaletteAnchor::center, false, 10)
                  .style,
              ui::CornerStyle::circular);
}

TEST(PaletteBackgroundCorners, DockKindsKeepTheirRadiusWithAnEmptyMask) {
    PaletteBackgroundInputs inputs;
    // A square style gives all-zero radii in the table above. For a Dock material the radius stays
    // as set, and the empty mask alone makes the corners square.
    inputs.appearance = appearance(PaletteCornerStyle::square, true, 8);
    inputs.appearance.material = PaletteMaterial::dock;
    inputs.currentVersion = TamberlinVersion::macOS26;
    const TamberlinBackground background = tamberlinBackground(inputs, {400, 80});
    EXPECT_EQ(background.cornerRadius, inputs.appearance.cornerRadius);
    EXPECT_EQ(background.roundedCorners, 0);
    // No tint amount or override has been set in the inputs at this point.
    EXPECT_EQ(background.liquidGlassTintAmount, 0.5) << "only the macOS 27 look takes the system's tint";
    EXPECT_EQ(background.version, TamberlinVersion::macOS26);
    EXPECT_FALSE(usesLiquidGlassTint(PaletteMaterial::dock, TamberlinVersion::macOS26));
    // The material decides here, not the running version: the macOS 27 look takes the tint even on
    // macOS 15.
    EXPECT_TRUE(usesLiquidGlassTint(PaletteMaterial::dockMacOS27, TamberlinVersion::macOS15));

    inputs.appearance.material = PaletteMaterial::dockMacOS27;
    inputs.liquidGlassTintAmount = 0.8;
    // Exact comparison of doubles holds because the amount is handed through without arithmetic.
    EXPECT_EQ(tamberlinBackground(inputs, {400, 80}).liquidGlassTintAmount, 0.8);
    // The system's 0.8 is still set, so a result of 0.3 shows that the palette's own override
    // wins.
    inputs.appearance.liquidGlassOverrideEnabled = true;
    inputs.appearance.liquidGlassOverrideAmount = 0.3;
    EXPECT_EQ(tamberlinBackground(inputs, {400, 80}).liquidGlassTintAmount, 0.3);
}

} // namespace
} // namespace zelmar
