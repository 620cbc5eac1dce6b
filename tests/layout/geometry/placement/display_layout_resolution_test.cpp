/*
 * Checks how palettes on the four edges of a display are laid out together, and that the cache in
 * front of this layout gives the same answers. The top and bottom edges are settled first by
 * resolvePaletteLayout, and the places their palettes take decide which corners the left and right
 * edges must leave free. resolveSideEdgeLayouts is tested as that second half on its own, fed with
 * the results so far. The cache tests compare remembered answers with a fresh solve and count the
 * solved edges, so both a stale answer and needless work show up.
 */
#include "layout/geometry/placement/display_layout_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "layout/geometry/placement/display_layout_resolution_cache.h"
#include "support/palette/palette_metrics_fixtures.h"

namespace zelmar {
namespace {

using test_support::displayOfSize;
using test_support::metricsOfLength;
using test_support::Run;
using test_support::solverInput;
using test_support::uuidNumber;

// Keeps the order of the result, so comparing with it checks the sequence as well as which
// palettes came back.
std::vector<Uuid> ids(const std::vector<ResolvedPalette>& result) {
    std::vector<Uuid> order;
    for (const ResolvedPalette& palette : result) {
        order.push_back(palette.id);
    }
    return order;
}

// Returns a reference into the given list. When the list is a temporary, the reference ends with
// the full expression, so the callers that pass one read a field out of it at once.
const ResolvedPalette& find(const std::vector<ResolvedPalette>& result, std::uint8_t number) {
    const auto found = std::find_if(result.begin(), result.end(),
                                    [&](const ResolvedPalette& palette) { return palette.id == uuidNumber(number); });
    EXPECT_NE(found, result.end());
    return *found;
}

// Takes a copy and hands it back changed, so it can wrap a solverInput call inside an initializer
// list.
SolverInput ignoring(SolverInput input) {
    input.ignorePaletteConflict = true;
    return input;
}

TEST(DisplayLayoutResolution, ResultsComeEdgeByEdge) {
    const PaletteMetrics horizontal = metricsOfLength(300);
    const PaletteMetrics vertical = metricsOfLength(300, 8, Run::vertical);
    // The input order differs from the expected one: 6 stands before 7 on the bottom edge, and the
    // right palette 1 before the left palette 5. Merely keeping the input order would fail.
    const std::vector inputs{
        solverInput(1, PaletteEdge::right, PaletteAnchor::center, vertical),
        ignoring(solverInput(2, PaletteEdge::left, PaletteAnchor::center, vertical)),
        solverInput(3, PaletteEdge::top, PaletteAnchor::cornerMax, horizontal),
        ignoring(solverInput(4, PaletteEdge::bottom, PaletteAnchor::center, horizontal)),
        solverInput(5, PaletteEdge::left, PaletteAnchor::center, vertical),
        solverInput(6, PaletteEdge::bottom, PaletteAnchor::cornerMax, horizontal),
        solverInput(7, PaletteEdge::bottom, PaletteAnchor::cornerMin, horizontal),
        ignoring(solverInput(8, PaletteEdge::top, PaletteAnchor::center, horizontal)),
    };
    const std::vector<ResolvedPalette> result = resolvePaletteLayout(inputs, displayOfSize(1440, 900));
    // Bottom (in solving order), top, conflict-ignoring horizontals, left, right, conflict-ignoring sides.
    EXPECT_EQ(ids(result), (std::vector{uuidNumber(7), uuidNumber(6), uuidNumber(3), uuidNumber(4), uuidNumber(8),
                                        uuidNumber(5), uuidNumber(1), uuidNumber(2)}));
    // Edges without palettes add nothing: a single top palette gives a single result.
    EXPECT_EQ(resolvePaletteLayout(std::vector{inputs[2]}, displayOfSize(1440, 900)).size(), 1u);
}

TEST(DisplayLayoutResolution, HorizontalPalettesClaimTheCornersOfTheSideEdges) {
    // Offsets on a side edge run upwards from the bottom, so the left edge's cornerMin is the
    // corner where palette 1 stands at the start of the bottom edge. Both palettes want it.
    const std::vector inputs{
        solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, metricsOfLength(300)),
        solverInput(2, PaletteEdge::left, PaletteAnchor::cornerMin, metricsOfLength(300, 8, Run::vertical))};
    const std::vector<ResolvedPalette> result = resolvePaletteLayout(inputs, displayOfSize(1440, 900));
    // Thickness 64 and an 8-point band, plus the larger margin.
    EXPECT_EQ(find(result, 2).resolvedOffset, 64 + 8 + 8);
    // The mark goes to the side palette that had to give way; the horizontal one keeps its corner
    // and stays unmarked.
    EXPECT_TRUE(find(result, 2).isBumpedFromCorner);
    EXPECT_FALSE(find(result, 1).isBumpedFromCorner);

