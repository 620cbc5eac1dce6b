/*
 * Checks the filters that remove cells by identifier and pick saved positions by side, distance
 * and key, with the kept entries staying in their order.
 */
#include "layout/content/content_layout_filters.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

TEST(PresentationItemsExcludingIDs, RemovesEveryCellWithAnExcludedIdentifier) {
    const Cell a = itemCell(pinnedItem(1, PaletteItemKind::folder, "A"));
    const Cell b = itemCell(pinnedItem(2, PaletteItemKind::folder, "B"));
    // The same cell appears twice, so a filter that stopped after its first match would leave an A
    // behind.
    const std::vector<Cell> cells{a, b, a};

    EXPECT_EQ(presentationItemsExcludingIDs(cells, {}), cells);
    EXPECT_EQ(names(presentationItemsExcludingIDs(cells, {a.id})), (Names{"B"}));
    EXPECT_TRUE(presentationItemsExcludingIDs(cells, {a.id, b.id}).empty());
}

TEST(ClaimPositionFilters, SelectBySideKeyAndMagnitude) {
    // Holds the edge cases: an empty key, a zero position and an upper-case key. Neither side
    // returns the empty key or the zero, yet the excluding filter keeps both.
    const ApplicationPositions positions{{"", 2}, {"a", 1}, {"b", -1}, {"c", -3}, {"d", -4}, {"e", 0}, {"F", 5}};

    EXPECT_EQ(claimPositionsOnSide(positions, 1), (ApplicationPositions{{"a", 1}, {"F", 5}}));
    EXPECT_EQ(claimPositionsOnSide(positions, -1), (ApplicationPositions{{"b", -1}, {"c", -3}, {"d", -4}}));
    // The limit is inclusive and counts away from the end: for -3, both -3 and -4 pass while -1 is
    // too near.
    EXPECT_EQ(claimPositionsAtOrBeyond(positions, -1, -3), (ApplicationPositions{{"c", -3}, {"d", -4}}));
    EXPECT_EQ(claimPositionsAtOrBeyond(positions, -1, 0), (ApplicationPositions{{"b", -1}, {"c", -3}, {"d", -4}}));
    // The claim "f" removes the key "F", so the comparison ignores case.
    EXPECT_EQ(claimPositionsExcludingClaims(positions, {"f", "a"}),
              (ApplicationPositions{{"", 2}, {"b", -1}, {"c", -3}, {"d", -4}, {"e", 0}}));
}

} // namespace
} // namespace zelmar
