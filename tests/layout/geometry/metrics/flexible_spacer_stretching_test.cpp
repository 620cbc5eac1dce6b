/*
 * Checks how free room along one screen edge is shared out among flexible spacers.
 * distributeFlexibleSpace takes resolved palettes with their solver inputs and returns palettes
 * with a new offset and an extra length per spacer. A palette that can stretch reaches to one
 * margin from the end of the edge, or to the middle of the gap before a stretching neighbour; the
 * gain is divided by its number of spacers and by its scale. A palette that overlaps another, or
 * is allowed to, keeps its values.
 */
#include "layout/geometry/metrics/flexible_spacer_stretching.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/layout/non_finite_numbers.h"
#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using test_support::metricsOfLength;
using test_support::solverInput;
using test_support::uuidNumber;

// A flexible spacer, a 64-point icon and another flexible spacer, `spacing` apart: at scale 1 the
// body is 128 + 2 × spacing long.
PaletteMetrics stretchingMetrics(double spacing, double margin = 8) {
    PaletteMetricsInputs inputs;
    inputs.iconSize = 64;
    inputs.iconPadding = 0;
    // The tests use 136 for a body of 128 + 272 = 400 points, and 336 for one of 800, which scale
    // 0.5 brings back to 400.
    inputs.iconSpacing = spacing;
    inputs.margin = margin;
    inputs.endPaddingPercent = 0;
    inputs.layoutItemKinds = {PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible), PaletteLayoutItemKind::item(),
                              PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible)};
    return PaletteMetrics(inputs);
}

ResolvedPalette resolvedAt(std::uint8_t number, double offset, double scale = 1) {
    // The offset is the start of the body along the edge. Fields not named keep their defaults, so
    // a result that was left alone equals a plain resolvedAt value.
    return {.id = uuidNumber(number),
            .edge = PaletteEdge::top,
            .anchor = PaletteAnchor::free,
            .resolvedOffset = offset,
            .runtimeScale = scale};
}

ResolvedPalette overlappingAt(std::uint8_t number, double offset) {
    ResolvedPalette palette = resolvedAt(number, offset);
    palette.overlapAllowed = true;
    return palette;
}

TEST(FlexibleSpacerStretching, EdgesWithoutFlexibleSpacersAreUnchanged) {
    const std::vector inputs{solverInput(1, PaletteEdge::top, PaletteAnchor::free, metricsOfLength(300))};
    const std::vector resolved{resolvedAt(1, 100)};
    EXPECT_EQ(distributeFlexibleSpace(resolved, inputs, EdgeCornerExclusions::none(), 1000), resolved);
}

TEST(FlexibleSpacerStretching, ALonePaletteFillsItsEdge) {
    struct Case {
        const char* name;
        double spacing;
        double scale;
        double edgeLength;
        double expectedPerSpacer;
    };
    // The room is 1000 less 8 at both ends, 984. That is 584 more than the body, 292 for each of
    // two spacers; at scale 0.5 the 584 points are 1168 unscaled, 584 each. An edge of 1000.5
    // leaves 984.5, and without rounding down to 984 the answer would be 292.25.
    const Case cases[] = {
        {"scale 1", 136, 1, 1000, 292},
        // The same 400 working points at scale 0.5 take twice the unscaled length.
        {"scale 0.5", 336, 0.5, 1000, 584},
        // A fractional free span is rounded down first.
        {"fractional span", 136, 1, 1000.5, 292},
    };
    for (const Case& test : cases) {
        const std::vector inputs{
            solverInput(1, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(test.spacing))};
        const std::vector<ResolvedPalette> result = distributeFlexibleSpace(
            {resolvedAt(1, 300, test.scale)}, inputs, EdgeCornerExclusions::none(), test.edgeLength);
        // The old offset of 300 is given up: the palette starts one margin from the start of the
        // edge, and that margin is not scaled.
        EXPECT_EQ(result[0].resolvedOffset, 8) << test.name;
        EXPECT_EQ(result[0].flexibleSpacerExtraLength, test.expectedPerSpacer) << test.name;
    }
}

