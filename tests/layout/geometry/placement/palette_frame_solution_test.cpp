/*
 * Checks how a palette's measurements, screen edge and offset along that edge become a window
 * rectangle and, inside it, a content rectangle and a clickable margin band. The window frame is
 * in display coordinates, the other two in window coordinates. Some tests solve a whole frame on a
 * 1440 by 900 display; others call single steps directly, so a failure there points at one rule.
 */
#include "layout/geometry/placement/palette_frame_solution.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/layout/non_finite_numbers.h"
#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using test_support::displayOfSize;
using test_support::metricsOfLength;
using test_support::Run;

PaletteMetrics smallIcons(double margin, bool horizontal = true) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = 3;
    inputs.iconSize = 48;
    inputs.iconPadding = 4;
    inputs.margin = margin;
    inputs.isHorizontal = horizontal;
    return PaletteMetrics(inputs);
}

// Going up from the screen edge, the window holds the 8-point margin, the 56-point content and the
// 9-point ring, 73 in all. Along the edge it starts 15 points before the offset: 100 − 15 = 85.
TEST(PaletteFrameSolution, BottomPaletteWindow) {
    const PaletteMetrics metrics = smallIcons(8);
    ASSERT_EQ(metrics.thickness(), 56);
    const DisplaySnapshot display = displayOfSize(1440, 900);
    const PaletteFrameSolution solution = PaletteFrameSolution::solve(PaletteEdge::bottom, metrics, display, 100);
    EXPECT_EQ(solution.editEndInset, 15);
    EXPECT_EQ(solution.editRingThickness, 9);
    EXPECT_EQ(solution.windowFrame, Rect(85, 0, metrics.contentLength() + 30, 73));
    EXPECT_EQ(solution.contentRect, Rect(15, 8, metrics.contentLength(), 56));
    EXPECT_EQ(solution.clickableMarginBand, Rect(15, 0, metrics.contentLength(), 8));
}

// The clickable band stops growing at 15 points. With a margin of 20 the window therefore starts
// at 20 − 15 = 5, and those 5 points stay outside it.
TEST(PaletteFrameSolution, MarginsBeyondTheBandLeaveAGap) {
    const DisplaySnapshot display = displayOfSize(1440, 900);
    const PaletteFrameSolution wide = PaletteFrameSolution::solve(PaletteEdge::bottom, smallIcons(20), display, 100);
    EXPECT_EQ(wide.windowFrame.minY(), 5);
    EXPECT_EQ(wide.windowFrame.height(), 56 + 15 + 9);
    EXPECT_EQ(wide.clickableMarginBand.height(), 15);
    const PaletteFrameSolution none = PaletteFrameSolution::solve(PaletteEdge::bottom, smallIcons(0), display, 100);
    EXPECT_EQ(none.windowFrame.minY(), 0);
    EXPECT_EQ(none.contentRect.minY(), 0);
    EXPECT_EQ(none.clickableMarginBand.height(), 0);
}

// The end inset comes off before rounding: 25.5 − 15 = 10.5 gives 11 and 4.5 − 15 = −10.5 gives
// −11. Rounding the offset first would turn the second into 5 − 15 = −10.
TEST(PaletteFrameSolution, WindowsStartOnWholePointsWithHalvesAwayFromZero) {
    const DisplaySnapshot display = displayOfSize(1440, 900);
    EXPECT_EQ(PaletteFrameSolution::solve(PaletteEdge::bottom, smallIcons(8), display, 25.5).windowFrame.minX(), 11);
    EXPECT_EQ(PaletteFrameSolution::solve(PaletteEdge::bottom, smallIcons(8), display, 4.5).windowFrame.minX(), -11);
}

