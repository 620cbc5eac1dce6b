/*
 * Checks the palette window's geometry at two levels. The free functions are tested with plain
 * rectangles: the resize band and cursor, fitting a size into a frame, and the offset of a
 * concealed palette. The controller's answers are then tested on a two-cell palette, first from
 * the layout solution alone and then after a presented geometry has been reported. A report takes
 * precedence over the layout, and it outlasts later steps of the same test, so the order of steps
 * matters. Screen frames have y growing upwards, while item frames are answered in the window's
 * space with y growing downwards.
 */
#include "palette/window/controller/geometry/palette_window_geometry.h"

#include "support/palette/window/two_cell_palette_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace zelmar::testing {
namespace {

TEST(PaletteWindowGeometryTest, TheResizeBandLeavesOutTheConesAtTheInnerSidesEnds) {
    const Rect background(10, 0, 100, 50);
    // The background spans x 10 to 110 and y 0 to 50. Both points lie 3 above its top, but x = 12
    // is only 2 from the end and falls in the cone, while x = 20 is 10 in.
    EXPECT_FALSE(isInResizeBand(Point(12, 53), background, PaletteEdge::bottom));
    EXPECT_TRUE(isInResizeBand(Point(20, 53), background, PaletteEdge::bottom));
    // One point below the top is inside the background, which is not part of the band.
    EXPECT_FALSE(isInResizeBand(Point(20, 49), background, PaletteEdge::bottom));
    // The band lies on the side facing away from the display edge: below a top palette, right of a
    // left one and left of a right one.
    EXPECT_TRUE(isInResizeBand(Point(60, -3), background, PaletteEdge::top));
    EXPECT_TRUE(isInResizeBand(Point(113, 25), background, PaletteEdge::left));
    EXPECT_TRUE(isInResizeBand(Point(7, 25), background, PaletteEdge::right));
}

TEST(PaletteWindowGeometryTest, TheResizeCursorOffersOnlyWhatTheIconSizeAllows) {
    using platform::Cursor;
    struct Case {
        PaletteEdge edge;
        double size;
        Cursor cursor;
    };
    // At 16 the icons can only grow, so the arrow points away from the display edge; at 256 they
    // can only shrink, so it points towards it. In between it points both ways.
    for (const Case& testCase : std::vector<Case>{{PaletteEdge::bottom, 16, Cursor::resizeUp},
                                                  {PaletteEdge::top, 16, Cursor::resizeDown},
                                                  {PaletteEdge::left, 16, Cursor::resizeRight},
                                                  {PaletteEdge::bottom, 64, Cursor::resizeUpDown},
                                                  {PaletteEdge::right, 64, Cursor::resizeLeftRight},
                                                  {PaletteEdge::bottom, 256, Cursor::resizeDown},
                                                  {PaletteEdge::right, 256, Cursor::resizeRight}}) {
        EXPECT_EQ(resizeCursor(testCase.edge, testCase.size), testCase.cursor) << testCase.size;
    }
}

TEST(PaletteWindowGeometryTest, AContentSizeThatIsNotFiniteAndPositiveFitsNowhere) {
    EXPECT_FALSE(fittedRect(Rect(0, 0, 10, 10), Size(0, 10)).has_value());
    EXPECT_FALSE(fittedRect(Rect(0, 0, 10, 10), Size(std::numeric_limits<double>::infinity(), 10)).has_value());
    EXPECT_EQ(fittedRect(Rect(0, 0, 40, 20), Size(200, 100)), Rect(0, 0, 40, 20));
    // The scale is the smaller of 40 / 200 and 40 / 100, so 0.2, giving 40 by 20. The 20 points
    // left over in height are split evenly, hence y = 10.
    EXPECT_EQ(fittedRect(Rect(0, 0, 40, 40), Size(200, 100)), Rect(0, 10, 40, 20));
    // Moving down by its full height of 80 puts the palette's top at y = 0, just off the display.
    EXPECT_EQ(concealedOffset(PaletteEdge::bottom, Rect(520, 0, 400, 80), Rect(0, 0, 1440, 900)), Size(0, -80));
}

class PaletteWindowGeometryServicesTest : public TwoCellPaletteWindowTest {};

TEST_F(PaletteWindowGeometryServicesTest, BeforeAnyReportTheBaseFramesAreTheLayoutSolutions) {
    EXPECT_EQ(controller->baseInteractionFrames().background, kContentRect);
    EXPECT_EQ(controller->editFrame(), kWindowFrame);
}

// The base frames computed afresh from what they are made of, to hold the kept answer against.
PaletteInteractionFrames freshBaseFrames(const PaletteWindowController& controller, const PaletteModel& model,
                                         const std::optional<PaletteMetrics>& reported) {
    // The caller must pass the metrics of the latest report, or nullopt while there has been none.
    // Anything else would make the comparison fail even when the controller is right.
    const PaletteMetrics metrics = reported ? *reported : model.layoutMetrics();
    PaletteInteractionFrameInputs inputs;
    inputs.edge = model.configuration().edge;
    inputs.margin = metrics.margin;
    inputs.editMoveTabEndInset = metrics.editMoveTabMetrics().endInset;
    // Whether a report exists is an input of its own, beside the metrics it carries.
    inputs.hasPresentedGeometry = controller.panel().framePresentation()->presentedGeometry().has_value();
    inputs.solution = controller.currentSolution();
    inputs.presentedFrame = controller.panel().presentedFrame();
    inputs.panelFrame = controller.panel().window().frame();
    return baseInteractionFrames(inputs);
}

TEST_F(PaletteWindowGeometryServicesTest, TheKeptBaseFramesFollowEveryChangeOfWhatTheyAreMadeOf) {
    const auto withMargin = [](PaletteMetrics metrics, double margin) {
        metrics.margin = margin;
        return metrics;
    };
    const auto metricsWith = [](double iconSize, double margin) {
        PaletteMetricsInputs inputs;
        inputs.iconSize = iconSize;
        inputs.margin = margin;
        return PaletteMetrics(inputs);
    };
    // Shared by the steps below through capture by reference, so each one changes the geometry the
    // previous step left behind and they only work in this order.
    PalettePresentedWindowGeometry geometry;
    geometry.items = displayed;
    struct Step {
        const char* name;
        std::function<void()> change;
        std::optional<PaletteMetrics> reported;
    };
    // The expected metrics are worked out here, before any step runs, while the lambdas read the
    // model later. The two agree only as long as no step changes the model's layout metrics.
    const std::vector<Step> steps{
        {"a new layout solution",
         [&] {
             // Works on a copy of the current solution. The margin band starts at y = 60, right on
             // top of the new 60-point content.
             PaletteFrameSolution solution = *controller->currentSolution();
             solution.contentRect = Rect(12, 0, 376, 60);
             solution.clickableMarginBand = Rect(12, 60, 376, 6);
             controller->applyLayoutSolution(solution, controller->screen(), false);
             main_.runUntilIdle();
         },
         std::nullopt},
        {"a first report, with the metrics laid out already",
         [&] {
             // These metrics equal the ones in use, so the frames change because a report now
             // exists, not because of its numbers.
             geometry.metrics = model->layoutMetrics();
             report(geometry);
         },
         model->layoutMetrics()},
        {"another margin",
         [&] {
             geometry.metrics = withMargin(model->layoutMetrics(), 3);
             report(geometry);
         },
         withMargin(model->layoutMetrics(), 3)},
        {"another thickness",
         [&] {
             // The margin stays at 3 from the step before, so it cannot be what changes the
             // frames.
             geometry.metrics = metricsWith(128, 3);
             report(geometry);
         },
         metricsWith(128, 3)},
        {"a wider panel",
         [&] {
             // The geometry is reported again unchanged; only the panel's frame differs.
             controller->panel().window().setFrame(Rect(500, 0, 440, 80));
             report(geometry);
         },
         metricsWith(128, 3)},
    };
    PaletteInteractionFrames before = controller->baseInteractionFrames();
    for (const Step& step : steps) {
        step.change();
        const PaletteInteractionFrames after = controller->baseInteractionFrames();
        EXPECT_EQ(after, freshBaseFrames(*controller, *model, step.reported)) << step.name;
        // Without this check a step that has no effect would pass even if the kept answer were
        // never refreshed.
        EXPECT_NE(after, before) << step.name;
        // Asked again with nothing changed, the kept answer stands.
        EXPECT_EQ(controller->baseInteractionFrames(), after) << step.name;
        before = after;
    }
}

TEST_F(PaletteWindowGeometryServicesTest, ItemFramesComeFromTheReportOrTheLayoutAndOtherwiseTheFallback) {
    // Guards the front() calls below, which are undefined on an empty list.
    ASSERT_FALSE(displayed.empty());
    const Rect fallback(1, 2, 3, 4);
    const Rect fromLayout = controller->itemFrame(displayed.front(), false, fallback);
    EXPECT_NE(fromLayout, fallback);
    // Along the palette the cell lies inside the window; across it the body is centred on the content.
    EXPECT_GT(fromLayout.minX(), 0);
    EXPECT_LT(fromLayout.maxX(), kWindowFrame.size.width);
    EXPECT_EQ(fromLayout.size, model->layoutMetrics().cellFrame(0, {}).size);
    // A random id is neither in the layout nor in a report, so only the fallback is left.
    const auto unknown = PalettePresentationItemID::paletteItem(Uuid::random());
    EXPECT_EQ(controller->itemFrame(unknown, false, fallback), fallback);

    PalettePresentedWindowGeometry geometry;
    geometry.items = displayed;
    geometry.itemFrames[displayed.front()] = Rect(600, 10, 50, 60);
    report(geometry);
    // Flipped against the panel's frame: x from its left, y down from its top.
    EXPECT_EQ(controller->itemFrame(displayed.front(), true, fallback), Rect(80, 10, 50, 60));

    // A report for an older item list does not count where current items are required.
    geometry.items = {unknown};
    report(geometry);
    // With true the outdated report is passed over, while with false, on the next line, it still
    // answers.
    EXPECT_NE(controller->itemFrame(displayed.front(), true, fallback), Rect(80, 10, 50, 60));
    EXPECT_EQ(controller->itemFrame(displayed.front(), false, fallback), Rect(80, 10, 50, 60));
}

TEST_F(PaletteWindowGeometryServicesTest, BeforeAnyReportAnOpenDropGapMovesTheItemsAfterIt) {
    PaletteConfiguration palette = plainPalette();
    palette.items = {PaletteItem::makeSpacer(PaletteSpacerKind::regular, Uuid::random()),
                     PaletteItem::makeSpacer(PaletteSpacerKind::regular, Uuid::random())};
    // The items were replaced just above, so the section bounds have to be brought back in line
    // with the new count before the palette is shown.
    palette.clampSectionsToItems();
    show(palette);
    // The list still holds the ids of the fixture's first palette, so it is rebuilt from what the
    // model displays now.
    displayed.clear();
    for (const auto& cell : model->displayedPresentationItems()) {
        displayed.push_back(cell.id);
    }
    ASSERT_EQ(displayed.size(), 2u);
    // Both frames are taken before the gap is set, because later itemFrame calls already include
    // it without a new show or report.
    const Rect first = controller->itemFrame(displayed[0], false, Rect::null());
    const Rect second = controller->itemFrame(displayed[1], false, Rect::null());
    dropLayout.gap = GapState{1, 1, PaletteLayoutItemKind::item()};
    dropLayout.gapScale = 1;
    // The gap opens before the second item: the first stays where it was, the second moves along
    // the palette (to the right on a bottom edge); the body is placed by the edge's alignment.
    const Rect gappedFirst = controller->itemFrame(displayed[0], false, Rect::null());
    const Rect gappedSecond = controller->itemFrame(displayed[1], false, Rect::null());
    EXPECT_EQ(gappedFirst.size, first.size);
    EXPECT_EQ(gappedSecond.size, second.size);
    // Distances are compared instead of positions, because the alignment may shift the whole row
    // when the gap widens it.
    EXPECT_GT(gappedSecond.minX() - gappedFirst.minX(), second.minX() - first.minX());
    EXPECT_EQ(gappedSecond.minY(), second.minY());
}

TEST_F(PaletteWindowGeometryServicesTest, AConcealedBottomPaletteSendsMinimizedWindowsBelowTheDisplay) {
    ASSERT_FALSE(displayed.empty());
    PalettePresentedWindowGeometry geometry;
    geometry.items = displayed;
    geometry.artworkFrames[displayed.front()] = Rect(600, 10, 40, 40);
    report(geometry);
    const auto shown = controller->minimizationDestinationFrame(displayed.front(), false, Size(200, 100));
    // The 200 by 100 window is scaled by 0.2 to 40 by 20 and centred in the 40-point artwork: y =
    // 10 + (40 - 20) / 2 = 20.
    EXPECT_EQ(shown, Rect(600, 20, 40, 20));
    controller->panel().window().orderOut();
    const auto concealed = controller->minimizationDestinationFrame(displayed.front(), false, Size(200, 100));
    // Ordering the panel out moves the destination down by the window's height, here from y = 20
    // to 20 - 80 = -60. The size and x stay the same.
    EXPECT_EQ(concealed, Rect(600, 20 - kWindowFrame.size.height, 40, 20));
    EXPECT_FALSE(controller->minimizationDestinationFrame(displayed.front(), false, Size(0, 100)).has_value());
    // Preferring the target geometry needs one that matches the items and the frame.
    EXPECT_FALSE(controller->minimizationDestinationFrame(displayed.front(), true, Size(200, 100)).has_value());
}

} // namespace
} // namespace zelmar::testing
