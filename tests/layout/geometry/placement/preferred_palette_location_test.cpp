#include "layout/geometry/placement/preferred_palette_location.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using Location = ChosenPaletteLocation;

// 48-point icons with padding 4 and no end padding: five items make a body 268 long and 56 thick,
// with an end inset of 15. On the bottom edge the body of offset v covers x v ... v + 268, y 8 ... 64.
PaletteAppearance appearance(double margin = 8) {
    PaletteAppearance result;
    result.iconSize = 48;
    result.iconPadding = 4;
    result.iconSpacing = 0;
    result.margin = margin;
    result.endPaddingPercent = 0;
    result.showNames = false;
    return result;
}

Location choose(std::vector<OccupiedPaletteFrame> occupied, std::vector<PreferredPaletteLocation> preferred = {},
                double margin = 8) {
    return choosePreferredPaletteLocation([margin](PaletteEdge) { return appearance(margin); }, 5, preferred, occupied,
                                          test_support::displayOfSize(1440, 900));
}

OccupiedPaletteFrame onBottom(double x, double width, double margin = 8) {
    return {Rect(x, 8, width, 56), margin};
}

Location at(PaletteEdge edge, PaletteAnchor anchor, double offset) {
    return {edge, {anchor, offset, std::nullopt}};
}

TEST(PreferredPaletteLocation, AnEmptyDisplayTakesTheBottomStart) {
    EXPECT_EQ(choose({}), at(PaletteEdge::bottom, PaletteAnchor::cornerMin, 8));
    // The margin is rounded, halves away from zero.
    EXPECT_EQ(choose({}, {}, 8.5), at(PaletteEdge::bottom, PaletteAnchor::cornerMin, 9));
    EXPECT_EQ(choose({}, {{PaletteEdge::top, PaletteAnchor::center}}),
              at(PaletteEdge::top, PaletteAnchor::center, 586));
}

TEST(PreferredPaletteLocation, FixedLocationsInTheirOrder) {
    // The left end of the bottom edge is taken: its right end is free.
    EXPECT_EQ(choose({onBottom(8, 300)}), at(PaletteEdge::bottom, PaletteAnchor::cornerMax, 1164));
    // A preferred location that is taken is passed over.
    EXPECT_EQ(choose({onBottom(8, 300)}, {{PaletteEdge::bottom, PaletteAnchor::cornerMin}}),
              at(PaletteEdge::bottom, PaletteAnchor::cornerMax, 1164));
    // A frame only touching the grown candidate along a line does not block it.
    EXPECT_EQ(choose({onBottom(284, 100)}), at(PaletteEdge::bottom, PaletteAnchor::cornerMin, 8));
}

TEST(PreferredPaletteLocation, AFreeSlotWithTheFullEndInset) {
    // Both ends and the centre of the bottom edge are taken; 500 points are free between 600 and 1100.
    const Location location = choose({onBottom(8, 300), onBottom(500, 100), onBottom(1100, 332)});
    EXPECT_EQ(location, at(PaletteEdge::bottom, PaletteAnchor::free, 600 + 15));
}

TEST(PreferredPaletteLocation, ANarrowSlotTakesTheWidestWholeGapThatFits) {
    // 288 points free between 600 and 888: room for the body with 10 points on each side, not 15.
    // Bisecting fractional gaps would stop near 8.00002 at a fractional offset; whole points find 10.
    const Location location = choose({onBottom(8, 300), onBottom(500, 100), onBottom(888, 544)});
    EXPECT_EQ(location, at(PaletteEdge::bottom, PaletteAnchor::free, 610));
    EXPECT_EQ(location.placement.offset, std::floor(location.placement.offset));
}

TEST(PreferredPaletteLocation, WhenEverythingIsTakenTheLeastOverlapWins) {
    // Only the bottom right corner is partly free: the bottom's end overlaps least.
    EXPECT_EQ(choose({{Rect(0, 0, 1400, 900), 0}}), at(PaletteEdge::bottom, PaletteAnchor::cornerMax, 1164));
    // All overlap alike: the first candidate, the bottom start, stays.
    EXPECT_EQ(choose({{Rect(-100, -100, 1640, 1100), 0}}), at(PaletteEdge::bottom, PaletteAnchor::cornerMin, 8));
}

TEST(PreferredPaletteLocation, BadDisplaysStillGiveALocation) {
    DisplaySnapshot zero = test_support::displayOfSize(0, 0);
    zero.visibleFrame = Rect(0, 0, 0, 0);
    const std::vector<OccupiedPaletteFrame> occupied{{Rect(0, 0, 10, 10), std::nan("")}};
    const Location location =
        choosePreferredPaletteLocation([](PaletteEdge) { return appearance(); }, 5, {}, occupied, zero);
    EXPECT_TRUE(std::isfinite(location.placement.offset));
}

} // namespace
} // namespace zelmar
