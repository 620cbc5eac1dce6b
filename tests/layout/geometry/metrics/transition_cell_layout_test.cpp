/*
 * The tests drive the transition layout functions with one scale per cell, from 1 for a full cell
 * to 0 for a vanished one, and compare the frames and the content length with ordinary metrics or
 * with hand-worked rectangles. Later tests check how the content is offset inside a longer room,
 * including which non-finite lengths are repaired and logged. Metrics are built anew in each test,
 * so the tests share no state and can run in any order.
 */
#include "layout/geometry/metrics/transition_cell_layout.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/layout/non_finite_numbers.h"

namespace zelmar {
namespace {

using Kind = PaletteLayoutItemKind;

// Cells of 72 (64-point icons, padding 8), spacing 10, end padding 8.
PaletteMetrics metrics(std::int64_t count, bool horizontal = true) {
    // Three cells give a content length of 8 + 3 × 72 + 2 × 10 + 8 = 252, and one cell gives 88;
    // the expectations below subtract from these lengths.
    PaletteMetricsInputs inputs;
    inputs.itemCount = count;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.iconSpacing = 10;
    inputs.endPaddingPercent = 0;
    inputs.isHorizontal = horizontal;
    return PaletteMetrics(inputs);
}

TEST(TransitionCellLayout, FullScalesGiveTheOrdinaryCells) {
    for (const bool horizontal : {true, false}) {
        // The metrics are taken back as inputs so that kinds can be added, and new metrics are
        // then built from them; both orientations go through the same checks.
        PaletteMetricsInputs inputs = metrics(3, horizontal);
        inputs.layoutItemKinds = {Kind::item(), Kind::divider(), Kind::spacer(PaletteSpacerKind::small)};
        const PaletteMetrics withKinds(inputs);
        const std::vector scales{1.0, 1.0, 1.0};
        EXPECT_EQ(transitionCellFrames(withKinds, scales), withKinds.cellFrames(*inputs.layoutItemKinds));
        // The length is compared with a small rounding tolerance, while the frames above must
        // match exactly.
        EXPECT_DOUBLE_EQ(scaledContentLength(withKinds, scales), withKinds.contentLength());
        EXPECT_EQ(transitionCellFrame(withKinds, 1, scales), withKinds.cellFrames(*inputs.layoutItemKinds)[1]);
    }
}

TEST(TransitionCellLayout, AVanishedCellSitsInTheGapItLeaves) {
    const PaletteMetrics palette = metrics(3);
    const std::vector<Rect> frames = transitionCellFrames(palette, std::vector{1.0, 0.0, 1.0});
    EXPECT_EQ(frames[0], Rect(8, 0, 72, 80));
    EXPECT_EQ(frames[2], Rect(90, 0, 72, 80));
    // Zero long, in the middle of the one gap of 10 left between its neighbours.
    EXPECT_EQ(frames[1], Rect(85, 0, 0, 80));
    // A vanished cell takes its own 72 and one gap of 10 with it: 252 - 82 = 170, which is 8 + 72
    // + 10 + 72 + 8.
    EXPECT_EQ(scaledContentLength(palette, std::vector{1.0, 0.0, 1.0}), palette.contentLength() - 72 - 10);
}

TEST(TransitionCellLayout, AShrinkingLastCellStaysCentredInOneCell) {
    const PaletteMetrics palette = metrics(1);
    // Slack (72 + 10) / 4: the cell spans from 8 + 18 to 8 + 54.
    EXPECT_EQ(transitionCellFrame(palette, 0, std::vector{0.5}), Rect(26, 0, 36, 80));
    // The content never gets shorter than one full cell, so it stays at 88 here although the cell
    // is drawn only 36 long.
    EXPECT_EQ(scaledContentLength(palette, std::vector{0.5}), palette.contentLength());
}

TEST(TransitionCellLayout, ScalesOutsideTheirRange) {
    const PaletteMetrics palette = metrics(3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN reads as 1, a scale above 1 is cut to 1 and a negative one is raised to 0.
    EXPECT_EQ(transitionCellFrames(palette, std::vector{nan, 3.0, -1.0}),
              transitionCellFrames(palette, std::vector{1.0, 1.0, 0.0}));
    // An index past the scales uses scale 1 and, past the kinds, an item.
    EXPECT_EQ(transitionCellFrame(palette, 5, std::vector{1.0}).width(), 72);
    EXPECT_TRUE(transitionCellFrames(palette, std::vector<double>{}).empty());
    // With no scales the content keeps the one-cell floor.
    EXPECT_EQ(scaledContentLength(palette, std::vector<double>{}), palette.contentLength() - 2 * (72 + 10));
}

TEST(TransitionCellLayout, ContentAlignmentOffsets) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both lengths are measured along the edge, and the expected offset moves the content along
    // that same axis.
    struct Case {
        const char* name;
        PaletteEdge edge;
        double available;
        double content;
        double alignment;
        Size expected;
    };
    // The free length is multiplied by the alignment on horizontal edges, so (500 - 300) × 0.5 =
    // 100. On side edges alignment 0 is the top, and with y growing upwards the offset is (1 -
    // alignment) × 200, which gives 200 for alignment 0.
    const Case cases[] = {
        {"centred along a horizontal edge", PaletteEdge::bottom, 500, 300, 0.5, {100, 0}},
        {"centred along a vertical edge", PaletteEdge::left, 500, 300, 0.5, {0, 100}},
        {"right end", PaletteEdge::top, 500, 300, 1, {200, 0}},
        {"bottom end of a side", PaletteEdge::right, 500, 300, 0, {0, 200}},
        {"non-finite alignment centres", PaletteEdge::bottom, 500, 300, nan, {100, 0}},
        {"alignment clamped", PaletteEdge::bottom, 500, 300, 7, {200, 0}},
        {"infinite room", PaletteEdge::bottom, inf, 300, 0.5, {0, 0}},
        {"infinite room, negative content", PaletteEdge::bottom, inf, -50, 1, {0, 0}},
        {"nothing finite", PaletteEdge::bottom, inf, nan, 0.5, {0, 0}},
        {"non-finite content", PaletteEdge::left, 500, inf, 0.5, {0, 0}},
        {"negative lengths count as 0", PaletteEdge::bottom, -20, -50, 0.5, {0, 0}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(contentAlignmentOffset(test.edge, test.available, test.content, test.alignment), test.expected)
            << test.name;
    }
}

// One non-finite length takes the other, as the alignment rule says; with neither finite both are
// repaired to 0, in one line.
TEST(TransitionCellLayout, AnAlignmentWithoutAnyFiniteLengthIsRepaired) {
    for (const double available : test_support::kNonFiniteNumbers) {
        for (const double content : test_support::kNonFiniteNumbers) {
            // A fresh capture for each pair keeps the lines of earlier pairs out of the
            // comparison.
            const LogCapture capture;
            EXPECT_EQ(contentAlignmentOffset(PaletteEdge::bottom, available, content, 0.5), (Size{0, 0}));
            EXPECT_EQ(test_support::repairLines(capture),
                      test_support::repairLine("contentAlignmentOffset", "available length, content length"))
                << available << ", " << content;
        }
        // With one finite length the other takes its value, so no free length is left and the
        // offset is zero; this counts as an ordinary case and must log nothing.
        const LogCapture capture;
        EXPECT_EQ(contentAlignmentOffset(PaletteEdge::bottom, available, 300, 0.5), (Size{0, 0}));
        EXPECT_EQ(contentAlignmentOffset(PaletteEdge::left, 500, available, 0.5), (Size{0, 0}));
        EXPECT_TRUE(test_support::repairLines(capture).empty()) << available;
    }
}

} // namespace
} // namespace zelmar
