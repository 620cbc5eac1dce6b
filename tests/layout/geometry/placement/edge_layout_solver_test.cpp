/*
 * Checks how the palettes of one edge get their offsets and scales. attemptEdgeLayout makes a
 * single pass at given scales and reports order, wishes and conflicts; solveEdge goes on from
 * there to a final result. In a conflict it first moves palettes apart, then shrinks the
 * conflicting cluster by a common scale, and if even the smallest scale doesn't fit, lets them
 * overlap at full size. The tests take these stages in turn and also pin down the sorting, the
 * tolerance and the repair of unusable numbers.
 */
#include "layout/geometry/placement/edge_layout_solver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/layout/non_finite_numbers.h"
#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using test_support::fixedInput;
using test_support::metricsOfLength;
using test_support::solverInput;
using test_support::uuidNumber;

// The reference points into the list passed in, so the list has to outlive it.
const ResolvedPalette& find(const std::vector<ResolvedPalette>& result, std::uint8_t number) {
    const auto found = std::find_if(result.begin(), result.end(),
                                    [&](const ResolvedPalette& palette) { return palette.id == uuidNumber(number); });
    EXPECT_NE(found, result.end());
    return *found;
}

// Items refer to their palettes by index, since the attempt sorts them and leaves the inputs as
// they are. The empty second argument means that no scales are requested.
std::vector<Uuid> attemptOrder(const std::vector<SolverInput>& inputs) {
    const EdgeAttempt attempt = attemptEdgeLayout(inputs, {}, EdgeCornerExclusions::none(), 1000);
    std::vector<Uuid> order;
    for (const EdgeAttemptItem& item : attempt.items) {
        order.push_back(inputs[item.inputIndex].id);
    }
    return order;
}

TEST(EdgeLayoutSolver, ALonePaletteKeepsItsAnchoredOffset) {
    SolverInput input = solverInput(1, PaletteEdge::top, PaletteAnchor::cornerMin, metricsOfLength(300));
    input.maximumRuntimeScale = 0.5;
    // The edge has ample room, yet the scale stays at 0.5: the maximum holds regardless of free
    // space.
    const std::vector<ResolvedPalette> result = solveEdge(std::vector{input}, EdgeCornerExclusions::none(), 1000);
    ASSERT_EQ(result.size(), 1u);
    // Compares the whole struct, so the fields not named here must have their defaults: not
    // bumped, no overlap, no extra length.
    EXPECT_EQ(result[0], (ResolvedPalette{.id = uuidNumber(1),
                                          .edge = PaletteEdge::top,
                                          .anchor = PaletteAnchor::cornerMin,
                                          .resolvedOffset = 8,
                                          .runtimeScale = 0.5}));
    // A maximum below the minimum scale counts as the minimum.
    input.maximumRuntimeScale = 0.1;
    EXPECT_EQ(solveEdge(std::vector{input}, EdgeCornerExclusions::none(), 1000)[0].runtimeScale, 0.25);
    EXPECT_TRUE(solveEdge(std::vector<SolverInput>{}, EdgeCornerExclusions::none(), 1000).empty());
}

TEST(EdgeLayoutSolver, FixedOffsetsAreClampedIntoTheEdge) {
    struct Case {
        double fixed;
        double edgeLength;
        double expected;
    };
    // The palette is 300 long with a margin of 8. On 1000 points the last possible start is 1000 -
    // 300 - 8 = 692. On 200 points that limit would be -108, below the first start of 8, and then
    // the lower limit wins.
    const Case cases[] = {{5, 1000, 8}, {100, 1000, 100}, {900, 1000, 692}, {900, 200, 8}};
    for (const Case& test : cases) {
        const SolverInput input =
            fixedInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300), test.fixed);
        const EdgeAttempt attempt =
            attemptEdgeLayout(std::vector{input}, {}, EdgeCornerExclusions::none(), test.edgeLength);
        EXPECT_EQ(attempt.items[0].nominal, test.expected) << test.fixed << " on " << test.edgeLength;
    }
}