TEST(PaletteFrameSolution, WindowsOnEveryEdge) {
    const DisplaySnapshot display = displayOfSize(1440, 900);
    // Below a 25-point menu bar the window's top lies one point above the visible frame.
    const PaletteFrameSolution top = PaletteFrameSolution::solve(PaletteEdge::top, smallIcons(8), display, 100);
    EXPECT_EQ(top.windowFrame.maxY(), 900 - 24);
    // The ring faces away from the screen edge, so on the top edge it comes first from below: ring
    // 0 to 9, content 9 to 65, band from 65 upwards.
    EXPECT_EQ(top.contentRect.minY(), 9);
    EXPECT_EQ(top.clickableMarginBand.minY(), 9 + 56);
    const PaletteMetrics vertical = smallIcons(20, false);
    const PaletteFrameSolution left = PaletteFrameSolution::solve(PaletteEdge::left, vertical, display, 100);
    EXPECT_EQ(left.windowFrame, Rect(5, 85, 80, vertical.contentLength() + 30));
    EXPECT_EQ(left.clickableMarginBand, Rect(0, 15, 15, vertical.contentLength()));
    const PaletteFrameSolution right = PaletteFrameSolution::solve(PaletteEdge::right, vertical, display, 100);
    EXPECT_EQ(right.windowFrame, Rect(1440 - 5 - 80, 85, 80, vertical.contentLength() + 30));
    EXPECT_EQ(right.contentRect, Rect(9, 15, 56, vertical.contentLength()));
}

TEST(PaletteFrameSolution, DividingSmallWindows) {
    using Division = PaletteFrameSolution::Division;
    // After the edge come window width, window height, band thickness and end inset. A height of 8
    // is less than the 9-point ring, so neither content nor band gets any height, while the width
    // keeps 100 − 2 × 15 = 70.
    EXPECT_EQ(PaletteFrameSolution::contentAndMarginBand(PaletteEdge::bottom, 100, 8, 8, 15),
              (Division{{15, 0, 70, 0}, {15, 0, 70, 0}}));
    // An end inset below the ring's thickness still keeps 9 points at each end.
    EXPECT_EQ(PaletteFrameSolution::contentAndMarginBand(PaletteEdge::left, 40, 100, 5, 3),
              (Division{{5, 9, 26, 82}, {0, 9, 5, 82}}));
    EXPECT_EQ(PaletteFrameSolution::contentAndMarginBand(PaletteEdge::top, -10, -10, 5, 15),
              (Division{{15, 9, 0, 0}, {15, 9, 0, 0}}));
}

TEST(PaletteFrameSolution, BodyFramesAndAlignments) {
    const PaletteMetrics horizontal = metricsOfLength(300);
    // A NaN alignment is read as centred, (500 − 300) / 2 = 100, while −1 and 2 are clamped to 0
    // and 1. Across its run the body is centred as well: (100 − 64) / 2 = 18.
    EXPECT_EQ(bodyFrame(horizontal, 500, 100, std::numeric_limits<double>::quiet_NaN()), Rect(100, 18, 300, 64));
    EXPECT_EQ(bodyFrame(horizontal, 500, 100, -1), Rect(0, 18, 300, 64));
    EXPECT_EQ(bodyFrame(horizontal, 500, 100, 2), Rect(200, 18, 300, 64));
    const PaletteMetrics vertical = metricsOfLength(300, 8, Run::vertical);
    EXPECT_EQ(bodyFrame(vertical, 100, 500, 1), Rect(18, 0, 64, 300));
    EXPECT_EQ(bodyFrame(vertical, 100, 500, 0), Rect(18, 200, 64, 300));

    EXPECT_EQ(defaultContentLengthAlignment(PaletteEdge::bottom), 0);
    EXPECT_EQ(defaultContentLengthAlignment(PaletteEdge::right), 1);
    const Rect outer(0, 0, 500, 80);
    EXPECT_EQ(contentLengthAlignment(PaletteEdge::bottom, outer, Rect(0, 0, 300, 80)), 0);
    EXPECT_EQ(contentLengthAlignment(PaletteEdge::bottom, outer, Rect(200, 0, 300, 80)), 1);
    // Alignment is the gap before the body divided by the free length, 50 / 200. With only 0.0005
    // points free, as in the next check, there is no value instead of a quotient made of rounding
    // noise.
    EXPECT_EQ(contentLengthAlignment(PaletteEdge::bottom, outer, Rect(50, 0, 300, 80)), 0.25);
    EXPECT_EQ(contentLengthAlignment(PaletteEdge::bottom, outer, Rect(0, 0, 500.0005, 80)), std::nullopt);
    // Here y 200 reads as 1, whereas bodyFrame puts a vertical body of alignment 1 at y 0. The two
    // count y in opposite directions, so a y from one cannot be handed to the other unchanged.
    EXPECT_EQ(contentLengthAlignment(PaletteEdge::left, Rect(0, 0, 80, 500), Rect(0, 200, 80, 300)), 1);
}

