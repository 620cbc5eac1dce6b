/*
 * Checks how a gap opens among a palette's cells, where items land around it, and how spare length
 * is shared between flexible spacers. insertGapCells turns kinds, scales and an optional gap into
 * a GappedLayout, which computeGappedItemFrames combines with the metrics into frames indexed by
 * item. Expected positions come from the palette's own cell lengths and ungapped frames, so the
 * tests fix no absolute coordinates.
 */
#include "layout/geometry/presentation/gapped_layout.h"

#include "support/layout/non_finite_numbers.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

using Kind = PaletteLayoutItemKind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The default spacing of 4 is also the number added to a cell in the gap length further down, so
// the two have to change together.
PaletteMetrics metrics(std::int64_t count, double spacing = 4) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = count;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.iconSpacing = spacing;
    return PaletteMetrics(inputs);
}

std::vector<Kind> items(std::size_t count) {
    return std::vector<Kind>(count, Kind::item());
}

// The gap's index counts visible items only, while hiddenIndex and itemCellIndices count every
// item. gapRange is half open: {2, 4} holds cells 2 and 3.
struct GapCase {
    const char* name;
    std::size_t itemCount;
    std::optional<GapState> gap;
    std::optional<std::int64_t> hiddenIndex;
    std::vector<std::int64_t> itemCellIndices;
    CellRange gapRange;
};

TEST(InsertGapCells, PlacesTheGapAmongTheVisibleItems) {
    // With item 1 of 3 hidden, gap index 1 means after one visible item: item 0 takes cell 0, the
    // hidden item cell 1, the gap cell 2 and item 2 cell 3. Gap index 0 instead takes cell 0 and
    // pushes the items to 1, 2 and 3.
    const std::vector<GapCase> cases = {
        {"gap at 2 of 5", 5, GapState{2, 1, Kind::item()}, std::nullopt, {0, 1, 3, 4, 5}, {2, 3}},
        {"no gap: an empty range after the items", 3, std::nullopt, std::nullopt, {0, 1, 2}, {3, 3}},
        {"after a hidden item before it", 3, GapState{1, 1, Kind::item()}, 1, {0, 1, 3}, {2, 3}},
        {"before a hidden item after it", 3, GapState{0, 1, Kind::item()}, 1, {1, 2, 3}, {0, 1}},
        {"an index past the end is clamped", 2, GapState{9, 2, Kind::item()}, std::nullopt, {0, 1}, {2, 4}},
        {"a negative index is clamped", 2, GapState{-3, 1, Kind::item()}, std::nullopt, {1, 2}, {0, 1}},
        {"a negative cell count inserts nothing", 2, GapState{1, -2, Kind::item()}, std::nullopt, {0, 1}, {1, 1}},
        {"a hidden index outside the items is ignored", 2, GapState{2, 1, Kind::item()}, 7, {0, 1}, {2, 3}},
        {"no kinds, no gap cell", 0, GapState{0, 1, Kind::item()}, std::nullopt, {}, {0, 0}},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Kind> kinds = items(c.itemCount);
        const GappedLayout layout =
            insertGapCells(kinds, std::vector<double>(c.itemCount, 1.0), c.gap, c.hiddenIndex, 0.5);
        EXPECT_EQ(layout.itemCellIndices, c.itemCellIndices);
        EXPECT_EQ(layout.gapRange, c.gapRange);
        // Both lists run over the same cells, gap included; an entry added to one alone would
        // shift the scales against the kinds.
        EXPECT_EQ(layout.layoutItemKinds.size(), layout.cellScales.size());
        // An empty range skips this loop. Otherwise the gap's cells carry the gap scale of 0.5,
        // not the items' 1.0.
        for (std::int64_t cell = c.gapRange.lowerBound; cell < c.gapRange.upperBound; ++cell) {
            EXPECT_EQ(layout.cellScales[static_cast<std::size_t>(cell)], 0.5);
        }
    }
}

