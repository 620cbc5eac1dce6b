/*
 * Checks how a palette's cell list is rearranged and then written back into the saved
 * configuration. The tests build a PaletteConfiguration and a PaletteContentPlacement by hand,
 * call one operation and compare the resulting order, names or positions. One group moves
 * displayed cells while hidden ones stay in the list, a second merges configured items into the
 * cells, and a third runs applyToConfiguration, which changes the configuration passed to it. In
 * the written results a positive position counts from the leading end and a negative one from the
 * trailing end, both starting at one.
 */
#include "layout/content/palette_content_placement.h"

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "support/palette/palette_content_fixtures.h"

namespace zelmar {
namespace {

using namespace test_support;

// Reduces the configuration to its item order, so that a write-back test can check order apart
// from the saved positions.
std::vector<Uuid> itemIDs(const PaletteConfiguration& palette) {
    std::vector<Uuid> ids;
    for (const PaletteItem& item : palette.items) {
        ids.push_back(item.id);
    }
    return ids;
}

// Lists the positions in the order of palette.items, not of the cells, so expected values must be
// read against the item order after the write-back.
std::vector<std::int64_t> savedPositions(const PaletteConfiguration& palette) {
    std::vector<std::int64_t> positions;
    for (const PaletteItem& item : palette.items) {
        positions.push_back(item.savedPosition);
    }
    return positions;
}

// Turns the displayed IDs into readable names by looking each one up in `known`. An ID missing
// there appears as its own description, so a mismatch shows up in the failure output instead of
// dereferencing the end iterator.
Names displayedNames(const PaletteContentPlacement& placement, const std::vector<Cell>& known) {
    Names result;
    for (const CellID& id : placement.displayedIDs()) {
        const auto cell = std::ranges::find(known, id, &Cell::id);
        result.push_back(cell != known.end() ? cellName(*cell) : id.description());
    }
    return result;
}

// Builds a cell that belongs to no configured item, for checking that such a cell is not counted
// when positions are written.
Cell handoffCell() {
    return Cell{Cell::Handoff{{"Notes", std::nullopt, std::nullopt, HandoffSourceDevice::mac, std::nullopt}},
                CellID::handoff()};
}

// A running application without pinned item that holds the claim `key`.
Cell claimCell(const RunningApplicationDescriptor& application, const std::string& key) {
    // The key serves as both the cell's ID and its claim, so the position stored under that key
    // can be found from the cell.
    Cell cell{Cell::RunningApplication{application, std::nullopt}, CellID::applicationBundle(key)};
    cell.applicationClaimKey = key;
    return cell;
}

// Shares five configured cells between the move tests. Hidden cells are expressed by leaving them
// out of the displayed list while they remain in the full list.
class PaletteContentPlacementMove : public ::testing::Test {
protected:
    // A, H (hidden), B, divider D, C.
    PaletteItem a = pinnedItem(1, PaletteItemKind::folder, "A");
    PaletteItem h = pinnedItem(2, PaletteItemKind::folder, "H");
    PaletteItem b = pinnedItem(3, PaletteItemKind::folder, "B");
    PaletteItem d = pinnedItem(4, PaletteItemKind::divider);
    PaletteItem c = pinnedItem(5, PaletteItemKind::folder, "C");
    // Must stay declared after the five items, because members are initialized in declaration
    // order and these cells are built from them.
    std::vector<Cell> cells{itemCell(a), itemCell(h), itemCell(b), itemCell(d), itemCell(c)};

