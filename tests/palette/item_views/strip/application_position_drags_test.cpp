#include "palette/item_views/strip/application_position_drags.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Kind = PaletteLayoutItemKind;

PaletteMetrics metrics() {
    PaletteMetricsInputs inputs;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.iconSpacing = 4;
    return PaletteMetrics(inputs);
}

ApplicationPositionDragCells others(std::vector<std::optional<std::int64_t>> positions) {
    ApplicationPositionDragCells cells;
    cells.kinds.assign(positions.size(), Kind::item());
    cells.positionable.assign(positions.size(), true);
    cells.previewedPositions = std::move(positions);
    for (std::int64_t gap = 0; gap <= static_cast<std::int64_t>(cells.kinds.size()); ++gap) {
        cells.allowedGaps.insert(gap);
    }
    return cells;
}

// A drag starts at the position of its slot: the back half counts from the end when the palette
// places from the end.
TEST(ApplicationPositionDrags, ADragStartsAtThePositionOfItsSlot) {
    EXPECT_EQ(defaultApplicationPosition(4, 4, true), -1);
    EXPECT_EQ(defaultApplicationPosition(2, 4, true), 2);
    EXPECT_EQ(defaultApplicationPosition(3, 4, false), 3);
    EXPECT_EQ(defaultApplicationPosition(9, 4, false), 4) << "limited to the cells there are";

    // Beyond the supported range a position is clamped, and the clamping is logged, as everywhere.
    const LogCapture log;
    EXPECT_EQ(defaultApplicationPosition(1'500'000, 2'000'000, false), 1'000'000);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Clamped application position from 1500000 to 1000000"});
}

TEST(ApplicationPositionDrags, PointsFindTheirGapAndPosition) {
    const PaletteMetrics palette = metrics();
    const ApplicationPositionDragCells bAndC = others({2, 3});
    const double item = palette.cellLength(Kind::item());
    const double pastC = palette.endPadding() + item + 4 + item * 0.75;
    EXPECT_EQ(applicationPositionDragUpdate(Point{pastC, 10}, true, palette, bAndC, std::nullopt, {1, 1}),
              (ApplicationPositionDrop{2, 3}));
    EXPECT_FALSE(applicationPositionDragUpdate(Point{pastC, 10}, false, palette, bAndC, std::nullopt, {1, 1}))
        << "a pending divider preview means nothing";
    EXPECT_FALSE(applicationPositionDragUpdate(std::nullopt, true, palette, bAndC, std::nullopt, {1, 1}));
    ApplicationPositionDragCells limited = bAndC;
    limited.allowedGaps = {0};
    EXPECT_FALSE(applicationPositionDragUpdate(Point{pastC, 10}, true, palette, limited, std::nullopt, {1, 1}));

    // An open gap at 1: inside it counts as its start, after it as if it were closed.
    const GapState gap{1, 1, Kind::item()};
    const double gapStart = palette.leadingLength(1, bAndC.kinds);
    EXPECT_EQ(
        applicationPositionDragUpdate(Point{gapStart + item / 2, 10}, true, palette, bAndC, gap, {1, 1})->gapIndex, 1);
    EXPECT_EQ(applicationPositionDragUpdate(Point{pastC + item + 4, 10}, true, palette, bAndC, gap, {1, 1})->gapIndex,
              2);
}

} // namespace
} // namespace zelmar