    // A conflict-ignoring side palette is placed as if alone: not bumped, free to overlap.
    std::vector alone = inputs;
    // Palette 3 wants the same corner of the same edge as palette 2. At its margin of 8 it covers
    // 8 to 308, which runs into palette 2 at 80 to 380, and this overlap is accepted.
    alone.push_back(
        ignoring(solverInput(3, PaletteEdge::left, PaletteAnchor::cornerMin, metricsOfLength(300, 8, Run::vertical))));
    const std::vector<ResolvedPalette> withAlone = resolvePaletteLayout(alone, displayOfSize(1440, 900));
    EXPECT_EQ(find(withAlone, 3).resolvedOffset, 8);
    EXPECT_FALSE(find(withAlone, 3).isBumpedFromCorner);
    // And a conflict-ignoring bottom palette claims nothing.
    std::vector ignoredClaim = inputs;
    ignoredClaim[0].ignorePaletteConflict = true;
    // With the claim gone, the left palette returns from 80 to its own margin of 8.
    EXPECT_EQ(find(resolvePaletteLayout(ignoredClaim, displayOfSize(1440, 900)), 2).resolvedOffset, 8);
}

TEST(DisplayLayoutResolution, StretchingBottomPalettesClaimTheCornersTheyReach) {
    PaletteMetricsInputs stretching;
    stretching.iconSize = 64;
    stretching.iconPadding = 0;
    stretching.endPaddingPercent = 0;
    // One item and one flexible spacer: the spacer takes up free length of the edge, so how far
    // this palette reaches depends on the display and not just on its items.
    stretching.layoutItemKinds = {PaletteLayoutItemKind::item(),
                                  PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible)};
    const std::vector inputs{
        solverInput(1, PaletteEdge::bottom, PaletteAnchor::center, PaletteMetrics(stretching)),
        solverInput(2, PaletteEdge::left, PaletteAnchor::cornerMin, metricsOfLength(300, 8, Run::vertical)),
        solverInput(3, PaletteEdge::right, PaletteAnchor::cornerMin, metricsOfLength(300, 8, Run::vertical))};
    const std::vector<ResolvedPalette> result = resolvePaletteLayout(inputs, displayOfSize(1440, 900));
    // Stretched, it starts within its margin of the left end and ends within it of the right end:
    // it claims both corners, though its unstretched length reaches neither.
    EXPECT_EQ(find(result, 1).resolvedOffset, 8);
    // The offset of 8 alone would also fit a palette that was merely moved to the corner; the
    // extra length shows that it was stretched.
    EXPECT_GT(find(result, 1).flexibleSpacerExtraLength, 0);
    // The lower corners of the left and right edges lie at the two ends of the bottom edge, so one
    // stretched palette pushes both side palettes up to 80.
    EXPECT_EQ(find(result, 2).resolvedOffset, 64 + 8 + 8);
    EXPECT_EQ(find(result, 3).resolvedOffset, 64 + 8 + 8);
}