TEST(EdgeLayoutSolver, BumpedFromAnOccupiedCorner) {
    const auto bumped = [](double occupied) {
        EdgeCornerExclusions exclusions;
        // The plain maximum and the list of claims describe the same occupied corner and have to
        // agree.
        exclusions.max = occupied;
        exclusions.maxClaims = {{occupied, 0}};
        const SolverInput input = solverInput(1, PaletteEdge::left, PaletteAnchor::cornerMax, metricsOfLength(300));
        return solveEdge(std::vector{input}, exclusions, 1000)[0].isBumpedFromCorner;
    };
    // An occupied depth of half a thousandth moves the palette too little to count as bumped; two
    // thousandths are enough.
    EXPECT_FALSE(bumped(0.0005));
    EXPECT_TRUE(bumped(0.002));
}

TEST(EdgeLayoutSolver, OrdersByCentreThenAnchorThenIdentifier) {
    const PaletteMetrics metrics = metricsOfLength(300);
    // Centres 400.0001 and 400.0002 are one point of the grid: cornerMin sorts first.
    EXPECT_EQ(attemptOrder({fixedInput(1, PaletteEdge::top, PaletteAnchor::cornerMax, metrics, 250.0001),
                            fixedInput(2, PaletteEdge::top, PaletteAnchor::cornerMin, metrics, 250.0002)}),
              (std::vector{uuidNumber(2), uuidNumber(1)}));
    // center and free rank alike: the smaller identifier first.
    EXPECT_EQ(attemptOrder({fixedInput(4, PaletteEdge::top, PaletteAnchor::center, metrics, 250),
                            fixedInput(3, PaletteEdge::top, PaletteAnchor::free, metrics, 250)}),
              (std::vector{uuidNumber(3), uuidNumber(4)}));
}

// A tolerance compared pair by pair isn't transitive, and std::sort requires a strict weak
// ordering. Placing each centre on a grid first gives a comparison that is.
TEST(EdgeLayoutSolver, TheOrderIsStrictSoInputOrderDoesNotMatter) {
    // Pairwise within 0.001 these three would form a cycle (cornerMax before center before cornerMin
    // by centre, cornerMin before cornerMax by anchor); on the grid they sort by centre.
    const PaletteMetrics metrics = metricsOfLength(300);
    std::vector inputs{fixedInput(1, PaletteEdge::top, PaletteAnchor::cornerMax, metrics, 250),
                       fixedInput(2, PaletteEdge::top, PaletteAnchor::center, metrics, 250.0008),
                       fixedInput(3, PaletteEdge::top, PaletteAnchor::cornerMin, metrics, 250.0016)};
    const std::vector expected{uuidNumber(1), uuidNumber(2), uuidNumber(3)};
    // std::next_permutation runs through the remaining permutations in ascending order and then
    // stops, so it must start from the sorted one to cover all six.
    std::sort(inputs.begin(), inputs.end(), [](const SolverInput& a, const SolverInput& b) { return a.id < b.id; });
    do {
        EXPECT_EQ(attemptOrder(inputs), expected);
        // Here the palettes must also be moved apart: 3 * 300 points and four margins of 8 take
        // 932 of 1000, so they fit unshrunk, and moving them keeps the order.
        const std::vector<ResolvedPalette> solved = solveEdge(inputs, EdgeCornerExclusions::none(), 1000);
        std::vector<Uuid> order;
        for (const ResolvedPalette& palette : solved) {
            order.push_back(palette.id);
        }
        EXPECT_EQ(order, expected);
    } while (std::next_permutation(inputs.begin(), inputs.end(),
                                   [](const SolverInput& a, const SolverInput& b) { return a.id < b.id; }));
}

