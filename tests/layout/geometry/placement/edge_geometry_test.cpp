/*
 * Checks the arithmetic underneath the edge layout: how long an edge is and where it starts, which
 * corners a horizontal palette takes from the side edges, which edge a drag points at, and how
 * offsets avoid obstacles or follow a resized edge. Corner data passes through two stages, from
 * the intrusions of a horizontal palette to the claims collected for a side edge, and from these
 * to the clearance at its ends. The last test feeds non-finite numbers into these functions and
 * expects the result that zero would give.
 */
#include "layout/geometry/placement/edge_geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/logging/log_sink.h"
#include "support/layout/non_finite_numbers.h"
#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using test_support::displayOfSize;

// The frame is 900 high and its visible part runs from 70 to 875, so 70 points are taken below and
// 25 above.
DisplaySnapshot displayWithDockBelow() {
    DisplaySnapshot display = displayOfSize(1440, 900);
    display.visibleFrame = Rect(0, 70, 1440, 805);
    return display;
}

TEST(EdgeGeometry, EdgeLengthsAndCoordinates) {
    const DisplaySnapshot display = displayWithDockBelow();
    EXPECT_EQ(edgeLength(display, PaletteEdge::top), 1440);
    EXPECT_EQ(edgeLength(display, PaletteEdge::bottom), 1440);
    // From the bottom of the frame to one point above the visible frame.
    EXPECT_EQ(edgeLength(display, PaletteEdge::left), 876);
    // The top of the visible part is 875, and one point more gives 876. The 70 points below are
    // not subtracted, since side edges start at the bottom of the frame.
    EXPECT_EQ(edgeLength(display, PaletteEdge::right), 876);
    DisplaySnapshot moved = display;
    // With an origin away from zero, and a visible frame starting 40 points further right than the
    // frame, a coordinate measured from the wrong rectangle shows.
    moved.frame = Rect(-1440, 300, 1440, 900);
    moved.visibleFrame = Rect(-1400, 300, 1400, 900);
    // Horizontal edges start at the left of the visible frame: -1400 + 10. Starting at the frame
    // would give -1430.
    EXPECT_EQ(edgeCoordinate(moved, PaletteEdge::bottom, 10), -1390);
    EXPECT_EQ(edgeCoordinate(moved, PaletteEdge::right, 10), 310);
    // The visible frame reaches as high as the frame, and the extra point above it is cut off
    // there: 900, not 901.
    EXPECT_EQ(edgeLength(moved, PaletteEdge::left), 900);
}

TEST(EdgeGeometry, BadDisplaysGiveLengthsOfAtLeastZero) {
    struct Case {
        const char* name;
        Rect frame;
        Rect visibleFrame;
        double top;
        double side;
    };
    // Negative sizes count by their magnitude. In the third case the top edge takes the visible
    // width of 1640, while the sides stop at the top of the frame, 900. In the last, the visible
    // part ends at 100, below the frame's bottom at 500, and the negative difference becomes 0.
    const Case cases[] = {
        {"zero size", Rect(0, 0, 0, 0), Rect(0, 0, 0, 0), 0, 0},
        {"negative size", Rect(0, 0, -1440, -900), Rect(0, 0, -1440, -900), 1440, 900},
        {"visible frame larger than the frame", Rect(0, 0, 1440, 900), Rect(-100, -100, 1640, 1100), 1640, 900},
        {"visible frame below the frame", Rect(0, 500, 1440, 900), Rect(0, 0, 1440, 100), 1440, 0},
    };
    for (const Case& test : cases) {
        DisplaySnapshot display = displayOfSize(1, 1);
        display.frame = test.frame;
        display.visibleFrame = test.visibleFrame;
        EXPECT_EQ(edgeLength(display, PaletteEdge::top), test.top) << test.name;
        EXPECT_EQ(edgeLength(display, PaletteEdge::left), test.side) << test.name;
    }
    // Starts capturing after the loop, so the one message counted below belongs to the infinite
    // width alone.
    LogCapture capture;
    DisplaySnapshot nonFinite = displayOfSize(1440, 900);
    nonFinite.visibleFrame.size.width = std::numeric_limits<double>::infinity();
    EXPECT_EQ(edgeLength(nonFinite, PaletteEdge::bottom), 0);
    EXPECT_EQ(capture.messages("coordination").size(), 1u);
}

