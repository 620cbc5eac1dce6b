/*
 * Checks how the positions of saved applications are adjusted when the cells around them change. A
 * baseline list of cells is compared with the newly ordered one, and a saved position moves by the
 * number of cells added or removed between it and its end. The result has to avoid occupied
 * positions and stay below the next claim. Running applications keep their claimed positions in
 * these cases, and a side without saved applications is just normalized.
 */
#include "layout/content/positions/saved_application_position_reconciliation.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

Cell folder(int number) {
    return itemCell(pinnedItem(number, PaletteItemKind::folder, "F" + std::to_string(number)));
}

// A running application without pinned item under claim key `key`, at `position`.
Cell claimed(const std::string& key, std::int64_t position) {
    // The length of the key serves as process number, so keys of equal length share one and are
    // told apart by the key.
    Cell cell = runningCell(runningApplication(key, static_cast<std::int32_t>(key.size()), 1, key));
    cell.fixedApplicationPosition = position;
    return cell;
}

Cell saved(const std::string& key, std::int64_t position) {
    return savedCell(key, position);
}

ApplicationPositions reconciled(const ApplicationPositions& positions, const std::vector<Cell>& baseline,
                                const std::vector<Cell>& ordered, const PaletteContentPlacement& placement = {}) {
    return reconciledApplicationPositions(positions, baseline, ordered, placement);
}

TEST(SavedApplicationAnchorCounts, CountTheAnchorsOfTheSectionOnEachSide) {
    const Cell window = claimed("window", 9);
    PaletteContentPlacement placement;
    // window stands in s's section but is excluded, so s has one anchor behind it, folder 2, and
    // not two. The divider ends the count: t has none before it and folder 4 behind it.
    placement.placementExcludedItemIDs = {window.id};
    const std::vector<Cell> cells{
        folder(1),     saved("s", 1), window, folder(2), itemCell(pinnedItem(3, PaletteItemKind::divider)),
        saved("t", 1), folder(4)};

    const AnchorCounts counts = savedApplicationAnchorCounts(cells, placement);

    EXPECT_EQ(counts.at(CellID::applicationBundle("s")), (std::pair<std::int64_t, std::int64_t>{1, 1}));
    EXPECT_EQ(counts.at(CellID::applicationBundle("t")), (std::pair<std::int64_t, std::int64_t>{0, 1}));
}

TEST(SpreadApplicationPositions, PlacesEachBelowTheNextClaimWhereThereIsRoom) {
    struct Case {
        std::vector<std::int64_t> magnitudes;
        std::int64_t next;
        std::int64_t upper;
        SpreadEnd end;
        std::set<std::int64_t> occupied;
        std::vector<std::int64_t> expected;
    };
    // Before a next claim the values stay under the upper bound: 3 with upper 3 becomes 2. Equal
    // magnitudes separate outward, so 5, 5 becomes 5, 6. At the tail the bound plays no part: with
    // 2 occupied, 1, 1 becomes 1, 3 although upper is 0.
    for (const Case& testCase :
         {Case{{3}, 0, 3, SpreadEnd::beforeNextClaim, {}, {2}},
          Case{{5, 5}, 1, 9, SpreadEnd::beforeNextClaim, {}, {5, 6}}, Case{{1, 1}, 0, 0, SpreadEnd::tail, {2}, {1, 3}},
          Case{{4}, 2, 0, SpreadEnd::tail, {}, {4}}, Case{{}, 2, 5, SpreadEnd::beforeNextClaim, {}, {}}}) {
        EXPECT_EQ(spreadApplicationPositions(testCase.magnitudes, testCase.next, testCase.upper, testCase.end,
                                             testCase.occupied),
                  testCase.expected);
    }
}

TEST(ReconciledApplicationPositions, WithNothingChangedOnlySharedPositionsOnASavedSideSeparate) {
    const std::vector<Cell> cells{claimed("a", 1), saved("s", 2), claimed("c", 3)};
    EXPECT_EQ(reconciled({{"a", 1}, {"s", 2}, {"c", 3}}, cells, cells),
              (ApplicationPositions{{"a", 1}, {"s", 2}, {"c", 3}}));

    const std::vector<Cell> shared{claimed("a", 2), saved("s", 2)};
    // s is displayed behind a, so s is the one that moves.
    EXPECT_EQ(reconciled({{"a", 2}, {"s", 2}}, shared, shared), (ApplicationPositions{{"a", 2}, {"s", 3}}));
}