    // Takes the full list and the displayed cells separately. Passing a cell in `items` but not in
    // `displayed` makes it hidden; the displayed order is taken as given and not checked against
    // `items`.
    PaletteContentPlacement placement(std::vector<Cell> items, std::vector<Cell> displayed) const {
        PaletteContentPlacement made;
        made.items = std::move(items);
        std::vector<CellID> ids;
        for (const Cell& cell : displayed) {
            ids.push_back(cell.id);
        }
        made.displayedItemIDs = ids;
        return made;
    }
};

// The target index counts displayed cells, with the moved cell already taken out, while the change
// is made in the full list.
TEST_F(PaletteContentPlacementMove, AMovedCellLandsBeforeTheCellItNowPrecedesAndHiddenCellsStay) {
    const PaletteContentPlacement start = placement(cells, {cells[0], cells[2], cells[3], cells[4]});

    // Without C the displayed cells are A, B and the divider, so index 1 means before B. In the
    // full list C therefore lands after the hidden H, which keeps its place behind A.
    const PaletteContentPlacement movedC = start.moveItem(cells[4].id, 1);
    EXPECT_EQ(names(movedC.items), (Names{"A", "H", "C", "B", "|"}));
    EXPECT_EQ(displayedNames(movedC, cells), (Names{"A", "C", "B", "|"}));
    EXPECT_EQ(movedC.movedItemID, cells[4].id);

    // Taking A out leaves B, the divider and C, so index 2 is before C and carries A across the
    // divider into the next section.
    const PaletteContentPlacement movedA = start.moveItem(cells[0].id, 2);
    EXPECT_EQ(names(movedA.items), (Names{"H", "B", "|", "A", "C"}));
    EXPECT_EQ(displayedNames(movedA, cells), (Names{"B", "|", "A", "C"}));
}

// With no displayed cell after the target, there is nothing to land before, so the section's end
// decides the place in the full list.
TEST_F(PaletteContentPlacementMove, ACellMovedToTheEndOfASectionGoesAfterItsHiddenCellsBeforeTheDivider) {
    const std::vector<Cell> items{cells[0], cells[2], cells[1], cells[3], cells[4]};
    const PaletteContentPlacement start = placement(items, {cells[0], cells[2]});

    // Taking A out leaves B as the one displayed cell, so 5 is clamped to 1. A then goes behind
    // the hidden H but stops before the divider, although the divider itself is not displayed.
    const PaletteContentPlacement moved = start.moveItem(cells[0].id, 5);

    EXPECT_EQ(names(moved.items), (Names{"B", "H", "A", "|", "C"}));
    EXPECT_EQ(displayedNames(moved, cells), (Names{"B", "A"}));
}

TEST_F(PaletteContentPlacementMove, TargetsOutsideTheDisplayedCellsAreClampedAndUnknownOrUnmovedCellsChangeNothing) {
    const PaletteContentPlacement start = placement(cells, {cells[0], cells[2], cells[3], cells[4]});

    // An index of -3 is clamped to 0, which puts C in front of A.
    EXPECT_EQ(names(start.moveItem(cells[4].id, -3).items), (Names{"C", "A", "H", "B", "|"}));
    // A divider moved past the end ends the list.
    EXPECT_EQ(names(start.moveItem(cells[3].id, 1'000'000).items), (Names{"A", "H", "B", "C", "|"}));
    // B already stands at displayed index 1. Comparing whole placements, not just names, shows
    // that the move leaves no other trace either.
    EXPECT_EQ(start.moveItem(cells[2].id, 1), start);
    // Index 0 is a valid target, so it is the unknown ID alone that turns this move into no
    // change.
    EXPECT_EQ(start.moveItem(runningCell(runningApplication("com.example.x", 9, 1, "X")).id, 0), start);
}

// Both dropped items point to the same application, but there is one running cell to take over.
// The first item replaces it and the second gets a cell of its own, so "run:Mail" disappears and
// "Mail" appears twice at index 1.
TEST(PaletteContentPlacementPlacedItems, ADroppedApplicationTakesOverItsRunningCellAtTheInsertionIndex) {
    PaletteConfiguration palette;
    const PaletteItem folder = pinnedItem(1, PaletteItemKind::folder, "A");
    const PaletteItem first = pinnedItem(2, PaletteItemKind::app, "Mail");
    const PaletteItem second = pinnedItem(3, PaletteItemKind::app, "Mail");
    palette.items = {folder, first, second};
    RunningApplicationDescriptor mail = runningApplication("com.example.mail", 10, 1, "Mail");
    // The dropped items are not resolved and bring no bundle identifier here, so the bundle
    // location is what ties them to the running application.
    mail.bundleURL = Url::fileURL("/Items/Mail.app", DirectoryHint::isDirectory);
    PaletteContentPlacement placement;
    placement.items = {itemCell(folder), runningCell(mail),
                       runningCell(runningApplication("com.example.notes", 11, 2, "Notes"))};
    placement.insertionIndex = 1;

    const std::vector<Cell> placed = placement.placedItems(palette, {first, second});

    // Only the first of two items of one application takes its running cell over.
    EXPECT_EQ(names(placed), (Names{"A", "Mail", "Mail", "run:Notes"}));
}

// The running Mail cell is removed because its item is configured, yet no Mail cell replaces it
// without an index. "Gone" has a cell but is not in palette.items, so it is dropped as well.
TEST(PaletteContentPlacementPlacedItems, WithoutAnInsertionIndexNothingIsInsertedButTakeOversStillApply) {
    PaletteConfiguration palette;
    const PaletteItem folder = pinnedItem(1, PaletteItemKind::folder, "A");
    const PaletteItem mailItem = pinnedItem(2, PaletteItemKind::app, "Mail");
    const PaletteItem gone = pinnedItem(3, PaletteItemKind::folder, "Gone");
    palette.items = {folder, mailItem};
    RunningApplicationDescriptor mail = runningApplication("com.example.mail", 10, 1, "Mail");
    mail.bundleURL = Url::fileURL("/Items/Mail.app", DirectoryHint::isDirectory);
    PaletteContentPlacement placement;
    placement.items = {itemCell(folder), runningCell(mail),
                       runningCell(runningApplication("com.example.notes", 11, 2, "Notes")), itemCell(gone)};

    EXPECT_EQ(names(placement.placedItems(palette, {mailItem})), (Names{"A", "run:Notes"}));
}

// Here the pinned cell is already resolved to a bundle identifier, and that identifier decides
// which saved application is a duplicate.
TEST(PaletteContentPlacementPlacedItems, SettledIdentitiesTakeOverAndPinnedClaimsDropSavedApplications) {
    PaletteConfiguration palette;
    const PaletteItem pinned = pinnedItem(1, PaletteItemKind::app, "Tool");
    const PaletteItem gone = pinnedItem(2, PaletteItemKind::folder, "Gone");
    palette.items = {pinned};
    PaletteContentPlacement placement;
    // The saved "com.example.TOOL" differs from the pinned identifier in case only, so its removal
    // shows that claims are compared without regard to case.
    placement.items = {fileCell(resolvedItem(pinned, "com.example.tool")), itemCell(gone),
                       savedCell("com.example.TOOL", 1), savedCell("com.example.other", 2)};

    // No insertion: the saved application the pinned item claims and the unconfigured item drop out.
    EXPECT_EQ(names(placement.placedItems(palette, {})), (Names{"Tool", "saved:com.example.other"}));
}

// A provisional cell stands for an item that has not been resolved yet. Its content type follows
// the item's kind, and details already known from a cell for the same application are reused.
TEST(PaletteContentPlacementPlacedItems, ProvisionalCellsFollowTheirKindAndBorrowFromATwin) {
    PaletteContentPlacement placement;
    const PaletteItem shown = pinnedItem(1, PaletteItemKind::app, "Mail");
    ResolvedItem twin = resolvedItem(shown, "com.example.mail", ApplicationCustomizationOverride::resolved("Custom"));
    placement.items = {fileCell(twin)};
    const auto displayName = [](const Url& url) { return "Shown " + url.lastPathComponent(); };

    const Cell folder = placement.provisionalCell(pinnedItem(2, PaletteItemKind::folder, "Docs"), displayName);
    // The reference points into `folder`, so that cell must outlive it. std::get throws if the
    // content is not a file, which fails the test.
    const auto& folderItem = std::get<Cell::File>(folder.content.value()).resolved;
    EXPECT_EQ(folderItem.displayName, "Shown Docs");
    EXPECT_EQ(folderItem.applicationCustomizationOverride, ApplicationCustomizationOverride::pending());

    // No name function is passed, so the name falls back to the last path component, "Mail.app".
    // The identifier and the settled customization come from the twin, which has a different item
    // ID but the same application.
    const Cell application = placement.provisionalCell(pinnedItem(3, PaletteItemKind::app, "Mail"));
    const auto& applicationItem = std::get<Cell::File>(application.content.value()).resolved;
    EXPECT_EQ(applicationItem.displayName, "Mail.app");
    EXPECT_EQ(applicationItem.applicationBundleIdentifier, "com.example.mail");
    EXPECT_EQ(applicationItem.applicationCustomizationOverride, ApplicationCustomizationOverride::resolved("Custom"));

    EXPECT_TRUE(std::holds_alternative<Cell::Divider>(
        placement.provisionalCell(pinnedItem(4, PaletteItemKind::divider)).content.value()));
    EXPECT_TRUE(std::holds_alternative<Cell::Trash>(
        placement.provisionalCell(pinnedItem(5, PaletteItemKind::trash)).content.value()));
}

// Items that have cells are redistributed among the slots they already occupied, and an item
// without a cell keeps its slot. C, B and A fill slots 0, 1 and 3 in cell order, while D stays in
// slot 2.
TEST(PaletteContentPlacementWriteBack, ItemsTakeTheCellOrderInTheirSlotsAndTheirPlaceFromTheirSide) {
    PaletteConfiguration palette;
    // A counts from the leading end, B from the trailing end, C from the leading end; D has no cell.
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A", 4), pinnedItem(2, PaletteItemKind::folder, "B", -1),
                     pinnedItem(4, PaletteItemKind::folder, "D"), pinnedItem(3, PaletteItemKind::folder, "C", 2)};
    PaletteContentPlacement placement;
    placement.items = {itemCell(palette.items[3]), itemCell(palette.items[1]), itemCell(palette.items[0]),
                       itemCell(palette.items[1])};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(itemIDs(palette), (std::vector<Uuid>{uuidNumber(3), uuidNumber(2), uuidNumber(4), uuidNumber(1)}));
    // Four cells were counted, the second occurrence of B among them.
    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{1, -3, 1, 3}));
}

