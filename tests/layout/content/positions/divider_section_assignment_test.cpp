/*
 * Checks where a new divider may go and what follows from putting it there.
 * dividerSectionAssignment takes a gap index, the displayed cells and the configured running
 * section; it yields nothing when the split is not allowed, and otherwise the resulting sections
 * and the items to pin. applyDividerSectionAssignment writes sections into a palette and drops the
 * claims that pinning makes obsolete.
 */
#include "layout/content/positions/divider_section_assignment.h"

#include <gtest/gtest.h>

#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

Cell folder(int number, const std::string& name) {
    return itemCell(pinnedItem(number, PaletteItemKind::folder, name));
}

// The process number is passed as the third argument as well, so applications with different
// processes differ in both values.
Cell running(const std::string& name, std::int32_t process) {
    return runningCell(runningApplication("com.example." + name, process, static_cast<std::uint64_t>(process), name));
}

TEST(DividerSectionAssignment, RunningApplicationsMoveTheRunningSectionToWhereTheyAre) {
    // A | B run1, configured section 1: section 1 holds no running application while section 2 does.
    const std::vector<Cell> cells{folder(1, "A"), folder(2, "B"), running("run1", 101)};
    const auto assignment = dividerSectionAssignment(1, cells, 1);
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->runningApplicationSection, 2);
    EXPECT_TRUE(assignment->itemsToPin.empty());
    EXPECT_EQ(assignment->minimizedWindowSection, std::nullopt);
}

TEST(DividerSectionAssignment, AHandoffCellMustEndItsSectionAndDecidesTheRunningSection) {
    const std::vector<Cell> cells{folder(1, "A"), folder(2, "B"), handoffCell()};
    // Gap 3 is behind the Handoff cell, so that cell ends section 1 and the configured section 2
    // gives way to 1.
    const auto afterHandoff = dividerSectionAssignment(3, cells, 2);
    ASSERT_TRUE(afterHandoff);
    EXPECT_EQ(afterHandoff->runningApplicationSection, 1);
    EXPECT_TRUE(afterHandoff->itemsToPin.empty());

    const std::vector<Cell> handoffFirst{handoffCell(), folder(1, "A")};
    // Gap 2 leaves A behind the Handoff cell in the same section, hence no assignment.
    EXPECT_FALSE(dividerSectionAssignment(2, handoffFirst, 1));
}

TEST(DividerSectionAssignment, MinimizedWindowsStayTogetherAtTheEndOfOneSection) {
    const std::vector<Cell> cells{folder(1, "A"), windowCell(1, "m1"), windowCell(2, "m2"),
                                  itemCell(pinnedItem(3, PaletteItemKind::trash))};
    // Gap 2 would separate m1 from m2, whereas gap 1 keeps both behind the new divider.
    EXPECT_FALSE(dividerSectionAssignment(2, cells, 1));
    const auto beforeWindows = dividerSectionAssignment(1, cells, 1);
    ASSERT_TRUE(beforeWindows);
    EXPECT_EQ(beforeWindows->minimizedWindowSection, 2);
}

TEST(DividerSectionAssignment, CutOffApplicationsBecomePinnedUnlessTheyCannot) {
    // A run1 run2 | T with the divider at gap 2: run2 leaves the running section and must be pinned.
    const std::vector<Cell> cells{folder(1, "A"), running("run1", 101), running("run2", 102),
                                  itemCell(pinnedItem(2, PaletteItemKind::divider)),
                                  itemCell(pinnedItem(3, PaletteItemKind::trash))};
    const auto assignment = dividerSectionAssignment(2, cells, 1);
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->runningApplicationSection, 1);
    EXPECT_EQ(names(assignment->itemsToPin), (Names{"run:run2"}));

    // Two applications without a bundle location cannot be pinned, so they may not be split.
    std::vector<Cell> unpinnable = cells;
    // The edits go to the copy, since cells is needed intact for the range checks further down.
    std::get<Cell::RunningApplication>(unpinnable[1].content.edit()).application.edit().bundleURL.reset();
    std::get<Cell::RunningApplication>(unpinnable[2].content.edit()).application.edit().bundleURL.reset();
    EXPECT_FALSE(dividerSectionAssignment(2, unpinnable, 1));
    // Five cells have the gaps 0 to 5, so -1 and 6 are refused.
    EXPECT_FALSE(dividerSectionAssignment(-1, cells, 1));
    EXPECT_FALSE(dividerSectionAssignment(6, cells, 1));
}

TEST(ApplyDividerSectionAssignment, ClampsTheSectionsAndReleasesTheClaimsOfPinnedCells) {
    PaletteConfiguration palette;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::divider)};
    palette.runningApplicationPositions = {{"COM.example.run2", 2}, {"com.example.other", 1}};
    palette.runningApplicationClaimMetadata = {{"com.example.RUN2", {"com.example.run2", "Run 2", std::nullopt}}};
    palette.deferredRunningApplicationClaimExclusions = {{"com.example.run2", {"x"}}};

    // One divider makes two sections, so 7 is clamped to 2. The claim of run2 has to go from three
    // maps, whatever spelling is stored there: COM.example.run2, com.example.RUN2 and
    // com.example.run2. The claim of the other application stays.
    applyDividerSectionAssignment(palette, 7, {running("run2", 102)}, 2);

    EXPECT_EQ(palette.runningApplicationSection, 2);
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"com.example.other", 1}}));
    EXPECT_TRUE(palette.runningApplicationClaimMetadata.empty());
    EXPECT_TRUE(palette.deferredRunningApplicationClaimExclusions.empty());
    // The last section stays "the last section" when none was set.
    EXPECT_EQ(palette.minimizedWindowSection, std::nullopt);

    // Section 1 is not the last one, so this time the value has to be stored.
    applyDividerSectionAssignment(palette, 1, {}, 1);
    EXPECT_EQ(palette.minimizedWindowSection, 1);
}

} // namespace
} // namespace zelmar
