/*
 * Checks the functions that keep, derive and compute fixed application positions. A positive
 * position counts from the leading end and a negative one from the trailing end, with 1,000,000 as
 * the largest distance either way. The first tests keep a map of claims consistent, the middle
 * ones read a claim key or bundle path from a cell, and the last ones turn displayed cells, slots
 * and drop gaps back into signed positions. Where log lines matter, a LogCapture is created before
 * the call under test.
 */
#include "layout/content/positions/application_position_claims.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

// Keeps just the storage messages containing "Clamped", so other lines on that channel do not
// disturb the counts and comparisons below.
std::vector<std::string> clampingLines(const LogCapture& capture) {
    std::vector<std::string> lines;
    for (const std::string& message : capture.messages("storage")) {
        if (message.find("Clamped") != std::string::npos) {
            lines.push_back(message);
        }
    }
    return lines;
}

TEST(UniqueFixedApplicationPositions, OnlyASideWithAValueBeyondTheRangeIsSpreadAndEachClampIsLoggedOnce) {
    struct Case {
        const char* name;
        ApplicationPositions positions;
        ApplicationPositions expected;
        std::size_t clampingLines;
    };
    // A value past the limit triggers spreading on its own side alone. In "spread", c falls back
    // to 1,000,000 and the shared 3 of a and b separates into 3 and 4, while "shared in range"
    // leaves the same pair at 3. In "trailing beyond", b is clamped onto a's -1,000,000; b keeps
    // the limit and a moves one nearer to zero. "extremes" includes the smallest 64-bit value,
    // whose negation does not fit the type.
    const std::vector<Case> cases{
        {"spread", {{"a", 3}, {"b", 3}, {"c", 2'000'000}}, {{"a", 3}, {"b", 4}, {"c", 1'000'000}}, 1},
        {"shared in range", {{"a", 3}, {"b", 3}}, {{"a", 3}, {"b", 3}}, 0},
        {"other side kept", {{"a", -5}, {"b", -5}, {"c", 2'000'000}}, {{"a", -5}, {"b", -5}, {"c", 1'000'000}}, 1},
        {"trailing beyond", {{"a", -1'000'000}, {"b", -3'000'000}}, {{"a", -999'999}, {"b", -1'000'000}}, 1},
        // The key the normalization dropped as a second claim for one application stays dropped.
        {"dropped duplicate", {{"com.Example", 3}, {"com.example", 2'000'000}}, {{"com.Example", 3}}, 0},
        {"extremes",
         {{"a", std::numeric_limits<std::int64_t>::min()}, {"b", std::numeric_limits<std::int64_t>::max()}},
         {{"a", -1'000'000}, {"b", 1'000'000}},
         2},
    };
    for (const Case& testCase : cases) {
        // A new capture per case keeps the count from including lines of earlier cases.
        LogCapture capture;
        EXPECT_EQ(uniqueFixedApplicationPositions(testCase.positions), testCase.expected) << testCase.name;
        EXPECT_EQ(clampingLines(capture).size(), testCase.clampingLines) << testCase.name;
    }
}

TEST(UniqueFixedApplicationPositions, TheClampingLineNamesTheClaimAndBothValues) {
    LogCapture capture;
    uniqueFixedApplicationPositions({{"a", 3}, {"b", 3}, {"c", 2'000'000}});
    EXPECT_EQ(clampingLines(capture),
              (std::vector<std::string>{"Clamped fixed application position for c from 2000000 to 1000000"}));
}

TEST(InsertingFixedApplicationPosition, MakesRoomOnTheRequestedSide) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> requested;
        ApplicationPositions positions;
        ApplicationPositions expected;
    };
    // Claims in the way move one step outward on the requested side: x at 2 pushes a to 3, which
    // pushes b to 4, and c stays at -1. An existing key that differs from x in letter case is
    // removed, and an unset or zero request does no more than that. In "far beyond" a already sits
    // at the limit and cannot move outward, so x ends one nearer, at -999,999.
    const std::vector<Case> cases{
        {"leading", 2, {{"a", 2}, {"b", 3}, {"c", -1}}, {{"a", 3}, {"b", 4}, {"c", -1}, {"x", 2}}},
        {"trailing", -1, {{"a", -1}}, {{"a", -2}, {"x", -1}}},
        {"replaces an equivalent key", 1, {{"X", 5}, {"a", 1}}, {{"a", 2}, {"x", 1}}},
        {"unset", std::nullopt, {{"X", 5}, {"a", 1}}, {{"a", 1}}},
        {"zero", 0, {{"x", 5}, {"a", 1}}, {{"a", 1}}},
        {"far beyond", -5'000'000, {{"a", -1'000'000}}, {{"a", -1'000'000}, {"x", -999'999}}},
    };
    for (const Case& testCase : cases) {
        LogCapture quiet;
        EXPECT_EQ(insertingFixedApplicationPosition(testCase.requested, "x", testCase.positions), testCase.expected)
            << testCase.name;
    }
}

TEST(InsertingFixedApplicationPosition, AnEmptyKeyIsIgnoredWithALineAndTheMapComesBackNormalized) {
    LogCapture capture;
    // The empty key adds nothing, but the map is still normalized: a at 0 holds no position and
    // disappears.
    EXPECT_EQ(insertingFixedApplicationPosition(std::nullopt, "", {{"a", 0}, {"b", 2}}),
              (ApplicationPositions{{"b", 2}}));
    EXPECT_EQ(insertingFixedApplicationPosition(4, "", {}), ApplicationPositions{});
    EXPECT_EQ(capture.messages("storage"),
              (std::vector<std::string>{
                  "Ignored application position request with an empty bundle identifier: position unset",
                  "Ignored application position request with an empty bundle identifier: position 4"}));
}

TEST(PinnedApplicationClaimKey, OnlySettledPinnedApplicationsHoldAClaim) {
    const PaletteItem app = pinnedItem(1, PaletteItemKind::app, "Mail");
    const Cell settled = fileCell(resolvedItem(app, "com.Example.Mail"));
    const Cell pending = fileCell(resolvedItem(app, "com.example.mail", ApplicationCustomizationOverride::pending()));
    Cell explicitKey = pending;
    // A key set on the cell is used even while the item's customization is pending, and it is
    // lowercased like a derived one.
    explicitKey.applicationClaimKey = "com.Example.Mail";
    const Cell custom =
        fileCell(resolvedItem(app, "com.example.mail", ApplicationCustomizationOverride::resolved("Mine")));
    Cell running = runningCell(runningApplication("com.example.mail", 10, 1, "Mail"));
    // Having a backing item does not turn a running cell into a pinned one, so it still yields no
    // key.
    std::get<Cell::RunningApplication>(running.content.edit()).backingItem =
        resolvedItem(app, "com.example.mail", ApplicationCustomizationOverride::fallback());

    EXPECT_EQ(pinnedApplicationClaimKey(settled), "com.example.mail");
    EXPECT_EQ(pinnedApplicationClaimKey(pending), std::nullopt);
    EXPECT_EQ(pinnedApplicationClaimKey(explicitKey), "com.example.mail");
    // The custom identifier takes the place of the bundle identifier here, under a prefix of its
    // own.
    EXPECT_EQ(pinnedApplicationClaimKey(custom), "customAppId:TWluZQ==");
    EXPECT_EQ(pinnedApplicationClaimKey(running), std::nullopt);
    EXPECT_EQ(pinnedApplicationClaimKey(itemCell(pinnedItem(2, PaletteItemKind::folder, "Docs"))), std::nullopt);
    EXPECT_EQ(pinnedApplicationClaimKey(savedCell("com.example.saved", 1)), std::nullopt);
}

TEST(ApplicationBundlePath, IsTheStandardizedBundleOfAResolvedApplicationOrOfARunningOne) {
    const PaletteItem app = pinnedItem(1, PaletteItemKind::app, "Mail");
    ResolvedItem withIcon = resolvedItem(app, "com.example.mail");
    withIcon.iconSource = std::string("/Applications/Tools/../Mail.app");
    ResolvedItem missing = resolvedItem(app, "com.example.mail");
    missing.status = ResolvedItem::Status::missing;
    RunningApplicationDescriptor fromExecutable = runningApplication("com.example.x", 10, 1, "X");
    // Without a bundle URL the path has to come from the executable, by going up to the enclosing
    // X.app folder.
    fromExecutable.bundleURL.reset();
    fromExecutable.executableURL = Url::fileURL("/Applications/X.app/Contents/MacOS/X");

    EXPECT_EQ(applicationBundlePath(fileCell(resolvedItem(app, "com.example.mail"))), "/Items/Mail.app");
    // The icon source wins over the item's own /Items/Mail.app, and resolving ".." removes "Tools"
    // from the path.
    EXPECT_EQ(applicationBundlePath(fileCell(withIcon)), "/Applications/Mail.app");
    EXPECT_EQ(applicationBundlePath(fileCell(missing)), std::nullopt);
    EXPECT_EQ(applicationBundlePath(runningCell(fromExecutable)), "/Applications/X.app");
    EXPECT_EQ(applicationBundlePath(itemCell(pinnedItem(2, PaletteItemKind::folder, "Docs"))), std::nullopt);
    EXPECT_EQ(applicationBundlePath(savedCell("com.example.saved")), std::nullopt);
}

TEST(IsOutsideClaimKeys, ComparesNormalizedKeys) {
    EXPECT_FALSE(isOutsideClaimKeys("com.Example.Mail", {"com.example.mail"}));
    EXPECT_TRUE(isOutsideClaimKeys("com.example.notes", {"com.example.mail"}));
}

TEST(ApplicationPositionsFromDisplayedCells, ClaimsTakeTheSlotOfTheirCellOnTheirSide) {
    PaletteConfiguration palette;
    palette.includesRunningApplications = true;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::folder, "B"),
                     pinnedItem(3, PaletteItemKind::divider), pinnedItem(4, PaletteItemKind::folder, "C")};
    palette.runningApplicationPositions = {
        {"com.example.first", 4}, {"com.example.third", -1}, {"com.example.other", 2}};
    const Cell handoff{Cell::Handoff{{"Notes", std::nullopt, std::nullopt, HandoffSourceDevice::iPad, std::nullopt}},
                       CellID::handoff()};
    // In the first section, third has B and unclaimed behind it, so it becomes -3; unclaimed takes
    // up a slot although it holds no claim. first leads the section and goes from 4 to 1. other
    // stands first behind the divider, yet keeps its configured 2.
    const std::vector<Cell> cells{runningCell(runningApplication("com.example.first", 10, 1, "First")),
                                  itemCell(palette.items[0]),
                                  handoff,
                                  savedCell("com.example.third"),
                                  itemCell(palette.items[1]),
                                  runningCell(runningApplication("com.example.unclaimed", 11, 2, "Unclaimed")),
                                  itemCell(palette.items[2]),
                                  runningCell(runningApplication("com.example.other", 12, 3, "Other")),
                                  itemCell(palette.items[3])};

    EXPECT_EQ(applicationPositionsFromDisplayedCells(cells, palette),
              (ApplicationPositions{{"com.example.first", 1}, {"com.example.third", -3}, {"com.example.other", 2}}));

    palette.includesRunningApplications = false;
    // With running applications switched off, the displayed cells have no effect on the configured
    // positions.
    EXPECT_EQ(applicationPositionsFromDisplayedCells(cells, palette), palette.runningApplicationPositions);
}

TEST(ApplicationPositionForSlot, CountsTheSecondHalfFromTheTrailingEndWhenEndAware) {
    struct Case {
        std::int64_t slot;
        std::int64_t count;
        SlotCounting counting;
        std::int64_t expected;
    };
    // The slot is held between 1 and the count, so 5 of 4 gives 4, and an empty line still gives
    // 1. With endAware, a slot past the middle becomes slot - count - 1: 3 of 4 is 3 - 4 - 1 = -2,
    // while 3 of 5 is the middle and stays 3. The distance limit applies as well, as 1,500,000 of
    // 2,000,000 shows.
    for (const Case& testCase :
         {Case{3, 4, SlotCounting::endAware, -2}, Case{2, 4, SlotCounting::endAware, 2},
          Case{5, 4, SlotCounting::plain, 4}, Case{0, 0, SlotCounting::plain, 1}, Case{3, 5, SlotCounting::endAware, 3},
          Case{-4, 3, SlotCounting::endAware, 1}, Case{1'500'000, 2'000'000, SlotCounting::plain, 1'000'000},
          Case{500'000, 3'000'000, SlotCounting::endAware, 500'000},
          Case{2'500'000, 3'000'000, SlotCounting::endAware, -500'001}}) {
        EXPECT_EQ(applicationPositionForSlot(testCase.slot, testCase.count, testCase.counting), testCase.expected)
            << testCase.slot << " of " << testCase.count;
    }
}

TEST(ApplicationPositionForGap, NamesTheGapFromTheSideTheDraggedApplicationKeepsTo) {
    struct Case {
        std::int64_t gap;
        std::vector<std::optional<std::int64_t>> positions;
        std::int64_t initial;
        std::int64_t initialSlot;
        std::int64_t expected;
    };
    const std::vector<std::optional<std::int64_t>> none(3);
    // A gap is named gap + 1 from the leading end or gap - count - 1 from the trailing end. Two
    // neighbours on one side decide: gap 2 in {1, -2, -1} gives 2 - 3 - 1 = -2, although the
    // dragged application was leading. Among cells without positions the initial side holds,
    // except that a trailing application from slot 3 dropped in gap 0 becomes 1, where one from
    // slot 1 gives -4. Gaps -5 and 50 are pulled in to 0 and 3.
    for (const Case& testCase :
         {Case{3, none, -1, 1, -1}, Case{0, none, -1, 1, -4}, Case{0, none, -1, 3, 1}, Case{0, none, 2, 1, 1},
          Case{3, none, 2, 1, 4}, Case{2, {1, -2, -1}, 1, 1, -2}, Case{1, {1, 2, -1}, -1, 3, 2},
          Case{-5, none, 2, 1, 1}, Case{50, none, 2, 1, 4}, Case{2, {2, 3}, 1, 1, 3}, Case{0, {1, 2, 3}, -1, 4, 1},
          Case{3, {1, 2, 3}, -1, 4, -1}, Case{0, {}, 1, 1, 1}, Case{1, {-2, -1}, 1, 1, -2}}) {
        EXPECT_EQ(applicationPositionForGap(testCase.gap, testCase.positions, testCase.initial, testCase.initialSlot),
                  testCase.expected)
            << "gap " << testCase.gap << ", initial " << testCase.initial << ", slot " << testCase.initialSlot;
    }
}

} // namespace
} // namespace zelmar