TEST(DisplayLayoutResolution, HorizontalPalettesClaimTheCornersWhereTheyReachTheSidePalettes) {
    const PaletteMetrics side = metricsOfLength(300, 8, Run::vertical);
    const PaletteMetrics horizontal = metricsOfLength(300);
    // Varies just the bottom palette and reports where the left one lands: 80 with its corner
    // claimed, 8 with the corner free.
    const auto leftOffset = [&](PaletteAnchor anchor, double offset) {
        const std::vector inputs{solverInput(1, PaletteEdge::bottom, anchor, horizontal, offset),
                                 solverInput(2, PaletteEdge::left, PaletteAnchor::cornerMin, side)};
        return find(resolvePaletteLayout(inputs, displayOfSize(1440, 900)), 2).resolvedOffset;
    };
    // The left palette's body reaches 8 + 64 points across the bottom edge, and the two keep 8
    // points apart: a free bottom palette starting before 80 points stands in its corner.
    EXPECT_EQ(leftOffset(PaletteAnchor::free, 8), 80);
    // The limit is strict: 79.9 still claims the corner, while 80 leaves exactly the 8 points of
    // gap after 72 and does not.
    EXPECT_EQ(leftOffset(PaletteAnchor::free, 79.9), 80);
    EXPECT_EQ(leftOffset(PaletteAnchor::free, 80), 8);
    // Centred, 300 points on 1440 start at (1440 - 300) / 2 = 570, far beyond the limit.
    EXPECT_EQ(leftOffset(PaletteAnchor::center, 0), 8);
    // The right end alike, for a palette ending within 80 points of it.
    const auto rightOffset = [&](double offset) {
        const std::vector inputs{solverInput(1, PaletteEdge::top, PaletteAnchor::free, horizontal, offset),
                                 solverInput(2, PaletteEdge::right, PaletteAnchor::cornerMax, side)};
        const DisplaySnapshot screen = displayOfSize(1440, 900);
        // Gives the distance from the side palette's start to the upper end of its edge, so the
        // expected values don't depend on how long that edge is.
        return edgeLength(screen, PaletteEdge::right) - find(resolvePaletteLayout(inputs, screen), 2).resolvedOffset;
    };
    // An offset of 1060 makes the palette end at 1360, exactly 80 short of the right end. It
    // claims nothing, just like one at 500.
    EXPECT_EQ(rightOffset(1440 - 80 - 300), rightOffset(500));
    // One point further it ends 79 short and claims the corner. The side palette then has 80
    // points free above its own 300.
    EXPECT_EQ(rightOffset(1440 - 79 - 300), 300 + 64 + 8 + 8);
}

TEST(DisplayLayoutResolution, SideEdgesFollowTheResultsSoFar) {
    const std::vector inputs{
        solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, metricsOfLength(300)),
        solverInput(2, PaletteEdge::left, PaletteAnchor::cornerMin, metricsOfLength(300, 8, Run::vertical))};
    // This palette has no entry in the inputs. It is known just as an earlier result and must
    // still come through, ahead of the newly solved ones.
    const ResolvedPalette earlierSide{
        .id = uuidNumber(9), .edge = PaletteEdge::right, .anchor = PaletteAnchor::free, .resolvedOffset = 40};
    const ResolvedPalette bottom{
        .id = uuidNumber(1), .edge = PaletteEdge::bottom, .anchor = PaletteAnchor::cornerMin, .resolvedOffset = 8};
    const std::vector<ResolvedPalette> result =
        resolveSideEdgeLayouts(inputs, displayOfSize(1440, 900), {earlierSide, bottom});
    EXPECT_EQ(ids(result), (std::vector{uuidNumber(9), uuidNumber(1), uuidNumber(2)}));
    EXPECT_EQ(result[2].resolvedOffset, 80);
    // Without a result so far the bottom palette claims nothing.
    EXPECT_EQ(resolveSideEdgeLayouts(inputs, displayOfSize(1440, 900), {}).back().resolvedOffset, 8);
}