TEST(ReconciledApplicationPositions, ASavedApplicationFollowsTheCellsAddedOrRemovedOnItsSide) {
    const std::vector<Cell> leadingBefore{folder(1), folder(2), saved("s", 3), folder(3)};
    const std::vector<Cell> leadingAfter{folder(1), folder(8), folder(9), folder(2), saved("s", 3), folder(3)};
    // Two folders were added before s: 3 + 2 = 5.
    EXPECT_EQ(reconciled({{"s", 3}}, leadingBefore, leadingAfter), (ApplicationPositions{{"s", 5}}));

    const std::vector<Cell> trailingBefore{folder(1), saved("s", -2), folder(2), folder(3)};
    const std::vector<Cell> oneRemoved{folder(1), saved("s", -2), folder(2)};
    const std::vector<Cell> twoRemoved{folder(1), saved("s", -2)};
    EXPECT_EQ(reconciled({{"s", -2}}, trailingBefore, oneRemoved), (ApplicationPositions{{"s", -1}}));
    // Removing the last folder would take s from -1 to 0, which is not a position, so it stays at
    // -1.
    EXPECT_EQ(reconciled({{"s", -1}}, oneRemoved, twoRemoved), (ApplicationPositions{{"s", -1}}));

    // Not in the baseline: no adjustment.
    EXPECT_EQ(reconciled({{"s", 3}}, {folder(1)}, leadingAfter), (ApplicationPositions{{"s", 3}}));
}

TEST(ReconciledApplicationPositions, ASavedApplicationStaysBelowTheNextClaimOfItsSide) {
    // One cell added before s: its adjusted 3 is capped below a.
    const std::vector<Cell> before{saved("s", 2), claimed("a", 3)};
    const std::vector<Cell> after{folder(1), saved("s", 2), claimed("a", 3)};
    EXPECT_EQ(reconciled({{"s", 2}, {"a", 3}}, before, after), (ApplicationPositions{{"a", 3}, {"s", 2}}));

    const std::vector<Cell> aFirst{claimed("a", 2), saved("s", 3)};
    const std::vector<Cell> aFirstAfter{folder(1), claimed("a", 2), saved("s", 3)};
    // No claim follows s here, so nothing caps 3 + 1 = 4, and a keeps its 2.
    EXPECT_EQ(reconciled({{"a", 2}, {"s", 3}}, aFirst, aFirstAfter), (ApplicationPositions{{"a", 2}, {"s", 4}}));
}

TEST(ReconciledApplicationPositions, WithAMovedCellTheOtherClaimsKeepTheirPositions) {
    const std::vector<Cell> before{claimed("m", 1), saved("s", 2), claimed("b", 3), folder(1)};
    const std::vector<Cell> after{saved("s", 2), claimed("b", 3), claimed("m", 1), folder(1)};
    PaletteContentPlacement placement;
    // m stood before s in the baseline and now comes after it, and s goes from 2 to 1. m and b are
    // left sharing 3.
    placement.movedItemID = after[2].id;

    // The moved application's claim keeps the value the write-back gave it; s avoids b's 3.
    EXPECT_EQ(reconciled({{"m", 3}, {"s", 2}, {"b", 3}}, before, after, placement),
              (ApplicationPositions{{"b", 3}, {"m", 3}, {"s", 1}}));
}

TEST(ReconciledApplicationPositions, ASideWithoutSavedApplicationsIsOnlyNormalized) {
    LogCapture quiet;
    const std::vector<Cell> cells{claimed("a", 1), claimed("b", 1), saved("s", -1)};
    // a and b still share 1, because the one saved application is on the trailing side; z at 0 is
    // dropped.
    EXPECT_EQ(reconciled({{"a", 1}, {"b", 1}, {"z", 0}, {"s", -1}}, cells, cells),
              (ApplicationPositions{{"a", 1}, {"b", 1}, {"s", -1}}));
}

} // namespace
} // namespace zelmar
