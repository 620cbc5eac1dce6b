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
        EXPECT_EQ(availableEditorFrame(c.palettes, kVisible, kColumn, kGap, 0), c.expected) << c.name;
    }
}

TEST(EditorWindowGeometryTest, AColumnFilledWithPalettesPlacesTheWindowOverThemNotInAZeroHeightSpan) {
    // Top and bottom palettes of large icons on an 800 × 600 visible frame leave less than the
    // window's usable minimum between them.
    const Rect visible{0, 0, 800, 600};
    const Rect column{150, 0, 500, 600};
    const std::vector<Rect> palettes{{0, 0, 800, 280}, {0, 320, 800, 280}};
    EXPECT_EQ(availableEditorFrame(palettes, visible, column, kGap, 0), (Rect{150, 290, 500, 20}))
        << "without a minimum the span is the bare sweep's";
    const Rect span = availableEditorFrame(palettes, visible, column, kGap, 350);
    EXPECT_EQ(span, (Rect{150, 0, 500, 600})) << "the column across the whole visible frame";
    EXPECT_EQ(availableEditorFrame({{0, 0, 800, 290}, {0, 310, 800, 290}}, visible, column, kGap, 350),
              (Rect{150, 0, 500, 600}))
        << "no free span at all";
    // A gap that holds the minimum is still used.
    EXPECT_EQ(availableEditorFrame({{0, 0, 800, 100}}, visible, column, kGap, 350), (Rect{150, 110, 500, 490}));
}

TEST(EditorWindowGeometryTest, SpansShrinkToWholePoints) {
    EXPECT_EQ(wholePointSpan({10, 100.4, 500, 300.2}), (Rect{10, 101, 500, 299}));
    EXPECT_EQ(wholePointSpan({10, 100.6, 500, 0.2}), (Rect{10, 101, 500, 0})) << "never negative";
}

TEST(EditorWindowGeometryTest, HeightLimitsLetTheUserShrinkTo350ButNeverBelowTheUsableMinimum) {
    struct Case {
        double current;
        double ideal;
        double available;
        FrameHeightLimits expected;
    };
    const Case cases[] = {
        {600, 600, 800, {350, 600}},
        {300, 300, 800, {300, 300}},
        {200, 600, 800, {350, 600}}, // the usable minimum holds; the bare rule would give 200
        {-5, -5, 800, {80, 80}},     // chrome only
    };
    for (const Case& c : cases) {
        const double minimum = usableMinimumFrameHeight(80, c.ideal);
        EXPECT_EQ(frameHeightLimits(c.current, c.ideal, minimum, c.available), c.expected)
            << c.current << " / " << c.ideal << " in " << c.available;
    }
    EXPECT_EQ(usableMinimumFrameHeight(80, 600), 350);
    EXPECT_EQ(usableMinimumFrameHeight(80, 200), 200);
    EXPECT_EQ(usableMinimumFrameHeight(80, 20), 80) << "never below the chrome";
}

TEST(EditorWindowGeometryTest, AFittedFrameKeepsItsTopEdgeInsideTheAvailableRectangle) {
    const Rect available{250, 100, 500, 600};
    EXPECT_EQ(fittedFrame({250, 400, 500, 200}, 300, available, 0), (Rect{250, 300, 500, 300})) << "top edge kept";
    EXPECT_EQ(fittedFrame({250, 150, 500, 200}, 300, available, 0), (Rect{250, 100, 500, 300})) << "held above";
    EXPECT_EQ(fittedFrame({250, 400, 500, 200}, 900, available, 0), (Rect{250, 100, 500, 600})) << "no taller";
    EXPECT_EQ(fittedFrame({250, 400, 500, 200}, 10, available, 80), (Rect{250, 520, 500, 80})) << "the minimum";
}

TEST(EditorWindowGeometryTest, ANewWindowHangsFromTheTopEdgeOfACentredReferenceWindow) {
    const Rect available{250, 0, 500, 800};
    // Reference 600 centred: its top at 700; a 400 tab hangs from it.
    EXPECT_EQ(placedFrame(available, 400, 600), (Rect{250, 300, 500, 400}));
    EXPECT_EQ(placedFrame(available, 600, 600), (Rect{250, 100, 500, 600}));
    EXPECT_EQ(placedFrame(available, 1000, 600), (Rect{250, 0, 500, 800})) << "no taller than the span";
}

} // namespace
} // namespace zelmar::editor