// The stored position's sign selects the end to count from, and its old size does not matter. B at
// place 2 of 3 turns from -9 into 2 - 3 - 1 = -2.
TEST(PaletteContentPlacementWriteBack, EachItemKeepsToItsSideAndASignEntryOverridesIt) {
    PaletteConfiguration palette;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A", 7), pinnedItem(2, PaletteItemKind::folder, "B", -9),
                     pinnedItem(3, PaletteItemKind::folder, "C", 1)};
    PaletteContentPlacement placement;
    placement.items = {itemCell(palette.items[0]), itemCell(palette.items[1]), itemCell(palette.items[2])};

    // Writing to a copy keeps the original positions for the second half of the test.
    PaletteConfiguration written = palette;
    placement.applyToConfiguration(written);
    EXPECT_EQ(savedPositions(written), (std::vector<std::int64_t>{1, -2, 3}));

    palette.items.edit()[2].savedPosition = 3;
    // The entry contributes its sign, not its size: C is last of three, so it becomes -1 and not
    // -5, even though its stored position is positive.
    placement.savedPositionSigns = {{uuidNumber(3), -5}};
    placement.applyToConfiguration(palette);
    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{1, -2, -1}));
}

// Of the four cells, two count. A is forced to the trailing side and gets 1 - 2 - 1 = -2, and B
// gets 2; counting the other two cells would give -4 and 4.
TEST(PaletteContentPlacementWriteBack, TheHandoffCellAndExcludedCellsTakeNoSlot) {
    PaletteConfiguration palette;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A", 3), pinnedItem(2, PaletteItemKind::folder, "B")};
    const Cell window = runningCell(runningApplication("com.example.window", 9, 1, "Window"));
    PaletteContentPlacement placement;
    placement.items = {itemCell(palette.items[0]), handoffCell(), window, itemCell(palette.items[1])};
    placement.placementExcludedItemIDs = {window.id};
    placement.savedPositionSigns = {{uuidNumber(1), -5}};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{-2, 2}));
}