TEST(EdgeLayoutSolver, FreePalettesArePushedApartByTheLargerMargin) {
    struct Case {
        double firstMargin;
        double secondMargin;
        double expectedSecond;
    };
    // The first palette ends at 400 and the second wanted 150. It is pushed to 400 plus the larger
    // of the two margins, not their sum: 410 in both mixed cases.
    const Case cases[] = {{4, 10, 410}, {10, 4, 410}, {0, 0, 400}};
    for (const Case& test : cases) {
        const std::vector inputs{
            solverInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300, test.firstMargin), 100),
            solverInput(2, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300, test.secondMargin), 150)};
        const std::vector<ResolvedPalette> result = solveEdge(inputs, EdgeCornerExclusions::none(), 2000);
        EXPECT_EQ(find(result, 1).resolvedOffset, 100);
        EXPECT_EQ(find(result, 2).resolvedOffset, test.expectedSecond);
        EXPECT_EQ(find(result, 2).runtimeScale, 1);
    }
}

TEST(EdgeLayoutSolver, PinnedPalettesStayAndConflict) {
    const std::vector inputs{fixedInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300), 100),
                             fixedInput(2, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300), 200)};
    // The first covers 100 to 400 and the second starts at 200. A single attempt leaves fixed
    // palettes where they are and just reports the conflict, marking both sides; resolving it is
    // left to solveEdge.
    const EdgeAttempt attempt = attemptEdgeLayout(inputs, {}, EdgeCornerExclusions::none(), 2000);
    EXPECT_FALSE(attempt.isValid);
    EXPECT_EQ(attempt.items[0].offset, 100);
    EXPECT_EQ(attempt.items[1].offset, 200);
    EXPECT_TRUE(attempt.items[0].violated && attempt.items[1].violated);
    EXPECT_EQ(attempt.conflictIndices, (std::vector<std::size_t>{0, 1}));
}

// A palette at the start's corner, one held at 300 that runs into it, and one at the far corner
// that never grows beyond 0.8.
std::vector<SolverInput> cornerHeldAndFar() {
    // At its limit of 0.8 this palette is 240 long, which fixes where it starts on a given edge.
    SolverInput far = solverInput(3, PaletteEdge::bottom, PaletteAnchor::cornerMax, metricsOfLength(300));
    far.maximumRuntimeScale = 0.8;
    return {solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, metricsOfLength(500)),
            fixedInput(2, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(500), 300), far};
}

TEST(EdgeLayoutSolver, PalettesHeldWhereTheyRunIntoEachOtherMoveApartWhileTheEdgeHasRoom) {
    const std::vector<SolverInput> inputs = cornerHeldAndFar();
    const std::vector<ResolvedPalette> result = solveEdge(inputs, EdgeCornerExclusions::none(), 2000);
    // The corner palette keeps its place; the held one moves to one margin after it; none shrinks.
    EXPECT_EQ(find(result, 1).resolvedOffset, 8);
    // The corner palette covers 8 to 508, so the next one starts at 508 + 8 = 516 and ends at
    // 1016, well before the far palette at 2000 - 8 - 240 = 1752.
    EXPECT_EQ(find(result, 2).resolvedOffset, 516);
    EXPECT_EQ(find(result, 1).runtimeScale, 1);
    EXPECT_EQ(find(result, 2).runtimeScale, 1);
    EXPECT_EQ(find(result, 3).runtimeScale, 0.8);
    for (const ResolvedPalette& palette : result) {
        EXPECT_FALSE(palette.overlapAllowed);
    }
    // Two held at nearly one place: they keep their order and the first its offset.
    const std::vector together{fixedInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(500), 100),
                               fixedInput(2, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(500), 101)};
    const std::vector<ResolvedPalette> apart = solveEdge(together, EdgeCornerExclusions::none(), 2000);
    EXPECT_EQ(find(apart, 1).resolvedOffset, 100);
    // The first covers 100 to 600, and a margin of 8 follows.
    EXPECT_EQ(find(apart, 2).resolvedOffset, 608);
}