TEST(DisplayLayoutResolution, BadDisplaysAndPaletteSizesStillResolve) {
    PaletteMetricsInputs many;
    many.itemCount = 2000;
    PaletteMetricsInputs none;
    const std::vector inputs{solverInput(1, PaletteEdge::bottom, PaletteAnchor::center, PaletteMetrics(many)),
                             solverInput(2, PaletteEdge::left, PaletteAnchor::center, PaletteMetrics(none)),
                             solverInput(3, PaletteEdge::top, PaletteAnchor::cornerMax, metricsOfLength(300))};
    DisplaySnapshot zero = displayOfSize(0, 0);
    zero.visibleFrame = Rect(0, 0, 0, 0);
    DisplaySnapshot negative = displayOfSize(-1440, -900);
    DisplaySnapshot oversized = displayOfSize(1440, 900);
    oversized.visibleFrame = Rect(-500, -500, 3000, 3000);
    DisplaySnapshot nonFinite = displayOfSize(1440, 900);
    // Just the height is unusable here; the width keeps its value, so repaired and ordinary
    // numbers meet in one layout.
    nonFinite.frame.size.height = std::numeric_limits<double>::quiet_NaN();
    for (const DisplaySnapshot& display : {zero, negative, oversized, nonFinite, displayOfSize(1440, 900)}) {
        const std::vector<ResolvedPalette> result = resolvePaletteLayout(inputs, display);
        // A palette may not be dropped, even on a display of zero size. The description in the
        // message tells which of the five displays failed.
        ASSERT_EQ(result.size(), 3u) << display.frame.description();
        for (const ResolvedPalette& palette : result) {
            EXPECT_TRUE(std::isfinite(palette.resolvedOffset)) << display.frame.description();
            // A scale of 0 would leave nothing of the palette, and one above 1 would enlarge it
            // beyond its configured size.
            EXPECT_GT(palette.runtimeScale, 0);
            EXPECT_LE(palette.runtimeScale, 1);
        }
    }
}

TEST(DisplayLayoutResolutionCache, RepeatsAnswerFromTheCacheUntilSomethingChanges) {
    const std::vector inputs{
        solverInput(2, PaletteEdge::left, PaletteAnchor::cornerMin, metricsOfLength(300, 8, Run::vertical))};
    const ResolvedPalette bottom{
        .id = uuidNumber(1), .edge = PaletteEdge::bottom, .anchor = PaletteAnchor::cornerMin, .resolvedOffset = 8};
    DisplayLayoutResolutionCache cache;
    const DisplaySnapshot display = displayOfSize(1440, 900);
    // The bottom result is handed in and passed through, hence two entries for a single input.
    const std::vector<ResolvedPalette> first = cache.resolve(inputs, display, {bottom});
    ASSERT_EQ(first.size(), 2u);
    // Equal inputs on an equal display: the remembered list, whatever the results so far.
    EXPECT_EQ(cache.resolve(inputs, display, {}), first);

    DisplaySnapshot docked = display;
    docked.visibleFrame = Rect(0, 70, 1440, 805);
    // The count falls to one because the changed visible frame forces a new solve, and that solve
    // sees the empty list of earlier results.
    EXPECT_EQ(cache.resolve(inputs, docked, {}).size(), 1u);

    DisplaySnapshot notANumber = display;
    // NaN compares unequal to itself, so a display holding one never equals the remembered
    // display. The second call below repeats the inputs and the display, yet gives one entry for
    // its empty list: it was solved again.
    notANumber.scale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(cache.resolve(inputs, notANumber, {bottom}).size(), 2u);
    EXPECT_EQ(cache.resolve(inputs, notANumber, {}).size(), 1u);

    std::vector changed = inputs;
    changed[0].metrics.margin = 9;
    EXPECT_EQ(cache.resolve(changed, notANumber, {bottom}).size(), 2u);
}

