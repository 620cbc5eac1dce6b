/*
 * Checks which gaps accept an item, a cell of a given section or a divider, where gap n lies
 * before cell n and the last gap follows the final cell.
 */
#include "layout/content/positions/drop_gap_indices.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

Cell folder(int number, const std::string& name) {
    return itemCell(pinnedItem(number, PaletteItemKind::folder, name));
}

Cell divider(int number) {
    return itemCell(pinnedItem(number, PaletteItemKind::divider));
}

TEST(InsertableGapIndices, NothingGoesAfterAMinimizedWindowOfTheSameSection) {
    EXPECT_EQ(insertableGapIndices({}), (GapIndices{0}));
    // A, B, m1, m2, |, C: not after m1, not between m2 and the divider.
    const std::vector<Cell> cells{folder(1, "A"),      folder(2, "B"), windowCell(1, "m1"),
                                  windowCell(2, "m2"), divider(3),     folder(4, "C")};
    // Gap 2, right before m1, and gap 5, behind the divider, remain; 3 and 4 are the missing ones.
    EXPECT_EQ(insertableGapIndices(cells), (GapIndices{0, 1, 2, 5, 6}));
}

TEST(SectionGapIndices, StayInsideTheClampedSectionAndBeforeItsHandoffCell) {
    const std::vector<Cell> cells{folder(1, "A"), divider(2), folder(3, "B"), folder(4, "C")};
    EXPECT_EQ(sectionGapIndices(1, cells), (GapIndices{0, 1}));
    // There are two sections, so 3 is read as 2 and, below, 0 as 1.
    EXPECT_EQ(sectionGapIndices(3, cells), (GapIndices{2, 3, 4}));
    EXPECT_EQ(sectionGapIndices(0, cells), (GapIndices{0, 1}));

    const std::vector<Cell> withHandoff{folder(1, "A"), folder(2, "B"), handoffCell()};
    // Gap 3 would follow the Handoff cell, so it is left out.
    EXPECT_EQ(sectionGapIndices(1, withHandoff), (GapIndices{0, 1, 2}));
}

TEST(DividerGapIndices, AreTheGapsWithAnAssignment) {
    // A Handoff cell must end its section: only a divider right after it keeps that.
    const std::vector<Cell> cells{folder(1, "A"), handoffCell(), folder(2, "B")};
    // Gaps 0 and 1 would leave the Handoff cell before B in the second section, and gap 3 in the
    // first.
    EXPECT_EQ(dividerGapIndices(cells, 1), (GapIndices{2}));
    EXPECT_EQ(dividerGapIndices({folder(1, "A"), folder(2, "B")}, 1), (GapIndices{0, 1, 2}));
}

} // namespace
} // namespace zelmar