TEST(EdgeGeometry, CornerIntrusionsOfHorizontalPalettes) {
    using Intrusions = std::vector<HorizontalCornerIntrusion>;
    // Thickness 80 and margin 20: 80 + 15 of band + 5 of gap.
    PaletteMetricsInputs inputs;
    inputs.itemCount = 3;
    inputs.margin = 20;
    inputs.endPaddingPercent = 0;
    const PaletteMetrics plain(inputs);
    ASSERT_EQ(plain.thickness(), 80);
    EXPECT_EQ(HorizontalCornerIntrusion::intrusions(PaletteEdge::bottom, PaletteAnchor::cornerMin, plain, 20, 1440),
              (Intrusions{{PaletteEdge::bottom, PaletteAnchor::cornerMin, 100, 20}}));
    // The offset is the same 20 as above, but without a flexible spacer a centred palette makes no
    // claim here, wherever it stands.
    EXPECT_TRUE(
        HorizontalCornerIntrusion::intrusions(PaletteEdge::bottom, PaletteAnchor::center, plain, 20, 1440).empty());
    // A palette on a side edge yields no intrusion, even when anchored in the corner.
    EXPECT_TRUE(
        HorizontalCornerIntrusion::intrusions(PaletteEdge::left, PaletteAnchor::cornerMin, plain, 20, 1440).empty());

    inputs.layoutItemKinds = {PaletteLayoutItemKind::item(),
                              PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible)};
    const PaletteMetrics stretching(inputs);
    // With a flexible spacer the position counts as well as the anchor: starting at 20, no more
    // than its margin of 20 from the end, the palette claims the lower corner.
    EXPECT_EQ(HorizontalCornerIntrusion::intrusions(PaletteEdge::bottom, PaletteAnchor::center, stretching, 20, 1440),
              (Intrusions{{PaletteEdge::bottom, PaletteAnchor::cornerMin, 100, 20}}));
    // Leaves exactly the margin of 20 behind the palette, so this also shows that the limit itself
    // counts as reaching the corner.
    const double reachingEnd = 1440 - 20 - stretching.contentLength();
    EXPECT_EQ(
        HorizontalCornerIntrusion::intrusions(PaletteEdge::top, PaletteAnchor::center, stretching, reachingEnd, 1440),
        (Intrusions{{PaletteEdge::top, PaletteAnchor::cornerMax, 100, 20}}));
    // The edge has room for the palette and two margins and no more. Starting at 20 it reaches
    // both ends and claims two corners, whichever one it is anchored to.
    EXPECT_EQ(HorizontalCornerIntrusion::intrusions(PaletteEdge::bottom, PaletteAnchor::cornerMax, stretching, 20,
                                                    2 * 20 + stretching.contentLength())
                  .size(),
              2u);
}

