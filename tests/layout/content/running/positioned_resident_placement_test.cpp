/*
 * Checks how positioned cells and unpositioned fill-ins share one row. The helpers build cells,
 * hand them to placePositionedResidents, which rearranges the vector in place, and compare the
 * resulting names. The row has as many cells as there are residents and fill-ins together;
 * position 1 is its first cell and −1 its last. The fill-ins take the cells the residents leave,
 * in an order set by the layout start position.
 */
#include "layout/content/running/positioned_resident_placement.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

Cell pinned(int number, const std::string& name, std::int64_t savedPosition,
            PaletteItemKind kind = PaletteItemKind::folder) {
    return itemCell(pinnedItem(number, kind, name, savedPosition));
}

Cell claim(const std::string& name, std::optional<std::int64_t> position) {
    // The second argument is the process number, taken from the first letter, so F1 and F2 share
    // 170 ('F' is 70) and differ by bundle identifier and name.
    Cell cell = runningCell(runningApplication("com.example." + name, 100 + name[0], 1, name));
    cell.fixedApplicationPosition = position;
    return cell;
}

std::vector<PendingApplicationLayoutGroup> fillIns(const Names& fillInNames) {
    std::vector<PendingApplicationLayoutGroup> groups;
    for (const std::string& name : fillInNames) {
        groups.push_back({{claim(name, std::nullopt)}, std::nullopt});
    }
    return groups;
}

enum class Gaps { kept, collapsed };

// The placement changes the cells in place, so they are taken by value and a test can pass the
// same const list twice.
Names placed(std::vector<Cell> cells, const Names& fillInNames, std::int64_t layoutStartPosition = 1,
             Gaps gaps = Gaps::kept) {
    placePositionedResidents(fillIns(fillInNames), layoutStartPosition, gaps == Gaps::collapsed, cells);
    return names(cells);
}

TEST(PlacePositionedResidents, ResidentsGoToTheirPlacesAndFillInsTakeTheGaps) {
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        Names fillIns;
        std::int64_t layoutStartPosition;
        Names expected;
    };
    // With two residents and two fill-ins the row has four cells, so −1 means index 3 and −3 means
    // index 1. In "shared place" P gets index 1 and Q, aiming there too, gets index 2: between 0
    // and 2 a positive position takes the larger.
    const std::vector<Case> cases{
        {"both ends", {pinned(1, "A", 1), pinned(2, "B", -1)}, {"F1", "F2"}, 1, {"A", "run:F1", "run:F2", "B"}},
        {"trailing start", {pinned(1, "A", 1), pinned(2, "B", -1)}, {"F1", "F2"}, 0, {"A", "run:F2", "run:F1", "B"}},
        {"shared place", {pinned(1, "P", 2), pinned(2, "Q", 2)}, {"F1", "F2"}, 1, {"run:F1", "P", "Q", "run:F2"}},
        // The trailing resident aims at cell 1, taken by the leading pass; cells 0 and 2 are as near,
        // and a negative position takes the smaller one.
        {"tie towards the leading end",
         {pinned(1, "L", 2), pinned(2, "T", -3)},
         {"F1", "F2"},
         1,
         {"T", "L", "run:F1", "run:F2"}},
        {"beyond the row",
         {pinned(1, "Far", 50), pinned(2, "Below", -9)},
         {"F1", "F2"},
         1,
         {"Below", "run:F1", "run:F2", "Far"}},
        {"no residents", {}, {"F1", "F2"}, 1, {"run:F1", "run:F2"}},
        {"no residents, trailing start", {}, {"F1", "F2"}, 0, {"run:F2", "run:F1"}},
        {"nothing", {}, {}, 1, {}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(placed(testCase.cells, testCase.fillIns, testCase.layoutStartPosition), testCase.expected)
            << testCase.name;
    }
}

TEST(PlacePositionedResidents, CollapsingClosesTheGapsBetweenApplicationAnchors) {
    const std::vector<Cell> cells{claim("X", 1), claim("Y", 3)};
    // Y aims at index 2 but moves up next to X, which leaves both fill-ins behind the anchors.
    EXPECT_EQ(placed(cells, {"F1", "F2"}, 1, Gaps::collapsed), (Names{"run:X", "run:Y", "run:F1", "run:F2"}));
    EXPECT_EQ(placed(cells, {"F1", "F2"}, 1, Gaps::kept), (Names{"run:X", "run:F1", "run:Y", "run:F2"}));
    // On the trailing side they close up towards the trailing end.
    EXPECT_EQ(placed({claim("X", -1), claim("Y", -3)}, {"F1", "F2"}, 1, Gaps::collapsed),
              (Names{"run:F1", "run:F2", "run:Y", "run:X"}));
}

TEST(PlacePositionedResidents, AnApplicationShownByAPinnedItemFromTheTrailingEndIsPlacedFromThatEnd) {
    // The running cell's claim key differs from the pinned application's only in letter case.
    Cell application = fileCell(resolvedItem(pinnedItem(1, PaletteItemKind::app, "Mail", -1), "com.example.mail"));
    Cell running = runningCell(runningApplication("COM.EXAMPLE.MAIL", 10, 1, "Mail"));
    // Taken as it stands, 1 would put the running cell first; the pinned item's −1 makes the
    // trailing end count instead.
    running.fixedApplicationPosition = 1;

    // Capacity 3: the running cell falls back to its index counted from the trailing end (cell 1).
    EXPECT_EQ(placed({application, running}, {"F"}), (Names{"run:F", "run:Mail", "Mail"}));
}

TEST(PlacePositionedResidents, AZeroPositionIsLoggedAndFallsBackToTheResidentsIndex) {
    LogCapture capture;
    // Zero is second in the list, so its fallback is position 2, index 1 of 4; F gets the one cell
    // left, index 2.
    EXPECT_EQ(placed({pinned(1, "A", 1), pinned(2, "Zero", 0), pinned(3, "C", -1)}, {"F"}),
              (Names{"A", "Zero", "run:F", "C"}));
    EXPECT_EQ(
        capture.messages("items"),
        (std::vector<std::string>{"Invalid zero position for palette resident "
                                  "paletteItem(00000000-0000-0000-0000-000000000002), using fallback position 2"}));
}

TEST(PlacePositionedResidents, PositionsFarBeyondTheRangeAreClampedOnceEach) {
    LogCapture capture;
    // The minimum has no positive counterpart in 64 bits, so it cannot simply be negated. Huge and
    // Max both aim past the last cell and end up in list order.
    EXPECT_EQ(placed({pinned(1, "Huge", 5'000'000), pinned(2, "Min", std::numeric_limits<std::int64_t>::min()),
                      pinned(3, "Max", std::numeric_limits<std::int64_t>::max())},
                     {"F"}),
              (Names{"Min", "run:F", "Huge", "Max"}));
    EXPECT_EQ(capture.messages("storage").size(), 3u);
}

} // namespace
} // namespace zelmar