// A missing scale means full size: three scales for five kinds gain two entries of 1.0, and a
// surplus scale is dropped from the end.
TEST(InsertGapCells, PadsOrCutsTheScalesToTheKinds) {
    const GappedLayout padded = insertGapCells(items(5), std::vector{0.2, 0.3, 0.4}, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(padded.cellScales, (std::vector{0.2, 0.3, 0.4, 1.0, 1.0}));
    const GappedLayout cut = insertGapCells(items(2), std::vector{0.2, 0.3, 0.4}, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(cut.cellScales, (std::vector{0.2, 0.3}));
}

TEST(ComputeGappedItemFrames, SlidesItemsAcrossTheGapByTheirOffsets) {
    const PaletteMetrics palette = metrics(3);
    const GappedLayout layout =
        insertGapCells(items(3), std::vector(3, 1.0), GapState{1, 1, Kind::item()}, std::nullopt, 1);
    const double gapLength = palette.cellLength(Kind::item()) + 4;
    const std::vector<Rect> gapped = computeGappedItemFrames(palette, std::nullopt, layout);
    const std::vector<Rect> plain = palette.cellFrames(items(3));
    EXPECT_DOUBLE_EQ(gapped[0].minX(), plain[0].minX());
    EXPECT_DOUBLE_EQ(gapped[1].minX(), plain[1].minX() + gapLength);

    // Item 1 lies after the gap, so offset 1 is its resting place and 0 puts it where it would be
    // without a gap. The shift is (offset - 1) times the gap length once the offset is clamped:
    // 0.5 gives minus half a gap, and 3 becomes 1 and gives 0.
    struct OffsetCase {
        const char* name;
        double offset;
        double shift;
    } const cases[] = {
        {"at its side it stays", 1, 0},          {"at 0 it moves back by the whole gap", 0, -gapLength},
        {"half way", 0.5, -gapLength / 2},       {"NaN: no movement", kNaN, 0},
        {"infinite: no movement", kInfinity, 0}, {"beyond 1 is 1", 3, 0},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rect> frames = computeGappedItemFrames(palette, std::vector{0.0, c.offset, 1.0}, layout);
        EXPECT_DOUBLE_EQ(frames[1].minX(), gapped[1].minX() + c.shift);
        EXPECT_EQ(frames[0], gapped[0]) << "an item before the gap at offset 0 stays";
    }
    EXPECT_DOUBLE_EQ(computeGappedItemFrames(palette, std::vector{1.0}, layout)[0].minX(), gapped[0].minX() + gapLength)
        << "an item before the gap at offset 1 moves forward by the gap";
    EXPECT_TRUE(
        computeGappedItemFrames(palette, std::nullopt, insertGapCells({}, {}, std::nullopt, std::nullopt, 0)).empty());
}

TEST(DistributeFlexibleSpacerExpansion, SharesByScale) {
    const std::vector<Kind> kinds = {Kind::spacer(PaletteSpacerKind::flexible), Kind::item(),
                                     Kind::spacer(PaletteSpacerKind::flexible), Kind::spacer(PaletteSpacerKind::small)};
    // The share is the length for a spacer of scale 1. The flexible scales add up to 1.5 and 30 /
    // 1.5 = 20, so the spacer at 0.5 is due 10. The item and the small spacer do not count.
    // Flexible scales that add up to 0 give 0, not a division by zero.
    struct Case {
        const char* name;
        std::vector<double> scales;
        double expansion;
        double share;
    } const cases[] = {
        {"scales 1 and 0.5 share 30", {1, 1, 0.5, 1}, 30, 20},
        {"a negative expansion", {1, 1, 1, 1}, -10, 0},
        {"a NaN expansion", {1, 1, 1, 1}, kNaN, 0},
        {"both spacers gone", {0, 1, 0, 1}, 30, 0},
        {"a NaN scale counts as 1", {kNaN, 1, 1, 1}, 30, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(distributeFlexibleSpacerExpansion(kinds, c.scales, c.expansion), c.share);
    }
    EXPECT_EQ(distributeFlexibleSpacerExpansion({}, {}, 30), 0);
}

TEST(ComputeGappedItemFrames, MetricsWithNonFiniteFieldsAreRepairedAsTheirConstructorWould) {
    const GappedLayout layout = insertGapCells(items(3), {}, GapState{1, 1, Kind::item()}, std::nullopt, 0.5);
    PaletteMetrics repaired = metrics(3);
    repaired.iconSpacing = 0;
    for (const double bad : test_support::kNonFiniteNumbers) {
        // Writing the field after construction bypasses the constructor's repair, so the function
        // itself has to treat the bad spacing as 0.
        PaletteMetrics mutated = metrics(3);
        mutated.iconSpacing = bad;
        // The capture spans both calls, so the single expected line also shows that the finite
        // metrics log nothing.
        const LogCapture capture;
        EXPECT_EQ(computeGappedItemFrames(mutated, std::nullopt, layout),
                  computeGappedItemFrames(repaired, std::nullopt, layout))
            << bad;
        EXPECT_EQ(test_support::repairLines(capture),
                  test_support::repairLine("computeGappedItemFrames", "iconSpacing"))
            << bad;
    }
}

} // namespace
} // namespace zelmar
