/*
 * Checks how a palette that is too long for its edge is shrunk and moved. A request carries
 * anchor, offset, length and obstacles; resolving it works out the room around the anchor,
 * searches for a scale whose content fits, and returns metrics, offset and scale together. Names
 * complicate the search, because a smaller scale can wrap them onto more lines and make the
 * content longer, so some tests also call the searches directly.
 */
#include "layout/geometry/placement/palette_resize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "layout/geometry/placement/runtime_scale_search.h"
#include "support/layout/non_finite_numbers.h"
#include "support/palette/palette_metrics_fixtures.h"
#include "support/sim/sim_name_line_breaker.h"

namespace zelmar {
namespace {

using test_support::metricsOfLength;

// The default edge of 1000 leaves 984 points once 8 points of clearance are taken at both ends;
// many expected offsets and scales below start from that room.
PaletteResizeRequest request(PaletteAnchor anchor, PaletteMetrics metrics, double offset, double length,
                             double edgeLength = 1000) {
    PaletteResizeRequest result;
    result.anchor = anchor;
    result.metrics = std::move(metrics);
    result.offset = offset;
    result.length = length;
    result.edgeLength = edgeLength;
    return result;
}

// Four cells named "Calculators" on a vertical palette at 10 points: the name (55 points wide)
// wraps below scale 55/72 ≈ 0.764 and again below 30/72 ≈ 0.417. The body is 312 s + 52 × lines.
PaletteMetrics wrappingNames() {
    PaletteMetricsInputs inputs;
    inputs.itemCount = 4;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.endPaddingPercent = 0;
    inputs.isHorizontal = false;
    inputs.showNames = true;
    inputs.nameTextSize = 10;
    inputs.nameTextWeight = NameTextWeight::regular;
    inputs.nameLineLimit = 3;
    inputs.itemNames = {"Calculators", "Calculators", "Calculators", "Calculators"};
    return PaletteMetrics(inputs, 1, test_support::simNameLineBreaker());
}

TEST(PaletteResize, ContentThatFitsKeepsScaleOneWithinTheLimits) {
    const PaletteResizeResult result =
        resolvePaletteResize(request(PaletteAnchor::cornerMin, metricsOfLength(300), 0, 300));
    EXPECT_EQ(result.resolvedOffset, 8);
    EXPECT_EQ(result.runtimeScale, 1);
    EXPECT_FALSE(result.isLimited);
    EXPECT_EQ(result.layoutMetrics, metricsOfLength(300));
}

TEST(PaletteResize, WithoutNamesOneBisectionFindsTheScale) {
    // Centred on 400 with 392 points to the nearer limit: 784 points of room for 1000.
    const PaletteResizeResult centred =
        resolvePaletteResize(request(PaletteAnchor::center, metricsOfLength(1000), 100, 600));
    EXPECT_TRUE(centred.isLimited);
    EXPECT_NEAR(centred.runtimeScale, 0.784, 0.001);
    EXPECT_EQ(centred.resolvedOffset, 8);
    // A free palette pinned at the end of its room shrinks towards that end.
    const PaletteResizeResult pinnedAtEnd =
        resolvePaletteResize(request(PaletteAnchor::free, metricsOfLength(1000), 692, 300));
    // The body ends at 692 + 300 = 992, the upper limit. That end stays fixed, so content of 984
    // points moves the start back to 8.
    EXPECT_NEAR(pinnedAtEnd.runtimeScale, 0.984, 0.001);
    EXPECT_EQ(pinnedAtEnd.resolvedOffset, 8);
    // Even the minimum scale is too long: the minimum, held at the start of the room.
    const PaletteResizeResult tooLong =
        resolvePaletteResize(request(PaletteAnchor::cornerMin, metricsOfLength(8000), 8, 300));
    // 8000 × 0.25 is still 2000 points against a room of 984.
    EXPECT_EQ(tooLong.runtimeScale, 0.25);
    EXPECT_EQ(tooLong.resolvedOffset, 8);
}

// At this icon size the minimum scale is already 1, so 2000 points stay unshrunk in a room of 984.
// isLimited is still true, which means it cannot be inferred from the scale.
TEST(PaletteResize, SixteenPointIconsNeverShrink) {
    PaletteMetrics metrics = metricsOfLength(2000);
    metrics.iconSize = 16;
    const PaletteResizeResult result = resolvePaletteResize(request(PaletteAnchor::cornerMin, metrics, 8, 300));
    EXPECT_EQ(result.runtimeScale, 1);
    EXPECT_TRUE(result.isLimited);
}

TEST(PaletteResize, NamesThatWrapMoveTheSearchPastTheirBreakpoints) {
    const PaletteMetrics metrics = wrappingNames();
    ASSERT_EQ(metrics.contentLength(), 364);
    // Breakpoints come from the highest scale down, and a limit of three lines allows at most two
    // of them.
    const std::vector<double> breakpoints = nameLineBreakpoints(metrics, metrics.minimumRuntimeScale());
    ASSERT_EQ(breakpoints.size(), 2u);
    EXPECT_NEAR(breakpoints[0], 55.0 / 72, 1e-6);
    EXPECT_NEAR(breakpoints[1], 30.0 / 72, 1e-6);
    // 333 points: the names keep one line and the scale stays above the first breakpoint.
    const PaletteResizeResult wide = resolvePaletteResize(request(PaletteAnchor::cornerMin, metrics, 8, 364, 349));
    EXPECT_NEAR(wide.runtimeScale, 281.0 / 312, 1e-6);
    // 250 points: one line no longer fits anywhere, so the names take two and the scale drops to
    // (250 − 104) / 312, well below what a linear shrink would give ((250 − 52) / 312 ≈ 0.63).
    const PaletteResizeResult narrow = resolvePaletteResize(request(PaletteAnchor::cornerMin, metrics, 8, 364, 266));
    // At the first breakpoint one line still needs 312 × 55/72 + 52 ≈ 290 points, so no one-line
    // scale fits 250. Two lines give 146 / 312 ≈ 0.468, which lies above the second breakpoint at
    // 0.417, so the names do not go on to a third line.
    EXPECT_NEAR(narrow.runtimeScale, 146.0 / 312, 1e-6);
    EXPECT_TRUE(narrow.isLimited);
    PaletteMetrics atResult = metrics;
    atResult.setRuntimeScale(narrow.runtimeScale);
    // There is no tolerance here: the search has to end on the fitting side, as a scale a hair too
    // large would overflow the room.
    EXPECT_LE(atResult.contentLength(), 250);
}

TEST(PaletteResize, ObstaclesLimitTheSideTheyLieOn) {
    PaletteResizeRequest centred = request(PaletteAnchor::cornerMin, metricsOfLength(300), 300, 300);
    // Its centre at the palette's middle: it limits neither side.
    centred.obstacles = {{{350, 550}, PaletteAnchor::free, 0}};
    EXPECT_EQ(resolvePaletteResize(centred).resolvedOffset, 300);
    PaletteResizeRequest before = request(PaletteAnchor::cornerMin, metricsOfLength(300), 100, 300);
    before.obstacles = {{{50, 150}, PaletteAnchor::free, 0}};
    // The obstacle's centre, 100, lies before the palette's, 250, so it limits the start: its end
    // at 150 plus 8 points of clearance is 158.
    EXPECT_EQ(resolvePaletteResize(before).resolvedOffset, 158);
}

TEST(PaletteResize, AnUnchangedShrunkenPaletteKeepsItsPreviousLayout) {
    PaletteResizeRequest first = request(PaletteAnchor::center, metricsOfLength(1000), 100, 600);
    first.previousLayoutUse = PreviousLayoutUse::keepWhenUnchanged;
    const PaletteResizeResult shrunk = resolvePaletteResize(first);
    ASSERT_TRUE(shrunk.isLimited);

    PaletteResizeRequest again = first;
    again.offset = shrunk.resolvedOffset;
    // An offset of 8 and a length of 784 keep the centre at 400, the same as 100 + 600 / 2, so the
    // room is unchanged. Another length would move the centre and with it the room.
    again.length = 784;
    PaletteMetrics previous = metricsOfLength(1000);
    // The name marks the old metrics, so the result shows whether they or the request's own were
    // returned.
    previous.itemNames = {"kept"};
    again.previousMetrics = previous;
    // A slightly different scale of the same length is kept exactly.
    again.previousRuntimeScale = shrunk.runtimeScale - 0.0002;
    const PaletteResizeResult kept = resolvePaletteResize(again);
    EXPECT_EQ(kept, (PaletteResizeResult{previous, shrunk.resolvedOffset, again.previousRuntimeScale, true}));

    again.previousLayoutUse = PreviousLayoutUse::ignore;
    EXPECT_EQ(resolvePaletteResize(again).layoutMetrics, metricsOfLength(1000));
}

TEST(PaletteResize, NonFiniteInputsGiveALayout) {
    PaletteResizeRequest broken =
        request(PaletteAnchor::free, metricsOfLength(300), std::numeric_limits<double>::quiet_NaN(),
                std::numeric_limits<double>::infinity(), 1000);
    broken.obstacles = {{{std::numeric_limits<double>::quiet_NaN(), 10}, PaletteAnchor::free, 0}};
    // Only bounds are checked: whatever replaces the bad numbers, the offset must be finite and
    // the scale above 0 and at most 1.
    const PaletteResizeResult result = resolvePaletteResize(broken);
    EXPECT_TRUE(std::isfinite(result.resolvedOffset));
    EXPECT_GT(result.runtimeScale, 0);
    EXPECT_LE(result.runtimeScale, 1);
}

TEST(PaletteResize, TheScaleSearchesReadNonFiniteNumbersAsZeroAndScalesAsOne) {
    const PaletteMetrics metrics = wrappingNames();
    const double minimum = metrics.minimumRuntimeScale();
    PaletteMetrics withoutPadding = metrics;
    withoutPadding.iconPadding = 0;
    // Padding affects the width a name may use, so the line counts are refreshed after setting the
    // field directly. The mutated copies below skip this call, and the searches must still arrive
    // at the same result.
    withoutPadding.updateNameLineCounts();
    // A bad lowest scale must become 1, which this predicate rejects. Read as 0 it would be
    // accepted, and a scale would be found where nothing is expected.
    const auto validBelowHalf = [](double scale) { return scale <= 0.5; };
    const test_support::NonFiniteEntry entries[] = {
        {"fittingRuntimeScale", "available length",
         [&](double bad) {
             return fittingRuntimeScale(metrics, bad, 0.001) == fittingRuntimeScale(metrics, 0, 0.001);
         }},
        {"fittingRuntimeScale", "tolerance",
         [&](double bad) { return fittingRuntimeScale(metrics, 250, bad) == fittingRuntimeScale(metrics, 250, 0); }},
        {"fittingRuntimeScale", "iconPadding",
         [&](double bad) {
             PaletteMetrics mutated = metrics;
             mutated.iconPadding = bad;
             return fittingRuntimeScale(mutated, 250, 0.001) == fittingRuntimeScale(withoutPadding, 250, 0.001);
         }},
        {"largestFittingRuntimeScale", "minimum scale, available length",
         [&](double bad) { return largestFittingRuntimeScale(metrics, bad, bad, 0.001) == std::nullopt; }},
        {"nameLineBreakpoints", "minimum scale", [&](double bad) { return nameLineBreakpoints(metrics, bad).empty(); }},
        {"nameLineBreakpoints", "iconPadding",
         [&](double bad) {
             PaletteMetrics mutated = metrics;
             mutated.iconPadding = bad;
             return nameLineBreakpoints(mutated, minimum) == nameLineBreakpoints(withoutPadding, minimum);
         }},
        {"largestValidRuntimeScale", "lowest scale",
         [&](double bad) { return largestValidRuntimeScale({0.4}, bad, validBelowHalf) == std::nullopt; }},
    };
    test_support::expectEachRepairedOnce(entries);
}

} // namespace
} // namespace zelmar