// What a fresh solve of every edge gives, the cache gives, solving again only the edges whose
// palettes, corners or length changed.
TEST(DisplayLayoutResolutionCache, AChangeOnOneEdgeSolvesOnlyThatEdgeAgain) {
    const PaletteMetrics vertical = metricsOfLength(200, 8, Run::vertical);
    std::vector inputs{
        solverInput(1, PaletteEdge::bottom, PaletteAnchor::center, metricsOfLength(300)),
        solverInput(2, PaletteEdge::top, PaletteAnchor::center, metricsOfLength(300)),
        solverInput(3, PaletteEdge::left, PaletteAnchor::center, vertical),
        solverInput(4, PaletteEdge::left, PaletteAnchor::cornerMin, vertical),
        solverInput(5, PaletteEdge::right, PaletteAnchor::center, vertical),
    };
    const DisplaySnapshot display = displayOfSize(1440, 900);
    DisplayLayoutResolutionCache cache;
    EXPECT_EQ(cache.resolveLayout(inputs, display), resolvePaletteLayout(inputs, display));
    // Looks the entry up afresh on each call. The entry comes from the first resolveLayout for
    // this display, so calling this earlier would dereference a missing one.
    const auto solves = [&] { return cache.entry(display.directDisplayID)->edges.solveCount(); };
    // Five palettes, but four edges: the two on the left are solved together and count once.
    ASSERT_EQ(solves(), 4u);

    struct Case {
        const char* change;
        std::function<void(std::vector<SolverInput>&)> apply;
        std::size_t solvedEdges;
    };
    // At 340 points the centred palette covers 550 to 890, clear of both corners, so one edge is
    // solved. Moved to cornerMin it covers 8 to 348 and claims the left edge's lower corner:
    // bottom and left are solved, and the right edge is not.
    const std::vector<Case> cases{
        {"a left palette grows", [](auto& all) { all[2].metrics = metricsOfLength(260, 8, Run::vertical); }, 1},
        {"the bottom palette grows clear of the corners", [](auto& all) { all[0].metrics = metricsOfLength(340); }, 1},
        {"the bottom palette moves into a corner of the side edges",
         [](auto& all) { all[0].placement.anchor = PaletteAnchor::cornerMin; }, 2},
        {"the right palette goes, leaving its edge nothing to solve", [](auto& all) { all.pop_back(); }, 0},
    };
    for (const Case& each : cases) {
        // Changes add up: the bottom palette is already 340 long when it moves into the corner.
        // Reordering the cases can therefore change the expected counts.
        each.apply(inputs);
        // The counter keeps growing over the life of the entry, so just the difference belongs to
        // this case.
        const std::size_t before = solves();
        EXPECT_EQ(cache.resolveLayout(inputs, display), resolvePaletteLayout(inputs, display)) << each.change;
        EXPECT_EQ(solves() - before, each.solvedEdges) << each.change;
    }
    // A wider display: the top and bottom edges are longer, the side edges keep their length and corners.
    const std::size_t before = solves();
    const DisplaySnapshot wider = displayOfSize(1920, 900);
    EXPECT_EQ(cache.resolveLayout(inputs, wider), resolvePaletteLayout(inputs, wider));
    // The right edge is empty by now, and the bottom palette still starts at 8, so the left edge
    // sees the same claim as before. That leaves top and bottom.
    EXPECT_EQ(solves() - before, 2u);
}

TEST(DisplayLayoutResolutionCache, DisplaysKeepTheirOwnEntries) {
    const std::vector inputs{solverInput(1, PaletteEdge::bottom, PaletteAnchor::cornerMin, metricsOfLength(300))};
    DisplayLayoutResolutionCache cache;
    // The last argument is the display number, which is also the key for looking up the entry.
    const DisplaySnapshot first = displayOfSize(1440, 900, 1);
    const DisplaySnapshot second = displayOfSize(1920, 1080, 2);
    const std::vector<ResolvedPalette> onFirst = cache.resolveLayout(inputs, first);
    cache.resolveLayout(inputs, second);
    // Stops the test when there is no entry, because the next two checks read through the pointer.
    ASSERT_NE(cache.entry(1), nullptr);
    EXPECT_EQ(cache.entry(1)->resolution, onFirst);
    EXPECT_EQ(cache.entry(1)->screen, first);
    // Reconnected under a new number: a new entry, the old one stays.
    const DisplaySnapshot reconnected = displayOfSize(1440, 900, 3);
    // The size is that of the first display, so the layout is equal although it is filed under a
    // number not used before.
    EXPECT_EQ(cache.resolveLayout(inputs, reconnected), onFirst);
    EXPECT_NE(cache.entry(1), nullptr);
    EXPECT_NE(cache.entry(3), nullptr);
}

} // namespace
} // namespace zelmar