// Positions are counted within one section, between dividers, and not over the whole palette. The
// first section has four cells, so "leading" at place 3 gets 3 and "trailing" at place 2 gets 2 -
// 4 - 1 = -3.
TEST(PaletteContentPlacementWriteBack, ApplicationsInTheRunningSectionTakeThePositionOfTheirCellOnTheirSide) {
    PaletteConfiguration palette;
    palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::folder, "B"),
                     pinnedItem(3, PaletteItemKind::divider), pinnedItem(4, PaletteItemKind::folder, "C")};
    palette.includesRunningApplications = true;
    palette.runningApplicationPositions = {
        {"com.example.leading", 1}, {"com.example.trailing", -4}, {"com.example.elsewhere", 1}};
    PaletteContentPlacement placement;
    placement.items = {itemCell(palette.items[0]),
                       runningCell(runningApplication("com.example.trailing", 10, 1, "Trailing")),
                       runningCell(runningApplication("com.example.leading", 11, 2, "Leading")),
                       itemCell(palette.items[1]),
                       itemCell(palette.items[2]),
                       runningCell(runningApplication("com.example.elsewhere", 12, 3, "Elsewhere")),
                       itemCell(palette.items[3])};

    // Kept because the first write-back changes the stored positions, and the second case must
    // start from the same values.
    const PaletteConfiguration before = palette;
    placement.applyToConfiguration(palette);
    EXPECT_EQ(
        palette.runningApplicationPositions,
        (ApplicationPositions{{"com.example.elsewhere", 1}, {"com.example.leading", 3}, {"com.example.trailing", -3}}));

    // A running section number beyond the sections counts as the last one.
    PaletteConfiguration beyond = before;
    // One divider makes two sections, so 7 is reduced to 2 and stored that way. The two
    // applications in the first section now lie outside the running section and keep 1 and -4.
    beyond.runningApplicationSection = 7;
    placement.applyToConfiguration(beyond);
    EXPECT_EQ(
        beyond.runningApplicationPositions,
        (ApplicationPositions{{"com.example.elsewhere", 1}, {"com.example.leading", 1}, {"com.example.trailing", -4}}));
    EXPECT_EQ(beyond.runningApplicationSection, 2);
}