TEST(PaletteFrameSolution, AnchoredOffsets) {
    const PaletteMetrics metrics = metricsOfLength(300);
    const EdgeCornerExclusions& none = EdgeCornerExclusions::none();
    const auto offset = [&](PaletteAnchor anchor, double value,
                            std::optional<PalettePlacement::Reference> reference = std::nullopt) {
        return resolveAnchoredOffset(anchor, reference, value, 1000, none, metrics);
    };
    EXPECT_EQ(offset(PaletteAnchor::cornerMin, 0), 8);
    EXPECT_EQ(offset(PaletteAnchor::cornerMax, 0), 692);
    EXPECT_EQ(offset(PaletteAnchor::center, 0), 350);
    EXPECT_EQ(offset(PaletteAnchor::free, 900), 692);
    EXPECT_EQ(offset(PaletteAnchor::free, 3), 8);
    // A reference fixes a point of the body: its centre at 500 gives 500 − 150 = 350, its end at
    // 500 gives 500 − 300 = 200.
    EXPECT_EQ(offset(PaletteAnchor::free, 0, PalettePlacement::Reference{PaletteAnchor::center, 500}), 350);
    EXPECT_EQ(offset(PaletteAnchor::free, 0, PalettePlacement::Reference{PaletteAnchor::cornerMax, 500}), 200);
    // A claimed start pushes the body in; a body longer than its span starts at the lower clearance.
    EdgeCornerExclusions claimed;
    // The claim reaches 100 and asks for 20 more, so the lower clearance is 120. On an edge of 400
    // fewer than 300 points remain beyond it, and both center and cornerMax fall back to 120.
    claimed.min = 100;
    claimed.minClaims = {{100, 20}};
    EXPECT_EQ(resolveAnchoredOffset(PaletteAnchor::cornerMin, std::nullopt, 0, 1000, claimed, metrics), 120);
    EXPECT_EQ(resolveAnchoredOffset(PaletteAnchor::center, std::nullopt, 0, 400, claimed, metrics), 120);
    EXPECT_EQ(resolveAnchoredOffset(PaletteAnchor::cornerMax, std::nullopt, 0, 400, claimed, metrics), 120);
}

TEST(PaletteFrameSolution, ItemChangesIgnoreNamesAndSizes) {
    PaletteMetrics a = metricsOfLength(300);
    PaletteMetrics b = metricsOfLength(400);
    b.iconSize = 32;
    b.itemNames = {"Mail"};
    EXPECT_FALSE(hasDifferentItems(a, b));
    b.itemCount = 3;
    EXPECT_TRUE(hasDifferentItems(a, b));
    // Restoring the count leaves the layout kinds as the difference under test; a list on one side
    // and none on the other already counts as a change.
    b.itemCount = 2;
    b.layoutItemKinds = std::vector{PaletteLayoutItemKind::item()};
    EXPECT_TRUE(hasDifferentItems(a, b));
    a.layoutItemKinds = std::vector{PaletteLayoutItemKind::item()};
    EXPECT_FALSE(hasDifferentItems(a, b));
    a.layoutItemKinds->push_back(PaletteLayoutItemKind::divider());
    EXPECT_TRUE(hasDifferentItems(a, b));
}

TEST(PaletteFrameSolution, ANonFiniteContainerSideCountsAsZero) {
    const PaletteMetrics metrics = metricsOfLength(300);
    const test_support::NonFiniteEntry entries[] = {
        {"bodyFrame", "container size",
         [&](double bad) { return bodyFrame(metrics, bad, 100, 0.5) == bodyFrame(metrics, 0, 100, 0.5); }},
        {"bodyFrame", "container size",
         [&](double bad) { return bodyFrame(metrics, 500, bad, 0.5) == bodyFrame(metrics, 500, 0, 0.5); }},
    };
    test_support::expectEachRepairedOnce(entries);
}

} // namespace
} // namespace zelmar