TEST(EdgeGeometry, CornerClaimsAndClearances) {
    // Side edges read these crosswise. The edge of an intrusion gives the end of the side edge,
    // bottom for min and top for max; its corner gives the side, cornerMin for left and cornerMax
    // for right.
    const std::vector<HorizontalCornerIntrusion> intrusions{
        {PaletteEdge::bottom, PaletteAnchor::cornerMin, 100, 20},
        {PaletteEdge::bottom, PaletteAnchor::cornerMax, 70, 8},
        {PaletteEdge::top, PaletteAnchor::cornerMin, 40, 8},
        {PaletteEdge::bottom, PaletteAnchor::cornerMin, 60, 30},
    };
    const EdgeCornerExclusions left = EdgeCornerExclusions::collectCornerClaims(PaletteEdge::left, intrusions);
    // The deeper of the two claims, 100 over 60, becomes the minimum. Both stay in minClaims,
    // because a shallower claim with a larger margin can need more room in the end.
    EXPECT_EQ(left.min, 100);
    EXPECT_EQ(left.max, 40);
    EXPECT_EQ(left.minClaims, (std::vector<EdgeCornerExclusions::CornerClaim>{{100, 20}, {60, 30}}));
    EXPECT_EQ(left.maxClaims, (std::vector<EdgeCornerExclusions::CornerClaim>{{40, 8}}));
    const EdgeCornerExclusions right = EdgeCornerExclusions::collectCornerClaims(PaletteEdge::right, intrusions);
    EXPECT_EQ(right.min, 70);
    EXPECT_TRUE(right.maxClaims.empty());
    // Horizontal edges give way to nobody, so nothing is collected for them.
    EXPECT_EQ(EdgeCornerExclusions::collectCornerClaims(PaletteEdge::top, intrusions), EdgeCornerExclusions::none());

    using Claims = std::vector<EdgeCornerExclusions::CornerClaim>;
    EXPECT_EQ(EdgeCornerExclusions::clearance(Claims{}, 8, 0), 8);
    // The larger margin is added to the depth: 100 + max(20, 8).
    EXPECT_EQ(EdgeCornerExclusions::clearance(Claims{{100, 20}}, 8, 0), 120);
    // Negative margins count as 0, so a claim can't shrink below its own depth.
    EXPECT_EQ(EdgeCornerExclusions::clearance(Claims{{100, -5}}, -3, 0), 100);
    // The larger claim wins; the base counts only without claims.
    EXPECT_EQ(left.lowerClearance(8), 120);
    EXPECT_EQ(EdgeCornerExclusions::none().lowerClearance(8), 8);
    // The upper end has the claim of 40 with margin 8, which leaves 876 - 48 = 828 as the last
    // usable position.
    EXPECT_EQ(left.endLimit(8, 876), 876 - 48);
}

TEST(EdgeGeometry, DragLocationPicksATriangleOfTheScreen) {
    const Rect screen(0, 0, 1000, 800);
    const Rect keepBand(0, 0, 1000, 100);
    struct Case {
        PaletteEdge current;
        Point pointer;
        PaletteEdge expected;
    };
    // The diagonals cut the screen into four triangles, compared by the pointer's share of width
    // and height. {500, 600} is at 0.5 and 0.75, hence top; {200, 160} is at 0.2 and 0.2, exactly
    // on a diagonal. {100, 90} is at 0.1 and 0.1125 and would fall to the left edge, but the keep
    // band holds a palette that is already at the bottom.
    const Case cases[] = {
        {PaletteEdge::left, {500, 600}, PaletteEdge::top},
        {PaletteEdge::left, {200, 160}, PaletteEdge::bottom}, // on the bottom-left diagonal
        {PaletteEdge::left, {100, 400}, PaletteEdge::left},
        {PaletteEdge::right, {900, 400}, PaletteEdge::right},
        {PaletteEdge::bottom, {100, 90}, PaletteEdge::bottom}, // inside its keep band
        {PaletteEdge::bottom, {100, 400}, PaletteEdge::left},
        {PaletteEdge::top, {500, 50}, PaletteEdge::top}, // above the band's bottom
    };
    for (const Case& test : cases) {
        EXPECT_EQ(paletteEdgeForDragLocation(test.current, test.pointer, screen, keepBand), test.expected)
            << test.pointer.description();
    }
    // A screen without width can't be divided into triangles; the answer is then bottom, not the
    // current edge.
    EXPECT_EQ(paletteEdgeForDragLocation(PaletteEdge::left, {5, 5}, Rect(0, 0, 0, 800), keepBand), PaletteEdge::bottom);
}

