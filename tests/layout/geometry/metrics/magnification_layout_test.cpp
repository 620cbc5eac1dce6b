/*
 * Checks the layout that enlarges icons near the pointer and spreads the cells around it.
 * PaletteMagnificationLayout::build takes unmagnified cell frames, with y growing downwards, moves
 * each cell and both ends of the background by the rule of magnifiedPosition, grows the icons away
 * from the screen edge, and shifts the whole to fit a visible range if one is given. Kinds are
 * matched to cells by index, and an empty list means plain items. buildInto does the same over an
 * existing layout and must leave nothing of it behind.
 */
#include "layout/geometry/metrics/magnification_layout.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/layout/non_finite_numbers.h"

namespace zelmar {
namespace {

using Kind = PaletteLayoutItemKind;
using test_support::kNonFiniteNumbers;
using test_support::repairLine;
using test_support::repairLines;

// 64-point icons with padding 8: cells 72 long and 80 thick.
struct Shape {
    bool isHorizontal = true;
    bool showNames = false;
};

PaletteMetrics metrics(Shape shape = {}) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = 4;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.endPaddingPercent = 0;
    inputs.isHorizontal = shape.isHorizontal;
    inputs.showNames = shape.showNames;
    inputs.nameTextSize = 10;
    return PaletteMetrics(inputs);
}

// Cells whose centres lie 0, 128, 256 and 400 points right of x = 1000.
const std::vector<Rect> kCells{Rect(964, 0, 72, 80), Rect(1092, 0, 72, 80), Rect(1220, 0, 72, 80),
                               Rect(1364, 0, 72, 80)};
// It reaches 500 points left and 600 right of the pointer, past the 256-point radius at both ends,
// so both ends move by the full 128.
const Rect kBackground(500, 0, 1100, 80);
// This is the middle of the first cell, so that cell grows fully and stays where it is.
const Point kPointer{1000, 40};

PaletteMagnificationLayout magnified(PaletteEdge edge = PaletteEdge::bottom,
                                     std::optional<ClosedRange> range = std::nullopt) {
    // The two ones are the amount and the progress, in that order; without a range nothing is
    // shifted.
    return PaletteMagnificationLayout::build(kCells, {}, metrics(), edge, kPointer, kBackground, 1, 1, range);
}

TEST(MagnificationLayout, MagnifiedIconSizes) {
    EXPECT_EQ(magnifiedIconSize(64, 1), 128);
    // Amounts are limited to between 0.01 and 1: 5 counts as 1, and −3 below as 0.01.
    EXPECT_EQ(magnifiedIconSize(64, 5), 128);
    EXPECT_EQ(magnifiedIconSize(100, 1), 200);
    EXPECT_EQ(magnifiedIconSize(64, 0.01), 65);
    EXPECT_EQ(magnifiedIconSize(64, -3), 65);
    // The size runs in a straight line from 65 at 0.01 to 128 at 1. NaN counts as 0.5, which lies
    // 0.49 along a stretch of 0.99 and gives about 96.2.
    EXPECT_DOUBLE_EQ(magnifiedIconSize(64, std::numeric_limits<double>::quiet_NaN()), 65 + 63 * 0.49 / 0.99);
    // The arguments are coordinate, extra scale, radius and pointer. Without extra scale nothing
    // moves.
    EXPECT_EQ(magnifiedPosition(10, 0, 256, 0), 10);
    // Past the radius the move stays at half of 256, away from the pointer, so towards lower
    // numbers here.
    EXPECT_EQ(magnifiedPosition(-300, 1, 256, 0), -428);
}

TEST(MagnificationLayout, IconsGrowAndSpreadAroundThePointer) {
    const PaletteMagnificationLayout layout = magnified();
    ASSERT_EQ(layout.items.size(), 4u);
    // Under the pointer: grown by 64 to 128, upwards from the bottom edge.
    EXPECT_EQ(layout.items[0].labelCell, kCells[0]);
    // The unmagnified icon lies from 8 to 72 in the 80-point cell. Its lower side stays at 72 and
    // its top rises to 72 − 128 = −56; across, it stays centred on 1000.
    EXPECT_EQ(layout.items[0].iconFrame, Rect(936, -56, 128, 128));
    // 128 points away: grown by 32 and moved 0.5 × (128 + 256 / π) ≈ 104.74 away.
    const double move = 0.5 * (128 + 256 / std::numbers::pi);
    EXPECT_NEAR(layout.items[1].labelCell.minX(), 1092 + move, 1e-9);
    EXPECT_NEAR(layout.items[1].iconFrame.width(), 96, 1e-9);
    // From the radius on every anchor moves by exactly 128 and nothing grows.
    EXPECT_NEAR(layout.items[2].labelCell.minX(), 1220 + 128, 1e-9);
    EXPECT_EQ(layout.items[2].iconFrame.width(), 64);
    EXPECT_NEAR(layout.items[3].labelCell.minX(), 1364 + 128, 1e-9);
    // A background reaching past the radius on both sides becomes 256 points longer.
    EXPECT_EQ(layout.backgroundFrame, Rect(372, 0, 1356, 80));
    // The hit area of the grown icon covers the grown cell and the icon.
    EXPECT_EQ(layout.items[0].hitCell, Rect(932, -64, 136, 144));
}

TEST(MagnificationLayout, UnmagnifiedWithoutPointerProgressOrFinitePointer) {
    const auto unmagnified = [](const PaletteMagnificationLayout& layout) {
        EXPECT_EQ(layout.backgroundFrame, kBackground);
        for (std::size_t index = 0; index < kCells.size(); ++index) {
            EXPECT_EQ(layout.items[index].labelCell, kCells[index]);
            EXPECT_EQ(layout.items[index].iconFrame.width(), 64);
        }
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    unmagnified(PaletteMagnificationLayout::build(kCells, {}, metrics(), PaletteEdge::bottom, std::nullopt, kBackground,
                                                  1, 1, std::nullopt));
    unmagnified(PaletteMagnificationLayout::build(kCells, {}, metrics(), PaletteEdge::bottom, kPointer, kBackground, 1,
                                                  0, std::nullopt));
    unmagnified(PaletteMagnificationLayout::build(kCells, {}, metrics(), PaletteEdge::bottom, kPointer, kBackground, 1,
                                                  nan, std::nullopt));
    // One part that is not finite is enough to drop the pointer.
    unmagnified(PaletteMagnificationLayout::build(kCells, {}, metrics(), PaletteEdge::bottom, Point{nan, 40},
                                                  kBackground, 1, 1, std::nullopt));
    EXPECT_TRUE(PaletteMagnificationLayout::build({}, {}, metrics(), PaletteEdge::bottom, kPointer, kBackground, 1, 1,
                                                  std::nullopt)
                    .items.empty());
    // A tiny amount makes the icon under the pointer one point larger.
    EXPECT_EQ(PaletteMagnificationLayout::build(kCells, {}, metrics(), PaletteEdge::bottom, kPointer, kBackground,
                                                0.005, 1, std::nullopt)
                  .items[0]
                  .iconFrame.width(),
              65);
}

TEST(MagnificationLayout, TheSpreadPaletteStaysInTheVisibleRange) {
    struct Case {
        ClosedRange range;
        double expectedMinX;
    };
    // Spread, the background runs from 372 to 1728.
    const Case cases[] = {
        {{0, 2000}, 372},   // inside: no shift
        {{400, 2000}, 400}, // sticks out at the start: moved just inside
        {{0, 1700}, 344},   // sticks out at the end
        {{600, 1400}, 322}, // longer than the range: centred on it
    };
    // The length is 1728 − 372 = 1356. A range ending at 1700 puts the start at 344. The range
    // from 600 to 1400 has its middle at 1000, and 1000 − 678 is 322, so the palette sticks out
    // equally on both sides.
    for (const Case& test : cases) {
        EXPECT_DOUBLE_EQ(magnified(PaletteEdge::bottom, test.range).backgroundFrame.minX(), test.expectedMinX)
            << test.range.lower << "..." << test.range.upper;
    }
    // The shift of 400 − 372 = 28 applies to the cells as well, or they would slide off their
    // background.
    EXPECT_DOUBLE_EQ(magnified(PaletteEdge::bottom, ClosedRange{400, 2000}).items[0].labelCell.minX(), 964 + 28);
}

TEST(MagnificationLayout, IconsGrowAwayFromTheirEdgeAndNamesFollow) {
    const PaletteMetrics named = metrics({.showNames = true});
    const std::vector cells{Rect(964, 0, 72, 95)};
    // Just the pointer's place along the palette counts: y = 1000 is far from the cells and the
    // icon still grows fully.
    const auto build = [&](PaletteEdge edge, const PaletteMetrics& palette, const std::vector<Rect>& frames) {
        return PaletteMagnificationLayout::build(frames, {}, palette, edge, Point{1000, 1000}, kBackground, 1, 1,
                                                 std::nullopt)
            .items[0];
    };
    const PaletteMagnifiedItem bottom = build(PaletteEdge::bottom, named, cells);
    const PaletteMagnifiedItem top = build(PaletteEdge::top, named, cells);
    // The top icon keeps its upper side at 8 and grows down to 136; the bottom one keeps its lower
    // side at 72 and starts at −56.
    EXPECT_EQ(bottom.iconFrame.minY() + 64, top.iconFrame.minY());
    EXPECT_EQ(top.iconFrame.minY(), 8);
    ASSERT_TRUE(bottom.nameFrame && top.nameFrame);
    // Under the top edge the icon grows towards its name and pushes it 64 points down; at the
    // bottom edge it grows the other way and the name can stay.
    EXPECT_EQ(top.nameFrame->minY(), bottom.nameFrame->minY() + 64);
    // Grown, the hit area takes in the name.
    EXPECT_TRUE(bottom.hitCell.contains(*bottom.nameFrame));

    const PaletteMetrics vertical = metrics({.isHorizontal = false, .showNames = true});
    const std::vector sideCells{Rect(0, 964, 80, 100)};
    const auto buildSide = [&](PaletteEdge edge) {
        return PaletteMagnificationLayout::build(sideCells, {}, vertical, edge, Point{40, 1000}, kBackground, 1, 1,
                                                 std::nullopt)
            .items[0];
    };
    const PaletteMagnifiedItem left = buildSide(PaletteEdge::left);
    const PaletteMagnifiedItem right = buildSide(PaletteEdge::right);
    // Grown inwards and centred across the cell; the names move by half the growth.
    EXPECT_EQ(left.iconFrame.minX(), 8);
    EXPECT_EQ(right.iconFrame.maxX(), 72);
    EXPECT_EQ(left.iconFrame.midY(), right.iconFrame.midY());
    EXPECT_EQ(left.nameFrame->minX() - right.nameFrame->minX(), 64);
}

TEST(MagnificationLayout, SpacersAndDividersMoveButNeverGrow) {
    const std::vector kinds{Kind::item(), Kind::divider(), Kind::spacer(PaletteSpacerKind::regular)};
    const std::vector cells{Rect(964, 0, 72, 80), Rect(1092, 0, 72, 80), Rect(1220, 0, 72, 80)};
    const PaletteMagnificationLayout layout = PaletteMagnificationLayout::build(
        cells, kinds, metrics({.showNames = true}), PaletteEdge::bottom, kPointer, kBackground, 1, 1, std::nullopt);
    for (std::size_t index = 1; index < 3; ++index) {
        const PaletteMagnifiedItem& item = layout.items[index];
        EXPECT_EQ(item.iconFrame.width(), 64);
        EXPECT_EQ(item.nameFrame, std::nullopt);
        EXPECT_EQ(item.hitCell, item.labelCell);
        // They still have to move, or the grown icon and its spread neighbours would run into
        // them.
        EXPECT_GT(item.labelCell.minX(), cells[index].minX());
    }
    // On a vertical palette their square is centred in the moved cell.
    const PaletteMagnificationLayout side = PaletteMagnificationLayout::build(
        std::vector{Rect(0, 500, 80, 30)}, std::vector{Kind::divider()}, metrics({.isHorizontal = false}),
        PaletteEdge::left, Point{40, 0}, Rect(0, 0, 80, 1000), 1, 1, std::nullopt);
    EXPECT_EQ(side.items[0].iconFrame.midX(), 40);
    // The 64-point square is longer than the 30-point cell, so it stands out by 17 at each end;
    // placing it from one end would set it off centre.
    EXPECT_EQ(side.items[0].iconFrame.midY(), side.items[0].labelCell.midY());
}

TEST(MagnificationLayout, EveryCellMovesWhereMagnifiedPositionPutsItsAnchor) {
    // Anchors within the radius on both sides, on it, and far beyond it on both sides.
    std::vector<Rect> cells;
    // 744 and 1256 lie exactly on the radius around 1000, 745 and 1255 one point inside, where a
    // slip in the limit would show first.
    for (const double mid : {100.0, 744.0, 745.0, 900.0, 1000.0, 1100.0, 1255.0, 1256.0, 1257.0, 2400.0}) {
        cells.push_back(Rect(mid - 36, 0, 72, 80));
    }
    const PaletteMagnificationLayout layout = PaletteMagnificationLayout::build(
        cells, {}, metrics(), PaletteEdge::bottom, kPointer, Rect(0, 0, 2500, 80), 1, 1, std::nullopt);
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const double anchor = cells[index].midX();
        // The comparison is exact, so the expected value is added up in this order; a rearranged
        // sum could differ in the last bit.
        EXPECT_EQ(layout.items[index].labelCell.minX(),
                  cells[index].minX() + (magnifiedPosition(anchor, 1, 256, 1000) - anchor))
            << anchor;
    }
    // The ends of the background follow the same rule as the anchors: 0 goes to −128 and 2500 to
    // 2628.
    EXPECT_EQ(layout.backgroundFrame.minX(), magnifiedPosition(0, 1, 256, 1000));
    EXPECT_EQ(layout.backgroundFrame.maxX(), magnifiedPosition(2500, 1, 256, 1000));
}

TEST(MagnificationLayout, ALayoutBuiltOverAnotherIsTheOneBuiltAfresh) {
    struct Build {
        std::vector<Rect> cells;
        std::vector<Kind> kinds;
        Shape shape;
        PaletteEdge edge = PaletteEdge::bottom;
        std::optional<Point> pointer = kPointer;
    };
    // Cells of two sizes taking turns, so that no cell may take its neighbour's frames.
    const std::vector<Rect> mixed{Rect(964, 0, 72, 95),  Rect(1036, 0, 40, 95), Rect(1076, 0, 72, 95),
                                  Rect(1148, 0, 40, 95), Rect(1188, 0, 72, 95), Rect(1260, 0, 72, 80)};
    // The pairs change what could leave something behind: the number of cells, names, cell sizes,
    // the pointer and the axis. The last mixed cell is as long as some others but 80 thick instead
    // of 95, so length alone does not identify a size.
    const struct Case {
        const char* name;
        Build before;
        Build now;
    } cases[] = {
        {"named and longer, then fewer cells without names", {mixed, {}, {.showNames = true}}, {kCells, {}, {}}},
        {"fewer cells, then named cells of two sizes with a divider",
         {kCells, {}, {}},
         {mixed, {Kind::item(), Kind::divider()}, {.showNames = true}}},
        {"magnified, then without a pointer",
         {mixed, {}, {.showNames = true}},
         {mixed, {}, {.showNames = true}, PaletteEdge::bottom, std::nullopt}},
        {"a bottom palette, then a side one",
         {mixed, {}, {.showNames = true}},
         {{Rect(0, 964, 80, 100), Rect(0, 1064, 80, 30)},
          {Kind::item(), Kind::spacer(PaletteSpacerKind::regular)},
          {.isHorizontal = false, .showNames = true},
          PaletteEdge::left,
          Point{40, 1000}}},
    };
    const auto build = [](const Build& build) {
        return PaletteMagnificationLayout::build(build.cells, build.kinds, metrics(build.shape), build.edge,
                                                 build.pointer, kBackground, 1, 1, std::nullopt);
    };
    for (const Case& test : cases) {
        PaletteMagnificationLayout layout = build(test.before);
        const Build& now = test.now;
        // The layout passed in still holds the items of the first build, and the result must not
        // depend on them.
        PaletteMagnificationLayout::buildInto(layout, now.cells, now.kinds, metrics(now.shape), now.edge, now.pointer,
                                              kBackground, 1, 1, std::nullopt);
        EXPECT_EQ(layout, build(now)) << test.name;
    }
    // Unmagnified, every cell holds the frames of its own size.
    const PaletteMetrics named = metrics({.showNames = true});
    const PaletteMagnificationLayout still = PaletteMagnificationLayout::build(
        mixed, {}, named, PaletteEdge::bottom, std::nullopt, kBackground, 1, 1, std::nullopt);
    for (std::size_t index = 0; index < mixed.size(); ++index) {
        const Rect& cell = mixed[index];
        // iconFrame measures y upwards from the bottom of the cell and the layout downwards, hence
        // the flip: an icon starting 23 above the bottom of a 95-point cell has its top at 95 − 87
        // = 8. nameLabelFrame needs no flip, just the offset.
        const Rect icon = iconFrame(named, cell.width(), cell.height());
        EXPECT_EQ(still.items[index].iconFrame,
                  Rect(cell.minX() + icon.minX(), cell.maxY() - (icon.minY() + 64), 64, 64))
            << index;
        EXPECT_EQ(still.items[index].nameFrame,
                  nameLabelFrame(named, cell.width(), cell.height())->offsetBy(cell.minX(), cell.minY()))
            << index;
    }
}

TEST(MagnificationLayout, NonFiniteSizesAndCoordinatesCountAsZero) {
    for (const double bad : kNonFiniteNumbers) {
        const LogCapture capture;
        EXPECT_EQ(magnifiedIconSize(bad, 1), magnifiedIconSize(0, 1)) << bad;
        EXPECT_EQ(magnifiedPosition(bad, 1, 256, 1000), magnifiedPosition(0, 1, 256, 1000)) << bad;
        EXPECT_EQ(magnifiedPosition(1128, 1, 256, bad), magnifiedPosition(1128, 1, 256, 0)) << bad;
        // With both counted as zero the coordinate stays put; a radius of zero must not turn the
        // result into NaN.
        EXPECT_EQ(magnifiedPosition(1128, bad, bad, 1000), 1128) << bad;
        // The lines are in call order. The comparison values use plain zeros and log nothing, and
        // the last call reports its two bad arguments in one line.
        std::vector<std::string> expected = repairLine("magnifiedIconSize", "icon size");
        for (const char* names : {"coordinate", "pointer", "extra scale, radius"}) {
            expected.push_back(repairLine("magnifiedPosition", names).front());
        }
        EXPECT_EQ(repairLines(capture), expected) << bad;
    }
}

TEST(MagnificationLayout, ANonFiniteCellFrameCountsAsZeroAndIsLogged) {
    for (const double bad : kNonFiniteNumbers) {
        const LogCapture capture;
        std::vector<Rect> cells = kCells;
        cells[1] = Rect(bad, 0, 72, bad);
        std::vector<Rect> zeroed = kCells;
        // Just the bad parts become zero; the width of 72 is kept.
        zeroed[1] = Rect(0, 0, 72, 0);
        const auto build = [](const std::vector<Rect>& frames) {
            return PaletteMagnificationLayout::build(frames, {}, metrics(), PaletteEdge::bottom, kPointer, kBackground,
                                                     1, 1, std::nullopt);
        };
        EXPECT_EQ(build(cells), build(zeroed)) << bad;
        // One line is expected although two parts of the frame are bad, and none from the zeroed
        // build.
        EXPECT_EQ(repairLines(capture), repairLine("PaletteMagnificationLayout.build", "cell frame")) << bad;
    }
}

} // namespace
} // namespace zelmar
