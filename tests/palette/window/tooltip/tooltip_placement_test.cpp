#include "palette/window/tooltip/tooltip_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

constexpr Rect kWideBounds{-10000, -10000, 20000, 20000};

struct PlacementCase {
    const char* name;
    PaletteEdge edge;
    Size size;
    Rect item;
    Rect bounds;
    TooltipPlacement expected;
};

TEST(TooltipPlacementTest, TheBubbleStandsBesideItsItemAwayFromThePalettesEdge) {
    const PlacementCase cases[] = {
        // The arrow's tip 3 points above the item, less the 4-point margin.
        {"bottom palette",
         PaletteEdge::bottom,
         {100, 40},
         Rect(475, 0, 50, 60),
         kWideBounds,
         {Rect(450, 59, 100, 40), 0}},
        {"top palette", PaletteEdge::top, {100, 40}, Rect(475, 800, 50, 60), kWideBounds, {Rect(450, 761, 100, 40), 0}},
        // Clamped to the bounds' margin; the arrow follows the item as far as the corners allow:
        // L = (100 − 8) / 2 − min(16, (40 − 15) / 2) − 12.5 = 21.
        {"bottom palette near the left side",
         PaletteEdge::bottom,
         {100, 40},
         Rect(0, 0, 40, 60),
         Rect(0, 0, 1440, 900),
         {Rect(-4, 59, 100, 40), -21}},
        {"bottom palette near the right side",
         PaletteEdge::bottom,
         {100, 40},
         Rect(1420, 0, 20, 60),
         Rect(0, 0, 1440, 900),
         {Rect(1344, 59, 100, 40), 21}},
        // Wider than the bounds: the left side wins.
        {"wider than the bounds",
         PaletteEdge::bottom,
         {300, 40},
         Rect(40, 0, 20, 60),
         Rect(0, 0, 200, 900),
         {Rect(-4, 59, 300, 40), -96}},
        // The body 5 points beside the item, less the margin; no arrow.
        {"left palette", PaletteEdge::left, {100, 40}, Rect(0, 400, 60, 50), kWideBounds, {Rect(61, 405, 100, 40), 0}},
        {"right palette",
         PaletteEdge::right,
         {100, 40},
         Rect(1380, 400, 60, 50),
         kWideBounds,
         {Rect(1279, 405, 100, 40), 0}},
        {"left palette near the bottom",
         PaletteEdge::left,
         {100, 40},
         Rect(0, 0, 60, 20),
         Rect(0, 0, 1440, 900),
         {Rect(61, -4, 100, 40), 0}},
        // Too small for an arrow between its corners: (40 − 8) / 2 − 12.5 − 12.5 < 0.
        {"too small for its arrow",
         PaletteEdge::bottom,
         {40, 40},
         Rect(0, 0, 10, 60),
         Rect(0, 0, 1440, 900),
         {Rect(-4, 59, 40, 40), 0}},
    };
    for (const PlacementCase& each : cases) {
        EXPECT_EQ(TooltipPlacement::compute(each.edge, each.size, each.item, each.bounds), each.expected) << each.name;
    }
}

TEST(TooltipPlacementTest, OnlyTopAndBottomPalettesGiveTheBubbleAnArrow) {
    EXPECT_EQ(tooltipArrowEdge(PaletteEdge::top), BubbleArrowEdge::top);
    EXPECT_EQ(tooltipArrowEdge(PaletteEdge::bottom), BubbleArrowEdge::bottom);
    EXPECT_EQ(tooltipArrowEdge(PaletteEdge::left), std::nullopt);
    EXPECT_EQ(tooltipArrowEdge(PaletteEdge::right), std::nullopt);
}

TEST(TooltipBubbleShapeTest, TheArrowOffsetStopsShortOfTheCornersAlongItsEdge) {
    // Side arrows measure along the height: (200 − 8) / 2 − min(16, (300 − 15) / 2) − 12.5 = 67.5.
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::leading, 500, {300, 200}), 67.5);
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::trailing, -500, {300, 200}), -67.5);
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::top, 10, {300, 200}), 10);
    // A low bubble has smaller corners, so the arrow may go further: min(16, (30 − 15) / 2) = 7.5.
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::bottom, 500, {100, 30}), 46 - 7.5 - 12.5);
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::bottom, 5, {30, 30}), 0);
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::bottom, std::nan(""), {100, 40}), 0);
    EXPECT_EQ(TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge::bottom, 5,
                                                     {std::numeric_limits<double>::infinity(), 40}),
              0);
}

} // namespace
} // namespace zelmar