TEST(EdgeGeometry, DragOffsetsAvoidObstacles) {
    const std::vector<EdgeObstacle> obstacles{{{100, 200}, PaletteAnchor::free, 0}};
    // The dragged palette is 50 long and may be placed at offsets from 0 to 1000, with no margin
    // and a tolerance of 0.001.
    const auto resolve = [&](double proposed) {
        return EdgeObstacle::resolveDragOffset(obstacles, proposed, 50, 0, 1000, 0, 0.001);
    };
    EXPECT_EQ(resolve(50.0005), 50.0005); // within the tolerance
    // At 60 it would cover 60 to 110 and hit the obstacle at 100 to 200. The free places beside it
    // are 100 - 50 = 50 and 200, and 50 is nearer.
    EXPECT_EQ(resolve(60), 50);           // the nearest free candidate
    EXPECT_EQ(resolve(125), 50);          // 50 and 200 are as near: the smaller wins
    EXPECT_EQ(resolve(-30), 0);           // clamped into the limits first
    // The upper limit applies to the offset itself, so the length of 50 is not subtracted from it
    // again.
    EXPECT_EQ(EdgeObstacle::resolveDragOffset({}, 2000, 50, 0, 1000, 0, 0.001), 1000);
    // The larger margin widens the obstacle.
    EXPECT_EQ(EdgeObstacle::resolveDragOffset(obstacles, 60, 50, 0, 1000, 10, 0.001), 40);
}

TEST(EdgeGeometry, RescalingAFreePlacement) {
    PalettePlacement free{PaletteAnchor::free, 100, std::nullopt};
    // The centre keeps its share of the edge: 100 + 200 / 2 = 200 of 1000 becomes 400 of 2000, and
    // the offset is 400 - 100 = 300.
    EXPECT_EQ(rescaled(free, 200, 1000, 2000).offset, 300);
    PalettePlacement referenced{PaletteAnchor::free, 0, PalettePlacement::Reference{PaletteAnchor::cornerMax, 500}};
    const PalettePlacement moved = rescaled(referenced, 200, 1000, 2000);
    // With a reference, the referenced end is scaled instead of the centre. The far end of the
    // palette goes from 500 to 1000, so it starts at 1000 - 200 = 800. The stored offset of 0
    // plays no part; by its centre it would give 100.
    EXPECT_EQ(moved.offset, 800);
    EXPECT_EQ(moved.reference, (PalettePlacement::Reference{PaletteAnchor::cornerMax, 1000}));
    // Snapped placements and empty edges are left alone.
    const PalettePlacement snapped{PaletteAnchor::center, 40, std::nullopt};
    EXPECT_EQ(rescaled(snapped, 200, 1000, 2000), snapped);
    // An old length of 0 offers no share to scale by, so the placement comes back unchanged.
    EXPECT_EQ(rescaled(free, 200, 0, 2000), free);
    // Never past the end of the new edge.
    EXPECT_EQ(rescaled(PalettePlacement{PaletteAnchor::free, 900, std::nullopt}, 200, 1000, 500).offset, 300);
}

