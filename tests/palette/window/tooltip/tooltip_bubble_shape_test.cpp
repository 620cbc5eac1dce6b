/*
 * Checks the geometry that the bubble shape derives from a rectangle before anything is painted:
 * the body, its corner radius and the optional arrow. Two tests walk tables of cases and compare
 * the parts of the outline; the third pins the control points of the arrow's two curves. Y grows
 * downwards in these rectangles, so a top arrow's tip has the smallest y.
 */
#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(TooltipBubbleOutlineTest, WithoutAnArrowTheBodyIsTheWholeRectangleWithCornersOfAtMost16) {
    struct Case {
        Rect rect;
        double radius;
    };
    const Case cases[] = {
        {Rect(4, 4, 120, 60), 16},
        {Rect(4, 4, 120, 32), 16},
        // Capsules from 32 points down.
        {Rect(4, 4, 120, 30), 15},
        {Rect(0, 0, 80, 10), 5},
    };
    for (const Case& each : cases) {
        const TooltipBubbleOutline outline = TooltipBubbleShape{}.outline(each.rect);
        EXPECT_EQ(outline.body, each.rect);
        // The radius is the smaller of 16 and half the height: 32 / 2 = 16 just reaches the cap,
        // 30 / 2 = 15 falls below it.
        EXPECT_EQ(outline.cornerRadius, each.radius) << each.rect.height();
        EXPECT_FALSE(outline.arrow);
    }
}

TEST(TooltipBubbleOutlineTest, TheArrowTakesSevenPointsOnItsEdgeAndPointsOutOfItsMiddlePlusTheOffset) {
    const Rect r(4, 4, 100, 40);
    struct Case {
        BubbleArrowEdge edge;
        double offset;
        Rect body;
        Point tip;
        Point firstBase;
        Point secondBase;
    };
    // In the bottom case the middle is 4 + 100 / 2 = 54. The offset −10 moves the tip to 44, and
    // the bases lie 12.5 to either side, at 31.5 and 56.5, on the body's edge y = 44 − 7 = 37.
    const Case cases[] = {
        {BubbleArrowEdge::top, 0, Rect(4, 11, 100, 33), {54, 4}, {41.5, 11}, {66.5, 11}},
        {BubbleArrowEdge::bottom, -10, Rect(4, 4, 100, 33), {44, 44}, {31.5, 37}, {56.5, 37}},
        {BubbleArrowEdge::leading, 3, Rect(11, 4, 93, 40), {4, 27}, {11, 14.5}, {11, 39.5}},
        {BubbleArrowEdge::trailing, 0, Rect(4, 4, 93, 40), {104, 24}, {97, 11.5}, {97, 36.5}},
    };
    for (const Case& each : cases) {
        const TooltipBubbleOutline outline = TooltipBubbleShape{each.edge, each.offset}.outline(r);
        EXPECT_EQ(outline.body, each.body) << static_cast<int>(each.edge);
        EXPECT_EQ(outline.cornerRadius, std::min(16.0, each.body.height() / 2));
        // Stops here if there is no arrow, because the checks below dereference the optional.
        ASSERT_TRUE(outline.arrow);
        EXPECT_EQ(outline.arrow->tip, each.tip) << static_cast<int>(each.edge);
        EXPECT_EQ(outline.arrow->firstBase, each.firstBase) << static_cast<int>(each.edge);
        EXPECT_EQ(outline.arrow->secondBase, each.secondBase) << static_cast<int>(each.edge);
    }
}

TEST(TooltipBubbleOutlineTest, TheArrowsCurvesLeaveTheBaseFlatAndMeetTheTipSteeply) {
    // Top arrow, tip (54, 4), base middle (54, 11): towards the tip (0, −7), to the bases (∓12.5, 0).
    const TooltipBubbleOutline::Arrow arrow =
        *TooltipBubbleShape{BubbleArrowEdge::top, 0}.outline({4, 4, 100, 40}).arrow;
    // The curve to the tip has its control points at (50.25, 10.65) and (51, 5.75). The curve from
    // the tip mirrors them about x = 54 in reverse order.
    EXPECT_EQ(arrow.toTipControl1, (Point{54 - 0.3 * 12.5, 11 - 0.05 * 7}));
    EXPECT_EQ(arrow.toTipControl2, (Point{54 - 0.24 * 12.5, 11 - 0.75 * 7}));
    EXPECT_EQ(arrow.fromTipControl1, (Point{54 + 0.24 * 12.5, 11 - 0.75 * 7}));
    EXPECT_EQ(arrow.fromTipControl2, (Point{54 + 0.3 * 12.5, 11 - 0.05 * 7}));
}

} // namespace
} // namespace zelmar
