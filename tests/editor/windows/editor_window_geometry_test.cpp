/*
 * Checks the arithmetic that puts an editor window between palettes, on rectangles whose y grows
 * upwards, so a top edge is y plus height. One function finds the free span of a column; others
 * grow that span for the chrome, round it to whole points, or place and resize a window inside it.
 * The calls take literal values and share no state, so the order of the tests does not matter.
 */
#include "editor/windows/editor_window_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmar::editor {
namespace {

// A 1000 × 800 visible frame; the window's column is 500 wide and centred.
const Rect kVisible{0, 0, 1000, 800};
const Rect kColumn{250, 0, 500, 800};
constexpr double kGap = 10;

TEST(EditorWindowGeometryTest, TheFreeSpanOfTheColumnAvoidsGapWidenedPalettes) {
    struct Case {
        const char* name;
        std::vector<Rect> palettes;
        Rect expected;
    };
    // The palette at 300 to 340 blocks 290 to 350 once widened, leaving spans of 290 and 450. In
    // the first tie the spans are centred at 150 and 500, and 500 is nearer to 400. In the last,
    // 187.5 and 612.5 are both 212.5 away; that palette is 100 wide and still blocks the column's
    // full width.
    const Case cases[] = {
        {"no palettes: the whole column", {}, {250, 0, 500, 800}},
        {"a palette beside the column is ignored", {{0, 100, 80, 600}}, {250, 0, 500, 800}},
        {"a bottom palette shortens the span from below by its height and the gap",
         {{200, 0, 600, 90}},
         {250, 100, 500, 700}},
        {"palettes at the top and the bottom leave the span between them",
         {{200, 0, 600, 90}, {200, 700, 600, 100}},
         {250, 100, 500, 590}},
        {"the taller of two spans wins", {{200, 300, 600, 40}}, {250, 350, 500, 450}},
        {"equal spans: the one centred closer to the visible frame's centre",
         {{200, 310, 600, 30}, {200, 660, 600, 30}},
         {250, 350, 500, 300}},
        {"equal spans equally far from the centre: the lower", {{400, 385, 100, 30}}, {250, 0, 500, 375}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(availableEditorFrame(c.palettes, kVisible, kColumn, kGap), c.expected) << c.name;
    }
}

TEST(EditorWindowGeometryTest, AShortGapBetweenPalettesIsTheSpanAndNoGapLeavesAZeroHeightOneAtTheBottom) {
    // Top and bottom palettes of large icons on an 800 × 600 visible frame.
    const Rect visible{0, 0, 800, 600};
    const Rect column{150, 0, 500, 600};
    // The widened palettes end at 200 and begin again at 400. The next two calls leave 290 to 310,
    // then 300 to 300, where the result drops to the column's bottom edge.
    EXPECT_EQ(availableEditorFrame({{0, 0, 800, 190}, {0, 410, 800, 190}}, visible, column, kGap),
              (Rect{150, 200, 500, 200}))
        << "a gap shorter than 350 is still the span, not the palettes' column";
    EXPECT_EQ(availableEditorFrame({{0, 0, 800, 280}, {0, 320, 800, 280}}, visible, column, kGap),
              (Rect{150, 290, 500, 20}));
    EXPECT_EQ(availableEditorFrame({{0, 0, 800, 290}, {0, 310, 800, 290}}, visible, column, kGap),
              (Rect{150, 0, 500, 0}))
        << "no free span at all";
}

TEST(EditorWindowGeometryTest, ASpanTooShortForTheChromeGrowsDownToItInsideTheVisibleFrame) {
    const Rect visible{0, 0, 800, 600};
    constexpr double kChrome = 80;
    EXPECT_EQ(spanHoldingChrome({150, 200, 500, 200}, visible, kChrome), (Rect{150, 200, 500, 200})) << "tall enough";
    // The top edge at 310 stays and the bottom goes down to 230. In the last call a top edge at 30
    // would put the bottom at -50, so it stops at 0 and the top rises to 80.
    EXPECT_EQ(spanHoldingChrome({150, 290, 500, 20}, visible, kChrome), (Rect{150, 230, 500, 80}))
        << "the top of the gap kept";
    EXPECT_EQ(spanHoldingChrome({150, 0, 500, 0}, visible, kChrome), (Rect{150, 0, 500, 80}))
        << "at the bottom of the visible frame";
    EXPECT_EQ(spanHoldingChrome({150, 10, 500, 20}, visible, kChrome), (Rect{150, 0, 500, 80}))
        << "never below the visible frame";
}

TEST(EditorWindowGeometryTest, SpansShrinkToWholePoints) {
    // The bottom rounds up and the top rounds down: 100.4 to 400.6 becomes 101 to 400. For 100.6
    // to 100.8 that gives 101 to 100, hence the clamp to 0.
    EXPECT_EQ(wholePointSpan({10, 100.4, 500, 300.2}), (Rect{10, 101, 500, 299}));
    EXPECT_EQ(wholePointSpan({10, 100.6, 500, 0.2}), (Rect{10, 101, 500, 0})) << "never negative";
}

TEST(EditorWindowGeometryTest, HeightLimitsLetTheUserShrinkTo350OrTheCurrentHeightAndGrowToTheIdeal) {
    struct Case {
        double current;
        double ideal;
        FrameHeightLimits expected;
    };
    // The lower limit is the smaller of 350 and the current height, so a window already at 200 is
    // not forced to grow.
    const Case cases[] = {
        {600, 600, {350, 600}},
        {300, 300, {300, 300}},
        {200, 600, {200, 600}},
        {-5, -5, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameHeightLimits(c.current, c.ideal), c.expected) << c.current << " / " << c.ideal;
    }
}

TEST(EditorWindowGeometryTest, AFittedFrameKeepsItsTopEdgeInsideTheAvailableRectangle) {
    const Rect available{250, 100, 500, 600};
    EXPECT_EQ(fittedFrame({250, 400, 500, 200}, 300, available, 0), (Rect{250, 300, 500, 300})) << "top edge kept";
    EXPECT_EQ(fittedFrame({250, 150, 500, 200}, 300, available, 0), (Rect{250, 100, 500, 300})) << "held above";
    EXPECT_EQ(fittedFrame({250, 400, 500, 200}, 900, available, 0), (Rect{250, 100, 500, 600})) << "no taller";
    EXPECT_EQ(fittedFrame({250, 400, 500, 200}, 10, available, 80), (Rect{250, 520, 500, 80})) << "the minimum";
}

TEST(EditorWindowGeometryTest, AHangingFrameKeepsItsTopEdgeAndGivesUpHeightBeforeItMoves) {
    struct Case {
        const char* name;
        Rect current;
        double wanted;
        Rect available;
        Rect expected;
    };
    const Rect span{250, 100, 500, 600};
    const Rect raised{250, 450, 500, 600};
    // The room between the top edge and the span's bottom must reach the smaller of 350 and the
    // wanted height. A top at 900 over a bottom at 450 leaves 450, so the frame shortens in place;
    // a top at 750 leaves 300, so it is fitted instead. For a 200 tab, 250 is enough and 150 is
    // not.
    const Case cases[] = {
        {"clear and as tall as wanted: kept", {250, 400, 500, 300}, 300, span, {250, 400, 500, 300}},
        {"grown back below its top edge", {250, 500, 500, 100}, 300, span, {250, 300, 500, 300}},
        {"a top edge under a palette comes down to the span", {250, 450, 500, 300}, 300, span, {250, 400, 500, 300}},
        {"covered from below: shorter, the top edge kept", {250, 400, 500, 500}, 500, raised, {250, 450, 500, 450}},
        {"less than 350 below the top edge: fitted, moved up", {250, 250, 500, 500}, 500, raised, {250, 450, 500, 500}},
        {"a short tab needs only its own height below the edge",
         {250, 500, 500, 200},
         200,
         raised,
         {250, 500, 500, 200}},
        {"a short tab without its height below the edge: fitted",
         {250, 400, 500, 200},
         200,
         raised,
         {250, 450, 500, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameHangingFromTopEdge(c.current, c.wanted, c.available, 80), c.expected) << c.name;
    }
    EXPECT_EQ(fittedFrame({250, 400, 500, 500}, 500, raised, 80), (Rect{250, 450, 500, 500}))
        << "where the fitted frame moves up instead";
}

TEST(EditorWindowGeometryTest, ANewWindowHangsFromTheTopEdgeOfACentredReferenceWindow) {
    const Rect available{250, 0, 500, 800};
    // Reference 600 centred: its top at 700; a 400 tab hangs from it.
    EXPECT_EQ(placedFrame(available, 400, 600), (Rect{250, 300, 500, 400}));
    EXPECT_EQ(placedFrame(available, 600, 600), (Rect{250, 100, 500, 600}));
    // The height is cut to the span's 800 and fills it, so the reference's top edge at 700 cannot
    // be kept here.
    EXPECT_EQ(placedFrame(available, 1000, 600), (Rect{250, 0, 500, 800})) << "no taller than the span";
}

} // namespace
} // namespace zelmar::editor
