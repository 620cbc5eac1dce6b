/*
 * Checks how cells with fixed positions are ordered among the others. mergeApplicationGroups
 * appends the cells of application groups to a list, going by the side and distance of the groups
 * and by positions the cells carry themselves. insertingFixedPositionCells places positioned cells
 * into a base list, where 2 means before the second base cell and -1 behind the last.
 */
#include "layout/content/running/fixed_position_cell_merging.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

// The first letter serves as the process number, so names with different initials get different
// processes.
Cell runningNamed(const std::string& name, std::optional<std::int64_t> position = std::nullopt) {
    Cell cell = runningCell(runningApplication("com.example." + name, static_cast<std::int32_t>(name[0]), 1, name));
    cell.fixedApplicationPosition = position;
    return cell;
}

PendingApplicationLayoutGroup group(std::vector<Cell> cells, std::optional<std::int64_t> position) {
    return {std::move(cells), position};
}

TEST(MergeApplicationGroups, PositionedGroupsAreAppendedInSideAndDistanceOrderAndTheRestFillTheGaps) {
    // Cells without positions of their own keep the order they were appended in: J, G, then B, A.
    std::vector<Cell> cells;
    mergeApplicationGroups({group({runningNamed("A"), runningNamed("B")}, -1), group({runningNamed("G")}, 2),
                            group({runningNamed("H")}, std::nullopt), group({runningNamed("J")}, 1)},
                           1, false, cells);
    // B comes out before A because a trailing group is laid out from its edge inward: A, its first
    // cell, is nearest the edge.
    EXPECT_EQ(names(cells), (Names{"run:J", "run:G", "run:B", "run:A", "run:H"}));

    // Claim cells carry their group's position and go there; H takes the one free cell.
    cells.clear();
    mergeApplicationGroups({group({runningNamed("A", -1), runningNamed("B", -1)}, -1), group({runningNamed("G", 2)}, 2),
                            group({runningNamed("H")}, std::nullopt), group({runningNamed("J", 1)}, 1)},
                           1, false, cells);
    // There are five cells: J and G fill slots 1 and 2, B and A the last two, and slot 3 is left
    // for H.
    EXPECT_EQ(names(cells), (Names{"run:J", "run:G", "run:H", "run:B", "run:A"}));
}

TEST(MergeApplicationGroups, GroupsAtOnePositionKeepTheirOrderAndFarPositionsAreClampedOnce) {
    std::vector<Cell> cells;
    mergeApplicationGroups({group({runningNamed("X", 3)}, 3), group({runningNamed("Y", 3)}, 3)}, 1, false, cells);
    EXPECT_EQ(names(cells), (Names{"run:X", "run:Y"}));

    // Created after the first merge, so it holds the lines of the second alone. 2,000,000 occurs
    // twice in that input, on the group and on its cell, and two lines are logged.
    LogCapture capture;
    cells.clear();
    mergeApplicationGroups({group({runningNamed("Far", 2'000'000)}, 2'000'000), group({runningNamed("Near", 5)}, 5)}, 1,
                           false, cells);
    EXPECT_EQ(names(cells), (Names{"run:Near", "run:Far"}));
    EXPECT_EQ(capture.messages("storage"),
              (std::vector<std::string>{"Clamped application position from 2000000 to 1000000",
                                        "Clamped application position from 2000000 to 1000000"}));
}

TEST(InsertingFixedPositionCells, PositionedCellsGoBeforeTheBaseCellTheirPositionNames) {
    struct Case {
        const char* name;
        std::vector<Cell> positioned;
        Names expected;
    };
    const std::vector<Cell> base{itemCell(pinnedItem(1, PaletteItemKind::folder, "X")),
                                 itemCell(pinnedItem(2, PaletteItemKind::folder, "Y")),
                                 itemCell(pinnedItem(3, PaletteItemKind::folder, "Z"))};
    // With three base cells, a negative position p gives the index 4 + p: -1 is 3, behind Z, and
    // -3 is 1, the same as position 2. Indexes outside 0 to 3 are pulled in for placement but
    // still order the cells, so b at index 3 precedes a, whose position 10 is index 9.
    const std::vector<Case> cases{
        {"first", {savedCell("a", 1)}, {"saved:a", "X", "Y", "Z"}},
        {"last", {savedCell("a", -1)}, {"X", "Y", "Z", "saved:a"}},
        {"second", {savedCell("a", 2)}, {"X", "saved:a", "Y", "Z"}},
        {"far trailing", {savedCell("a", -5)}, {"saved:a", "X", "Y", "Z"}},
        {"far leading after last", {savedCell("a", 10), savedCell("b", -1)}, {"X", "Y", "Z", "saved:b", "saved:a"}},
        {"leading side first in one bucket",
         {savedCell("b", -3), savedCell("a", 2)},
         {"X", "saved:a", "saved:b", "Y", "Z"}},
        {"same position by bundle identifier",
         {savedCell("b", 2), savedCell("a", 2)},
         {"X", "saved:a", "saved:b", "Y", "Z"}},
        {"a running cell without bundle identifier first",
         {savedCell("b", 2), savedCell("a", 2),
          [] {
              Cell anonymous = runningNamed("N", 2);
              // With its bundle identifier removed, the cell goes ahead of a and b at the same
              // position.
              std::get<Cell::RunningApplication>(anonymous.content.edit())
                  .application.edit()
                  .id.bundleIdentifier.reset();
              return anonymous;
          }()},
         {"X", "run:N", "saved:a", "saved:b", "Y", "Z"}},
        {"position 0 or none left out", {savedCell("a", 0), savedCell("b")}, {"X", "Y", "Z"}},
        {"extremes",
         {savedCell("a", std::numeric_limits<std::int64_t>::min()),
          savedCell("b", std::numeric_limits<std::int64_t>::max())},
         {"saved:a", "X", "Y", "Z", "saved:b"}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(names(insertingFixedPositionCells(testCase.positioned, base)), testCase.expected) << testCase.name;
    }
}

TEST(InsertingFixedPositionCells, AnEmptyBaseOrdersByRawSlotSideAndBundleIdentifier) {
    // Without base cells, -1 is index 0 just like position 1, and d precedes c as the leading one.
    // a and b share index 1.
    EXPECT_EQ(names(insertingFixedPositionCells(
                  {savedCell("c", -1), savedCell("b", 2), savedCell("a", 2), savedCell("d", 1)}, {})),
              (Names{"saved:d", "saved:c", "saved:a", "saved:b"}));
}

} // namespace
} // namespace zelmar