// The same cell order is written once for each side. Place 3 of 4 is 3 from the leading end and 3
// - 4 - 1 = -2 from the trailing end.
TEST(PaletteContentPlacementWriteBack, AClaimDraggedToTheThirdOfFourCellsKeepsItsSide) {
    for (const auto& [stored, expected] : {std::pair{2, 3}, std::pair{-1, -2}}) {
        PaletteConfiguration palette;
        palette.includesRunningApplications = true;
        palette.items = {pinnedItem(1, PaletteItemKind::folder, "A"), pinnedItem(2, PaletteItemKind::folder, "B"),
                         pinnedItem(3, PaletteItemKind::folder, "C")};
        palette.runningApplicationPositions = {{"com.example.dragged", stored}};
        PaletteContentPlacement placement;
        placement.items = {
            itemCell(palette.items[0]), itemCell(palette.items[1]),
            claimCell(runningApplication("com.example.dragged", 10, 1, "Dragged"), "com.example.dragged"),
            itemCell(palette.items[2])};

        placement.applyToConfiguration(palette);

        // The stored value is added to the failure message to tell which of the two cases failed.
        EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"com.example.dragged", expected}}))
            << stored;
    }
}

// When the cells equal the baseline, nothing was rearranged, so positions such as the pinned
// item's 5 must survive even though its cell is second. The entry for "com.example.Pinned" still
// goes, because a pinned item claims that application, again regardless of case.
TEST(PaletteContentPlacementWriteBack, AnUnmovedBaselineOnlyDropsThePositionsOfPinnedApplications) {
    PaletteConfiguration palette;
    palette.items = {pinnedItem(1, PaletteItemKind::app, "Pinned", 5), pinnedItem(2, PaletteItemKind::folder, "B")};
    palette.includesRunningApplications = true;
    palette.runningApplicationPositions = {{"com.example.Pinned", 2}, {"com.example.saved", 1}};
    PaletteContentPlacement placement;
    placement.items = {savedCell("com.example.saved"), fileCell(resolvedItem(palette.items[0], "com.example.pinned")),
                       itemCell(palette.items[1])};
    placement.runtimePlacementBaseline = placement.items;
    const PaletteConfiguration before = palette;

    placement.applyToConfiguration(palette);

    EXPECT_EQ(palette.items, before.items);
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"com.example.saved", 1}}));

    // Once something moved, saved applications take no slot against the baseline.
    std::swap(placement.items[1], placement.items[2]);
    placement.applyToConfiguration(palette);
    EXPECT_EQ(itemIDs(palette), (std::vector<Uuid>{uuidNumber(2), uuidNumber(1)}));
    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"com.example.saved", 1}}));
}