TEST(EdgeLayoutSolver, OnlyTheConflictingClusterShrinksByOneScale) {
    const std::vector<SolverInput> inputs = cornerHeldAndFar();
    // An edge of 1100 holds the first two moved apart only when shrunk, and the third apart from them.
    const std::vector<ResolvedPalette> result = solveEdge(inputs, EdgeCornerExclusions::none(), 1100);
    const ResolvedPalette& first = find(result, 1);
    const ResolvedPalette& second = find(result, 2);
    EXPECT_EQ(first.runtimeScale, second.runtimeScale);
    // 8 + 500 s + 8 + 500 s + 8 must stay below the far palette's start, 1100 - 8 - 240 = 852.
    EXPECT_GT(first.runtimeScale, 0.82);
    EXPECT_LE(first.runtimeScale, 0.828);
    // The far palette isn't part of the cluster, so it keeps its own limit instead of taking the
    // common scale.
    EXPECT_EQ(find(result, 3).runtimeScale, 0.8);
    for (const ResolvedPalette& palette : result) {
        EXPECT_FALSE(palette.overlapAllowed);
    }
}

TEST(EdgeLayoutSolver, AConflictNeitherMovingNorShrinkingResolvesOverlapsWhereItWanted) {
    // At their smallest the first two are 1000 points long each.
    const std::vector inputs{fixedInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(4000), 100),
                             fixedInput(2, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(4000), 101),
                             solverInput(3, PaletteEdge::bottom, PaletteAnchor::cornerMax, metricsOfLength(300))};
    const std::vector<ResolvedPalette> result = solveEdge(inputs, EdgeCornerExclusions::none(), 2000);
    // The third palette is covered by the two long ones once they are back at full size, so it is
    // marked as well. int(number) is there because a std::uint8_t would be printed as a character.
    for (const std::uint8_t number : {1, 2, 3}) {
        EXPECT_TRUE(find(result, number).overlapAllowed) << int(number);
        EXPECT_EQ(find(result, number).runtimeScale, 1);
    }
    // A palette of 4000 points can't fit on 2000, so the lower limit wins over the wished 100 and
    // 101, and both start at the margin.
    EXPECT_EQ(find(result, 1).resolvedOffset, 8);
    EXPECT_EQ(find(result, 2).resolvedOffset, 8);
    EXPECT_EQ(find(result, 3).resolvedOffset, 1692);
}

TEST(EdgeLayoutSolver, APaletteReachingPastItsNeighbourIntoTheNextConflictsWithBoth) {
    // By offset: a long one at 100, a short one inside it, and one it reaches into beyond that.
    const std::vector inputs{fixedInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(800), 100),
                             fixedInput(2, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(128), 200),
                             fixedInput(3, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300), 700)};
    const EdgeAttempt attempt = attemptEdgeLayout(inputs, {}, EdgeCornerExclusions::none(), 2000);
    // The three cover 100 to 900, 200 to 328 and 700 to 1000. The second and third are far apart,
    // so comparing just neighbours would miss that the first runs into the third.
    EXPECT_EQ(attempt.conflictIndices, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(std::all_of(attempt.items.begin(), attempt.items.end(),
                            [](const EdgeAttemptItem& item) { return item.violated; }));
}

TEST(EdgeLayoutSolver, ScalesStayWithinTheIconLimits) {
    // 64-point icons stop at 0.25 (16 points): two 2000-point palettes need 8 + 500 + 8 + 500 + 8 there.
    const std::vector crowded{solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, metricsOfLength(2000)),
                              solverInput(2, PaletteEdge::bottom, PaletteAnchor::cornerMax, metricsOfLength(2000))};
    // Four margins and lengths add up to 24 + 4000 s, so 1030 points allow a scale of at most 1006
    // / 4000 = 0.2515, just above the minimum.
    for (const ResolvedPalette& palette : solveEdge(crowded, EdgeCornerExclusions::none(), 1030)) {
        EXPECT_GE(palette.runtimeScale, 0.25);
        EXPECT_LT(palette.runtimeScale, 0.26);
        EXPECT_FALSE(palette.overlapAllowed);
    }
    // At the minimum scale 1024 points are needed and just 1000 are there. The palettes then
    // return to full size rather than staying both shrunk and overlapping.
    for (const ResolvedPalette& palette : solveEdge(crowded, EdgeCornerExclusions::none(), 1000)) {
        EXPECT_EQ(palette.runtimeScale, 1);
        EXPECT_TRUE(palette.overlapAllowed);
    }
    // Icons of 12 points are treated as 16 and never shrink.
    PaletteMetrics tiny = metricsOfLength(2000);
    // The minimum scale becomes 16 / 16 = 1. On 1200 points the 64-point icons above would have
    // fitted, as 1024 suffice for them, so it is the icon size that prevents shrinking here.
    tiny.iconSize = 12;
    const std::vector small{solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, tiny),
                            solverInput(2, PaletteEdge::bottom, PaletteAnchor::cornerMax, tiny)};
    for (const ResolvedPalette& palette : solveEdge(small, EdgeCornerExclusions::none(), 1200)) {
        EXPECT_EQ(palette.runtimeScale, 1);
        EXPECT_TRUE(palette.overlapAllowed);
    }
}

