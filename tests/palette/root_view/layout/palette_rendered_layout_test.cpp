/*
 * Checks how animation values become a rendered layout, and how the target values themselves are
 * made. The helpers build metrics and application cells of matching count, and atRest turns them
 * into values that renderedLayout can take. Layout tests then vary the envelope, the pointer and
 * the context, while the root frame tests look at the dragged item, the gap, repaired numbers and
 * the choice of animation.
 */
#include "palette/root_view/layout/palette_rendered_layout.h"
#include "palette/root_view/layout/palette_root_frame.h"

#include "layout/geometry/presentation/presentation_fitting.h"

#include "support/palette/palette_content_fixtures.h"
#include "support/qt/animation_clock.h"

#include "ui/animation/animated_value.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar {
namespace {

using test_support::itemCell;
using test_support::pinnedItem;

// The count must match the number of items passed along with these metrics, as the tests do by
// giving both the same number.
PaletteMetrics metrics(std::int64_t count) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = count;
    inputs.iconSize = 48;
    inputs.iconPadding = 6;
    return PaletteMetrics(inputs);
}

std::vector<PalettePresentationItem> cells(int count) {
    return test_support::applicationCells(count);
}

// The values of a palette of `items` at rest in a frame of its natural size centred at (500, 100).
PaletteAnimationValues atRest(const std::vector<PalettePresentationItem>& items, const PaletteMetrics& m) {
    const std::vector<PaletteLayoutItemKind> kinds = m.effectiveLayoutItemKinds();
    // Every item has scale 1, so this is the full size. A size of 200 by 80 gives the frame
    // Rect(400, 60, 200, 80), centred at (500, 100).
    const Size size = animatedPresentationSize(m, std::vector<double>(kinds.size(), 1.0), kinds, 0);
    return targetAnimationValues(items, m, Rect(500 - size.width / 2, 100 - size.height / 2, size.width, size.height),
                                 std::nullopt, std::nullopt, 0, std::nullopt);
}

TEST(PaletteRenderedLayout, PlacesBodyBandAndCellsAndMeasuresTheScreen) {
    const std::vector<PalettePresentationItem> items = cells(3);
    const PaletteMetrics m = metrics(3);
    const PaletteAnimationValues values = atRest(items, m);
    PaletteRenderedLayoutContext context;
    context.hasWindowPresentation = true;
    const Rect envelope(0, 0, 1000, 400);
    const PaletteRenderedLayout layout = renderedLayout(values, m, items, std::nullopt, envelope, 0, context);
    EXPECT_EQ(layout.metrics.runtimeScale(), 1) << "fits, so keeps its scale";
    EXPECT_EQ(layout.cells.size(), 3u);
    EXPECT_DOUBLE_EQ(layout.bandFrame.height(), 8) << "the margin band below the body";
    EXPECT_GE(layout.bandFrame.minY(), layout.bodyFrame.maxY());
    ASSERT_TRUE(layout.contentOriginInScreen);
    const Rect first = layout.itemFramesInScreen().front();
    // Content y grows downwards and screen y upwards, so the top edge of a cell, its minY, becomes
    // maxY on screen. With the origin at y 140 and a cell at minY 6, the frame ends at 134.
    EXPECT_DOUBLE_EQ(first.maxY(), layout.contentOriginInScreen->y - layout.cells[0].minY());

    // The default context has no window presentation, which turns off both the screen frames and
    // the pointer passed below.
    PaletteRenderedLayoutContext preview;
    const PaletteRenderedLayout detached = renderedLayout(values, m, items, Point{500, 100}, envelope, 1, preview);
    EXPECT_FALSE(detached.contentOriginInScreen) << "without a window presentation nothing is on screen";
    EXPECT_TRUE(detached.itemFramesInScreen().empty());
    EXPECT_EQ(detached.magnification.items.front().hitCell, detached.cells.front())
        << "a pointer without a presentation is ignored";
}

TEST(PaletteRenderedLayout, ShrinksIntoANarrowEnvelopeAndLeavesEmptyPalettesEmpty) {
    const std::vector<PalettePresentationItem> items = cells(10);
    const PaletteMetrics m = metrics(10);
    const PaletteAnimationValues values = atRest(items, m);
    // Half the natural width around the same centre: a palette 600 wide gets an envelope from 350
    // to 650, so it can fit only by scaling down.
    const Rect narrow(500 - values.size.width / 4, 0, values.size.width / 2, 400);
    const PaletteRenderedLayout fitted = renderedLayout(values, m, items, std::nullopt, narrow, 0, {});
    EXPECT_LT(fitted.metrics.runtimeScale(), 1);
    EXPECT_LE(fitted.windowSize.width, narrow.width() + 0.001);

    PaletteAnimationValues negative = values;
    // A scale below zero is raised to 0 and does not mirror the palette.
    negative.runtimeScale = -2;
    EXPECT_EQ(renderedLayout(negative, m, items, std::nullopt, Rect(0, 0, 2000, 400), 0, {}).metrics.runtimeScale(), 0);

    const PaletteRenderedLayout empty =
        renderedLayout(atRest({}, metrics(0)), metrics(0), {}, std::nullopt, Rect(0, 0, 1000, 400), 0, {});
    EXPECT_TRUE(empty.cells.empty());
    EXPECT_TRUE(empty.magnification.items.empty());
    EXPECT_EQ(empty.itemContentFrame, empty.contentGeometry.itemContentFrame) << "no empty-fraction shift";
}