// The application is recorded under its custom claim instead of its bundle identifier, so the
// position already stored under that claim stays attached to it.
TEST(PaletteContentPlacementWriteBack, ARunningCustomApplicationLeavesItsDescriptorUnderItsClaim) {
    PaletteConfiguration palette;
    const std::string claim = "customAppId:Q3VzdG9t";
    palette.runningApplicationPositions = {{claim, 1}};
    RunningApplicationDescriptor custom = runningApplication("com.example.custom", 10, 1, "Custom");
    // Leaves the application without a bundle location, so the recorded identity rests on the
    // bundle identifier and the settled customization.
    custom.bundleURL.reset();
    custom.applicationCustomizationOverride = ApplicationCustomizationOverride::resolved("Custom");
    PaletteContentPlacement placement;
    placement.items = {runningCell(custom)};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(palette.runningApplicationClaimMetadata,
              (ClaimMetadata{{claim, {"com.example.custom", "Custom", std::nullopt}}}));
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{claim, 1}}));
}

// The dropped item is already in the configuration, at its end, but has no cell yet. Passing it as
// inserted gives it place 1 between A and B, and the positions are counted with it included.
TEST(PaletteContentPlacementWriteBack, InsertedItemsMoveToTheInsertionIndex) {
    PaletteConfiguration palette;
    const PaletteItem a = pinnedItem(1, PaletteItemKind::folder, "A");
    const PaletteItem b = pinnedItem(2, PaletteItemKind::folder, "B");
    const PaletteItem dropped = pinnedItem(3, PaletteItemKind::folder, "New");
    palette.items = {a, b, dropped};
    PaletteContentPlacement placement;
    placement.items = {itemCell(a), itemCell(b)};
    placement.insertionIndex = 1;

    placement.applyToConfiguration(palette, {dropped});

    EXPECT_EQ(itemIDs(palette), (std::vector<Uuid>{uuidNumber(1), uuidNumber(3), uuidNumber(2)}));
    EXPECT_EQ(savedPositions(palette), (std::vector<std::int64_t>{1, 2, 3}));
}

// Two entries share ID 1 while there is one cell for it. The later entry is removed, and the order
// of the remaining two follows the cells.
TEST(PaletteContentPlacementWriteBack, AConfigurationWithARepeatedItemKeepsItsFirstOccurrence) {
    PaletteConfiguration palette;
    const PaletteItem a = pinnedItem(1, PaletteItemKind::folder, "A");
    const PaletteItem b = pinnedItem(2, PaletteItemKind::folder, "B");
    palette.items = {a, b, pinnedItem(1, PaletteItemKind::folder, "Again")};
    PaletteContentPlacement placement;
    placement.items = {itemCell(b), itemCell(a)};

    placement.applyToConfiguration(palette);

    EXPECT_EQ(itemIDs(palette), (std::vector<Uuid>{uuidNumber(2), uuidNumber(1)}));
    // The IDs alone cannot tell the two entries apart, so the path confirms that the data of the
    // first one was kept.
    EXPECT_EQ(palette.items[1].path, "/Items/A");
}

} // namespace
} // namespace zelmar
