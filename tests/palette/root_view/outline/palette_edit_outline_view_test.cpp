/*
 * Checks the geometry of the two move tabs at the ends of a palette's edit outline, and the probe
 * that finds where an outline lies at a given position. One set of metrics serves all tab tests,
 * so the numbers of the bottom palette can be compared with those of rounded corners and side
 * edges.
 */
#include "palette/root_view/outline/palette_edit_outline_view.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

constexpr double kPrecision = 1e-6;

void expectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), kPrecision);
    EXPECT_NEAR(actual.y(), expected.y(), kPrecision);
}

PaletteEditMoveTabMetrics workedExampleMetrics() {
    PaletteEditMoveTabMetrics metrics;
    metrics.outset = 18;
    metrics.baseSpan = 69.6;
    metrics.faceSpan = 20;
    metrics.gripLength = 12;
    metrics.gripThickness = 1.12;
    metrics.gripSpacing = 3.2;
    return metrics;
}

TEST(PaletteEditOutline, TheWorkedExampleOfABottomPalette) {
    // The tabs stand left and right of the body, centred on y 40. The base of 69.6 runs from 40 -
    // 34.8 = 5.2 to 74.8, and the face of 20 from 30 to 50 at the outset of 18.
    const PaletteEditMoveTabsLayout layout = makeMoveTabsLayout(PaletteEdge::bottom, ui::CornerStyle::continuous,
                                                                workedExampleMetrics(), QRectF(0, 0, 400, 80), {});
    const PaletteEditMoveTabLayout& minimum = layout.minimumEnd;
    ASSERT_EQ(minimum.points.size(), 4u);
    expectNear(minimum.points[0], {-5, 5.2});
    expectNear(minimum.points[1], {-18, 30});
    expectNear(minimum.points[2], {-18, 50});
    expectNear(minimum.points[3], {-5, 74.8});
    expectNear(minimum.attachmentStartTangent, {0, 1});
    expectNear(minimum.attachmentEndTangent, {0, 1});
    ASSERT_EQ(minimum.gripFrames.size(), 3u);
    // Grips start 3.2 apart, so gripSpacing counts from one start to the next. The middle one is
    // centred at -12.06 + 0.56 = -11.5, halfway between base -5 and face -18.
    const std::vector<QRectF> grips{QRectF(-15.26, 34, 1.12, 12), QRectF(-12.06, 34, 1.12, 12),
                                    QRectF(-8.86, 34, 1.12, 12)};
    for (std::size_t i = 0; i < grips.size(); ++i) {
        expectNear(minimum.gripFrames[i].topLeft(), grips[i].topLeft());
        expectNear(QPointF(minimum.gripFrames[i].width(), minimum.gripFrames[i].height()),
                   QPointF(grips[i].width(), grips[i].height()));
    }
    const PaletteEditMoveTabLayout& maximum = layout.maximumEnd;
    // The maximum end mirrors the minimum end about x 200: -5 becomes 405 and -18 becomes 418.
    expectNear(maximum.points[0], {405, 5.2});
    expectNear(maximum.points[1], {418, 30});
    expectNear(maximum.points[2], {418, 50});
    expectNear(maximum.points[3], {405, 74.8});
    expectNear(maximum.gripFrames[1].center(), {411.5, 40});
}

TEST(PaletteEditOutline, TabsFollowRoundedCornersAndTurnOnSideEdges) {
    const PaletteEditMoveTabsLayout rounded =
        makeMoveTabsLayout(PaletteEdge::bottom, ui::CornerStyle::circular, workedExampleMetrics(),
                           QRectF(0, 0, 400, 80), ui::CornerRadii::uniform(37));
    // The tab starts at y 5.2, where a radius of 37 still curves the outline inwards.
    EXPECT_GT(rounded.minimumEnd.points[0].x(), -5) << "near a rounded corner the tab attaches further in";
    EXPECT_GT(std::abs(rounded.minimumEnd.attachmentStartTangent.x()), 0.01) << "and the tangent tilts";

    const PaletteEditMoveTabsLayout side = makeMoveTabsLayout(PaletteEdge::left, ui::CornerStyle::continuous,
                                                              workedExampleMetrics(), QRectF(0, 0, 80, 400), {});
    // The bottom palette's point (-18, 30) with its axes swapped.
    expectNear(side.minimumEnd.points[1], {30, -18});
    EXPECT_GT(side.minimumEnd.gripFrames[0].width(), side.minimumEnd.gripFrames[0].height())
        << "grips are horizontal bars above and below a side palette";

    PaletteEditMoveTabLayout partial = side.minimumEnd;
    partial.points.pop_back();
    EXPECT_TRUE(moveTabPath(partial, false).isEmpty()) << "fewer than four points draw no tab";
}

TEST(PaletteEditOutline, SpansFallBackWhenTheProbeMisses) {
    QPainterPath path;
    path.addRect(QRectF(0, 0, 100, 20));
    // Differs from the true span of 0 to 100, so the result shows which of the two was used. The
    // path covers y 0 to 20: a probe at 50 misses it, one at 10 crosses it.
    const OutlineSpan fallback{-7, 107};
    const OutlineSpan missed = outlineSpan(PaletteEdge::bottom, path, 50, QRectF(-10, -10, 120, 40), fallback);
    EXPECT_EQ(missed.lower, -7);
    EXPECT_EQ(missed.upper, 107);
    const OutlineSpan found = outlineSpan(PaletteEdge::bottom, path, 10, QRectF(-10, -10, 120, 40), fallback);
    EXPECT_NEAR(found.lower, 0, 1e-6);
    EXPECT_NEAR(found.upper, 100, 1e-6);
}

} // namespace
} // namespace zelmar