TEST(PaletteRootFrame, TargetsHideTheDraggedItemAndSideItemsOfTheGap) {
    const std::vector<PalettePresentationItem> items = cells(4);
    // Item 0 is dragged, which leaves items 1, 2 and 3 visible with indices 0, 1 and 2. The gap is
    // counted among these, not among all four.
    const PaletteAnimationValues values =
        targetAnimationValues(items, metrics(4), Rect(0, 0, 300, 80), std::nullopt,
                              GapState{1, 1, PaletteLayoutItemKind::item()}, 0.25, items[0].id);
    EXPECT_EQ(values.itemScales.at(items[0].id), 0);
    EXPECT_EQ(values.itemScales.at(items[1].id), 1);
    // Item 1 is the first visible one (index 0 among the visible), so before the gap at 1.
    EXPECT_EQ(values.gapOffsets.at(items[1].id), 0);
    // Item 2 has index 1 among the visible items, so it lies past the gap and is offset by a whole
    // gap. How far open the gap is comes separately, from gapScale.
    EXPECT_EQ(values.gapOffsets.at(items[2].id), 1);
    EXPECT_EQ(values.gapScale, 0.25);
    EXPECT_EQ(values.emptyFraction, 0);
    EXPECT_EQ(targetAnimationValues({}, metrics(0), Rect(), std::nullopt, std::nullopt, 0, std::nullopt).emptyFraction,
              1);
}

// NaN is unequal to itself, so a target that kept one would differ from an identical target each
// time it was set, and the animation would start over. The values are therefore repaired when they
// are made.
TEST(PaletteRootFrame, ANaNTargetSettlesInsteadOfRestartingForever) {
    test_support::AnimationClock time;
    ui::AnimatedValue<PaletteAnimationValues> animated(time.animator);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds a new target on each call, so the second setTarget compares by value with the first.
    const auto target = [&] {
        return targetAnimationValues(cells(2), metrics(2), Rect(nan, 0, 300, nan), std::nullopt, std::nullopt, 0,
                                     std::nullopt);
    };
    animated.setTarget(target(), ui::Transaction::animated(ui::Animation::easeInOut(0.35)));
    // Longer than the 0.35 seconds of the animation, so it has ended before the same target is set
    // again.
    time.advanceSeconds(0.5);
    EXPECT_FALSE(animated.isAnimating());
    animated.setTarget(target(), ui::Transaction::animated(ui::Animation::easeInOut(0.35)));
    EXPECT_FALSE(animated.isAnimating()) << "the same (repaired) target does not start again";
    EXPECT_EQ(animated.value().center.x, 0);
}

TEST(PaletteRootFrame, RenderingSizeClipOutsetAndContentAnimation) {
    // Both functions work from an icon size of 48. The rendering size jumps to 128 as soon as
    // progress leaves 0, while the outset grows with progress: (49 - 48) * 4 * 0.01 = 0.04 at the
    // start and (128 - 48) * 4 = 320 at the end.
    const PaletteMetrics m = metrics(2);
    struct Case {
        const char* name;
        double progress;
        bool active;
        double size;
        double outset;
    } const cases[] = {
        {"off", 0, false, 48, 0},
        {"enabled, at rest", 0, true, 49, 0},
        {"just started", 0.01, true, 128, (49 - 48) * 4 * 0.01},
        {"fully magnified", 1, true, 128, (128 - 48) * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(iconRenderingSize(m, c.progress, c.active), c.size);
        EXPECT_DOUBLE_EQ(magnificationClipOutset(m, c.progress), c.outset);
    }
    const ui::Animation viewport = ui::Animation::linear(0.2);
    EXPECT_EQ(paletteContentAnimation(std::optional(std::optional(viewport)), true, true), viewport);
    // With no animation passed first, the two flags decide: the first alone eases, the second
    // alone springs, and with neither set nothing animates.
    EXPECT_EQ(paletteContentAnimation(std::nullopt, true, false), ui::Animation::easeInOut(0.35));
    EXPECT_EQ(paletteContentAnimation(std::nullopt, false, false), std::nullopt);
    EXPECT_EQ(paletteContentAnimation(std::nullopt, false, true), ui::Animation::spring(0.25, 0.85, 0));
}

} // namespace
} // namespace zelmar