TEST(EdgeLayoutSolver, PalettesTouchingWithinTheToleranceAreOneCluster) {
    // The second and third palettes always overlap, as 290 is less than their length of 300. The
    // first covers 8 to 308 and with its margin reaches 316, so it joins the conflict just when
    // the second stands within the tolerance of that point.
    const auto conflictOfFirst = [](double secondOffset) {
        const std::vector inputs{
            fixedInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300), 8),
            fixedInput(2, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300), secondOffset),
            fixedInput(3, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300), secondOffset + 290)};
        const EdgeAttempt attempt = attemptEdgeLayout(inputs, {}, EdgeCornerExclusions::none(), 2000);
        // Index 0 is the first palette, which also comes first by offset.
        return std::find(attempt.conflictIndices.begin(), attempt.conflictIndices.end(), 0u) !=
               attempt.conflictIndices.end();
    };
    EXPECT_TRUE(conflictOfFirst(316.0005));
    EXPECT_FALSE(conflictOfFirst(316.002));
}

TEST(EdgeLayoutSolver, UnusableInputsAreRepaired) {
    SolverInput input = solverInput(1, PaletteEdge::bottom, PaletteAnchor::free, metricsOfLength(300),
                                    std::numeric_limits<double>::quiet_NaN());
    input.maximumRuntimeScale = std::numeric_limits<double>::infinity();
    // Negative zero compares equal to zero, so a test for values below zero lets it through, and
    // dividing by it gives an infinity. It therefore has to be caught along with zero.
    input.metrics.iconSize = -0.0;
    const std::vector<ResolvedPalette> result =
        solveEdge(std::vector{input}, EdgeCornerExclusions::none(), std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(result.size(), 1u);
    // Neither the wished offset nor the edge length is usable, and the palette falls back to its
    // margin of 8.
    EXPECT_EQ(result[0].resolvedOffset, 8);
    EXPECT_GT(result[0].runtimeScale, 0);
    EXPECT_LE(result[0].runtimeScale, 1);
}

TEST(EdgeLayoutSolver, NonFiniteScalesCountAsOne) {
    // 1200 points on an edge of 1000 at scale 1, 300 at its minimum scale 0.25.
    const PaletteMetrics metrics = metricsOfLength(1200);
    const std::vector inputs{solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, metrics)};
    // One requested scale for the one input. The length is read from a single attempt, which
    // reports 1200 points at scale 1 even though the edge has just 1000.
    const auto lengthAt = [&](double requested) {
        return attemptEdgeLayout(inputs, std::vector{requested}, EdgeCornerExclusions::none(), 1000).items[0].length;
    };
    // The replacement here is 1 and not 0. With 0 as the maximum or the requested scale the result
    // would drop to the minimum of 0.25, and the length to 300, so each entry tells the two apart.
    const test_support::NonFiniteEntry entries[] = {
        {"effectiveRuntimeScale", "maximum runtime scale",
         [&](double bad) { return effectiveRuntimeScale(metrics, bad, 0.5) == 0.5; }},
        {"effectiveRuntimeScale", "requested scale",
         [&](double bad) { return effectiveRuntimeScale(metrics, 1, bad) == 1; }},
        {"attemptEdgeLayout", "requested scale", [&](double bad) { return lengthAt(bad) == lengthAt(1); }},
    };
    test_support::expectEachRepairedOnce(entries);
}

} // namespace
} // namespace zelmar