TEST(FlexibleSpacerStretching, StretchingNeighboursMeetHalfway) {
    const std::vector inputs{solverInput(1, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(136, 10)),
                             solverInput(2, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(136, 10))};
    const std::vector<ResolvedPalette> result =
        distributeFlexibleSpace({resolvedAt(1, 100), resolvedAt(2, 900)}, inputs, EdgeCornerExclusions::none(), 2000);
    // The first ends at (900 + 500 − 10) / 2 = 695, the second starts at (500 + 900 + 10) / 2 = 705.
    EXPECT_EQ(result[0].resolvedOffset, 10);
    // From 10 to 695 is 685 points, 285 more than the body, which gives each spacer 142.5.
    EXPECT_EQ(result[0].flexibleSpacerExtraLength, (685.0 - 400) / 2);
    EXPECT_EQ(result[1].resolvedOffset, 705);
    EXPECT_EQ(result[0].resolvedOffset + 400 + 2 * result[0].flexibleSpacerExtraLength + 10, 695 + 10);
}

TEST(FlexibleSpacerStretching, PalettesThatMayOverlapAreNeitherStretchedNorShared) {
    const std::vector inputs{solverInput(1, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(136, 10)),
                             solverInput(2, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(136, 10))};
    // The second spans 900 to 1300 and stays there, so the first may run from 10 to 890: 880 − 400
    // leaves 240 per spacer.
    const std::vector<ResolvedPalette> result = distributeFlexibleSpace({resolvedAt(1, 100), overlappingAt(2, 900)},
                                                                        inputs, EdgeCornerExclusions::none(), 2000);
    // The first stops one gap before the second's unstretched span.
    EXPECT_EQ(result[0].flexibleSpacerExtraLength, (std::floor(890.0 - 10) - 400) / 2);
    EXPECT_EQ(result[1], overlappingAt(2, 900));
}

TEST(FlexibleSpacerStretching, OverlappingSpansAreLeftAlone) {
    const std::vector inputs{solverInput(1, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(136)),
                             solverInput(2, PaletteEdge::top, PaletteAnchor::free, metricsOfLength(300))};
    // The first spans 100 to 500 and the second 300 to 600. There is no gap to share, so the
    // stretchable one keeps even its offset.
    const std::vector<ResolvedPalette> result =
        distributeFlexibleSpace({resolvedAt(1, 100), resolvedAt(2, 300)}, inputs, EdgeCornerExclusions::none(), 2000);
    EXPECT_EQ(result[0], resolvedAt(1, 100));
}

TEST(FlexibleSpacerStretching, ZeroLengthPalettesAtOneOffsetKeepListOrderAndNeverStretch) {
    // At scale 0 both bodies are empty; the earlier one counts as lying before the later one. A
    // scale that is not positive gives no spacer length at all, where dividing by it would give
    // an infinite one.
    const std::vector inputs{solverInput(1, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(136)),
                             solverInput(2, PaletteEdge::top, PaletteAnchor::free, stretchingMetrics(136))};
    const LogCapture zero;
    const std::vector<ResolvedPalette> result = distributeFlexibleSpace({resolvedAt(1, 100, 0), resolvedAt(2, 100, 0)},
                                                                        inputs, EdgeCornerExclusions::none(), 1000);
    // Both bodies are empty at 100, so the gap of 8 is centred there: the first could reach 96 and
    // the second starts at 104. The offsets move though no length is added.
    EXPECT_EQ(result[0].resolvedOffset, 8);
    EXPECT_EQ(result[1].resolvedOffset, 104);
    EXPECT_EQ(result[0].flexibleSpacerExtraLength, 0);
    EXPECT_EQ(result[1].flexibleSpacerExtraLength, 0);
    // One line covers both palettes with a bad scale in the same call.
    EXPECT_EQ(test_support::repairLines(zero), test_support::repairLine("distributeFlexibleSpace", "runtime scale"));
    const LogCapture negativeLog;
    const std::vector<ResolvedPalette> negative =
        distributeFlexibleSpace({resolvedAt(1, 100, -1)}, inputs, EdgeCornerExclusions::none(), 1000);
    EXPECT_EQ(negative[0].flexibleSpacerExtraLength, 0);
    EXPECT_EQ(test_support::repairLines(negativeLog),
              test_support::repairLine("distributeFlexibleSpace", "runtime scale"));
}

} // namespace
} // namespace zelmar