TEST(EdgeGeometry, NonFiniteNumbersCountAsZero) {
    using Claims = std::vector<EdgeCornerExclusions::CornerClaim>;
    using Intrusions = std::vector<HorizontalCornerIntrusion>;
    PaletteMetricsInputs inputs;
    inputs.itemCount = 3;
    inputs.margin = 20;
    inputs.layoutItemKinds = {PaletteLayoutItemKind::item(),
                              PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible)};
    const PaletteMetrics stretching(inputs);
    // Changes the field on a finished copy, just as the margin entry below does with its bad
    // value, so the two differ in nothing else.
    PaletteMetrics withoutMargin = stretching;
    withoutMargin.margin = 0;
    const PalettePlacement free{PaletteAnchor::free, 100, std::nullopt};
    const auto freeAt = [](double offset) { return PalettePlacement{PaletteAnchor::free, offset, std::nullopt}; };
    const auto referencedAt = [](double offset) {
        return PalettePlacement{PaletteAnchor::free, 50, PalettePlacement::Reference{PaletteAnchor::cornerMin, offset}};
    };
    const auto intrusions = [](const PaletteMetrics& metrics, double offset, double length) {
        return HorizontalCornerIntrusion::intrusions(PaletteEdge::bottom, PaletteAnchor::center, metrics, offset,
                                                     length);
    };
    const auto claimsOf = [](double thickness, double margin) {
        return EdgeCornerExclusions::collectCornerClaims(
            PaletteEdge::left, Intrusions{{PaletteEdge::bottom, PaletteAnchor::cornerMin, thickness, margin}});
    };
    // Each entry names a function and an argument and tells whether a bad value gives the same
    // result as its replacement. Since NaN is unequal even to itself, one that got through into a
    // result would make such a comparison fail.
    const test_support::NonFiniteEntry entries[] = {
        {"PalettePlacement.rescaled", "reference offset",
         [&](double bad) {
             return rescaled(referencedAt(bad), 200, 1000, 2000) == rescaled(referencedAt(0), 200, 1000, 2000);
         }},
        {"PalettePlacement.rescaled", "offset",
         [&](double bad) { return rescaled(freeAt(bad), 200, 1000, 2000) == rescaled(freeAt(0), 200, 1000, 2000); }},
        {"PalettePlacement.rescaled", "content length",
         [&](double bad) { return rescaled(free, bad, 1000, 2000) == rescaled(free, 0, 1000, 2000); }},
        {"PalettePlacement.rescaled", "old edge length",
         [&](double bad) { return rescaled(free, 200, bad, 2000) == free; }},
        {"EdgeCornerExclusions.clearance", "margin",
         [](double bad) { return EdgeCornerExclusions::clearance(Claims{}, bad, 5) == 5; }},
        {"EdgeCornerExclusions.clearance", "base",
         [](double bad) { return EdgeCornerExclusions::clearance(Claims{}, 8, bad) == 8; }},
        {"EdgeCornerExclusions.clearance", "claim margin",
         [](double bad) {
             // The claim's margin counts as 0, so the palette's own margin of 8 is the larger: 100
             // + 8.
             return EdgeCornerExclusions::clearance(Claims{{100, bad}}, 8, 0) == 108;
         }},
        {"EdgeCornerExclusions.clearance", "claim cross thickness",
         [](double bad) {
             // Just the depth is replaced; the claim's margin of 20 remains in force.
             return EdgeCornerExclusions::clearance(Claims{{bad, 20}}, 8, 0) == 20;
         }},
        {"EdgeCornerExclusions.endLimit", "margin, edge length",
         [](double bad) { return EdgeCornerExclusions::none().endLimit(bad, bad) == 0; }},
        {"EdgeCornerExclusions.collectCornerClaims", "cross thickness, margin",
         [&](double bad) { return claimsOf(bad, bad) == claimsOf(0, 0); }},
        {"EdgeObstacle.resolveDragOffset", "obstacle",
         [](double bad) {
             // A bad lower bound turns the obstacle into 0 to 200, which leaves no room before it.
             // Comparing with the repaired obstacle avoids writing that result down a second time.
             const std::vector<EdgeObstacle> obstacles{{{bad, 200}, PaletteAnchor::free, 0}};
             const std::vector<EdgeObstacle> repaired{{{0, 200}, PaletteAnchor::free, 0}};
             return EdgeObstacle::resolveDragOffset(obstacles, 60, 50, 0, 1000, 0, 0.001) ==
                    EdgeObstacle::resolveDragOffset(repaired, 60, 50, 0, 1000, 0, 0.001);
         }},
        {"EdgeObstacle.resolveDragOffset", "obstacle margin",
         [](double bad) {
             const std::vector<EdgeObstacle> obstacles{{{100, 200}, PaletteAnchor::free, bad}};
             return EdgeObstacle::resolveDragOffset(obstacles, 60, 50, 0, 1000, 0, 0.001) == 50;
         }},
        {"HorizontalCornerIntrusion.intrusions", "offset, edge length",
         [&](double bad) { return intrusions(stretching, bad, bad) == intrusions(stretching, 0, 0); }},
        {"HorizontalCornerIntrusion.intrusions", "margin",
         [&](double bad) {
             PaletteMetrics mutated = stretching;
             mutated.margin = bad;
             return intrusions(mutated, 20, 1440) == intrusions(withoutMargin, 20, 1440);
         }},
    };
    test_support::expectEachRepairedOnce(entries);
}

} // namespace
} // namespace zelmar
