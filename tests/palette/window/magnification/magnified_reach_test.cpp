/*
 * Pins down the geometry that decides how far a palette reacts to the pointer. One number, the
 * reach, drives most of it: it comes from the icon size and an amount, it extends the palette's
 * background away from its screen edge, and four times its full value is the drawing outset. The
 * region tests then build on that, asking whether a point magnifies, whether a click falls
 * through, and which rectangles the pointer matters in. The functions are called directly with
 * plain values, so no window is needed.
 */
#include "palette/window/magnification/magnified_reach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

// Amounts above 1 count as 1, and very small ones still give 5. At full amount an icon of 48
// reaches 80, while one of 96 reaches its own size.
TEST(MagnifiedReach, FollowsTheAmountWithinItsLimits) {
    struct Case {
        double iconSize;
        double amount;
        double reach;
    };
    const Case cases[] = {
        {48, 1, 80}, {48, 2, 80}, {48, 0, 5}, {48, 0.01, 5}, {96, 1, 96},
    };
    for (const Case& entry : cases) {
        EXPECT_DOUBLE_EQ(magnifiedReach(entry.iconSize, entry.amount), entry.reach) << entry.amount;
    }
    EXPECT_NEAR(magnifiedReach(48, 0.5), 40.1010101, 1e-6);
    // A NaN amount is treated as 0.5, but a NaN icon size falls to the smallest reach.
    EXPECT_EQ(magnifiedReach(48, std::numeric_limits<double>::quiet_NaN()), magnifiedReach(48, 0.5));
    EXPECT_EQ(magnifiedReach(std::numeric_limits<double>::quiet_NaN(), 1), 5);
}

TEST(MagnifiedReach, ExtendsAwayFromThePalettesEdge) {
    const Rect background(100, 100, 200, 50);
    EXPECT_EQ(extendTowardInterior(background, PaletteEdge::bottom, 10), Rect(100, 100, 200, 60));
    // For top and right the origin has to move as well: y goes from 100 to 90 while the height
    // grows to 60, so the edge at 150 stays put.
    EXPECT_EQ(extendTowardInterior(background, PaletteEdge::top, 10), Rect(100, 90, 200, 60));
    EXPECT_EQ(extendTowardInterior(background, PaletteEdge::left, 10), Rect(100, 100, 210, 50));
    EXPECT_EQ(extendTowardInterior(background, PaletteEdge::right, 10), Rect(90, 100, 210, 50));
}

TEST(MagnifiedReach, TheDrawingOutsetIsFourFullReaches) {
    EXPECT_EQ(magnificationDrawingOutset(48), 320);
    // A NaN size gives no outset at all, not four times the smallest reach.
    EXPECT_EQ(magnificationDrawingOutset(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(MagnificationRegion, ReachesFivePointsUntilThePointerMagnifiesAndStaysOnTheSlidingDisplay) {
    MagnificationRegionInputs inputs;
    inputs.backgroundFrame = Rect(100, 0, 400, 60);
    inputs.marginBand = Rect(90, 0, 420, 10);
    inputs.iconSize = 48;
    struct Case {
        Point point;
        bool magnifying;
        bool inside;
    };
    // The background ends at y 60, so the limit is 65 at rest and 140 once magnifying (60 + 80).
    // The point at x 95 lies left of the background and is inside through the margin band alone.
    const Case cases[] = {
        {{95, 5}, false, true},   {{300, 64}, false, true},  {{300, 66}, false, false},
        {{300, 139}, true, true}, {{300, 141}, true, false}, {{50, 30}, false, false},
    };
    for (const Case& entry : cases) {
        inputs.pointerIsMagnifying = entry.magnifying;
        EXPECT_EQ(isInMagnificationRegion(entry.point, inputs), entry.inside) << entry.point.x << "," << entry.point.y;
    }
    // The sliding display starts at y 20, so the point at y 5 is off it, although the margin band
    // still holds it.
    inputs.transitionScreenFrame = Rect(0, 20, 1440, 880);
    EXPECT_FALSE(isInMagnificationRegion({95, 5}, inputs));
    inputs.transitionScreenFrame.reset();
    inputs.magnifiedEditFrame = Rect(0, 0, 60, 60);
    EXPECT_TRUE(isInMagnificationRegion({50, 30}, inputs));
}

// The flag says whether there is content at the point. With content, the click passes through just
// when a sliding display is given and the point is off it, as y -10 is.
TEST(ClickThrough, EmptyDrawingSpaceLetsClicksThroughAndContentOnlyOffTheSlidingDisplay) {
    const Rect display(0, 0, 1440, 900);
    EXPECT_TRUE(passesClicksThrough({10, 10}, false, std::nullopt));
    EXPECT_FALSE(passesClicksThrough({10, 10}, true, std::nullopt));
    EXPECT_FALSE(passesClicksThrough({10, 10}, true, display));
    EXPECT_TRUE(passesClicksThrough({10, -10}, true, display));
}

TEST(PointerInterestRegions, APlainPaletteHasOneRegionAndEmptyRectanglesAreDropped) {
    PointerInterestInputs inputs;
    inputs.paletteFrame = Rect(100, 0, 400, 80);
    inputs.interactionFrame = Rect(110, 0, 380, 70);
    inputs.tooltipFrames = {Rect(120, 0, 40, 90)};
    // The tooltip reaches y 90, so the union with the palette's frame is 90 high instead of 80.
    EXPECT_EQ(pointerInterestRegions(inputs), std::vector<Rect>{Rect(100, 0, 400, 90)});

    inputs.tracksMagnification = true;
    inputs.backgroundFrame = Rect(110, 0, 380, 70);
    // The background's 70 plus this reach gives the region of height 150.
    inputs.reach = 80;
    inputs.magnifiedMarginFrame = Rect(0, 0, 0, 10);
    inputs.ghostWindowFrame = Rect(100, 0, 400, 8);
    inputs.doneButtonFrame = Rect::null();
    // The margin frame of zero width and the null button frame leave no entry. The ghost window's
    // frame stays, although the first rectangle already covers it.
    EXPECT_EQ(pointerInterestRegions(inputs),
              (std::vector<Rect>{Rect(100, 0, 400, 90), Rect(110, 0, 380, 150), Rect(100, 0, 400, 8)}));
}

} // namespace
} // namespace zelmar
