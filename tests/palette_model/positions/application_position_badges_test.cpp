/*
 * Checks that an application's badge is its real place in a row of cells, while the sign of its
 * stored position only picks the end to count from. Each test builds cells by hand and passes them
 * with a key-to-position map, an optional dragged cell id and a set of excluded ids. The result is
 * looked up by cell id, and at() throws if a badge is missing.
 */
#include "palette_model/positions/application_position_badges.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

// The position set here belongs to the cell and is separate from the stored map passed to the
// function; the tests let the two disagree to show what each one decides.
Cell claimed(const std::string& name, std::int32_t process, std::optional<std::int64_t> position) {
    Cell cell = runningCell(runningApplication("com.example." + name, process, 1, name));
    cell.fixedApplicationPosition = position;
    return cell;
}

Cell folder(int number) {
    return itemCell(pinnedItem(number, PaletteItemKind::folder, "F" + std::to_string(number)));
}

TEST(ApplicationPositionBadges, NumberTheCellsOfTheirSectionFromTheSideOfTheirStoredPosition) {
    const Cell app = claimed("app", 101, -1);
    const std::vector<Cell> cells{folder(1), folder(2), app};
    EXPECT_EQ(applicationPositionBadges(cells, {{"com.example.app", -1}}, std::nullopt, {}).at(app.id), -1);
    // The cell still carries -1, yet the stored 3 gives a count from the front, so the map picks
    // the side.
    EXPECT_EQ(applicationPositionBadges(cells, {{"com.example.app", 3}}, std::nullopt, {}).at(app.id), 3);
    const std::vector<Cell> first{app, folder(1), folder(2)};
    // A stored -1 asks for the last place, but the app stands first of three, which is -3 counted
    // from the end.
    EXPECT_EQ(applicationPositionBadges(first, {{"com.example.app", -1}}, std::nullopt, {}).at(app.id), -3);
    // The smaller of two equivalent keys decides the side.
    EXPECT_EQ(applicationPositionBadges(first, {{"COM.example.app", -1}, {"com.example.app", 2}}, std::nullopt, {})
                  .at(app.id),
              -3);
}

TEST(ApplicationPositionBadges, HandoffWindowsAndExcludedCellsTakeNoPlace) {
    const Cell app = claimed("app", 101, 1);
    const Cell excluded = folder(2);
    // Only the folder and the app count, giving 2; counting every cell would give 5, and echoing
    // the stored position would give 1.
    const std::vector<Cell> cells{
        handoffCell(), windowCell(1, "W"), excluded, folder(1), app, itemCell(pinnedItem(9, PaletteItemKind::divider))};
    EXPECT_EQ(applicationPositionBadges(cells, {{"com.example.app", 1}}, std::nullopt, {excluded.id}).at(app.id), 2);
}

TEST(ApplicationPositionBadges, OnlyApplicationsWithAPositionOrTheDraggedOneAndAStoredKeyGetOne) {
    const Cell unpositioned = claimed("free", 101, std::nullopt);
    const Cell zero = claimed("zero", 102, 2);
    const Cell pinned = fileCell(resolvedItem(pinnedItem(1, PaletteItemKind::app, "Pinned"), "com.example.pinned"));
    // Each cell lacks one condition: the first has no position of its own, the second has a stored
    // 0, and the third is a pinned file cell rather than a running one.
    const std::vector<Cell> cells{unpositioned, zero, pinned};
    const ApplicationPositions positions{{"com.example.free", 1}, {"com.example.zero", 0}, {"com.example.pinned", 3}};
    EXPECT_TRUE(applicationPositionBadges(cells, positions, std::nullopt, {}).empty());
    // Being dragged stands in for the missing cell position, and the cell is first in the row,
    // hence 1.
    EXPECT_EQ(applicationPositionBadges(cells, positions, unpositioned.id, {}).at(unpositioned.id), 1);
    EXPECT_TRUE(applicationPositionBadges({}, positions, std::nullopt, {}).empty());
}

} // namespace
} // namespace zelmar
