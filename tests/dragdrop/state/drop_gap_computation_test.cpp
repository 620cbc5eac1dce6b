/*
 * Checks how resolveDropMeaning turns a pointer position into an insertion at a gap, a targeted
 * item or no drop. The tests take cell frames from the same PaletteMetrics they pass in and place
 * the pointer relative to those frames, so expectations follow the layout and not fixed
 * coordinates. The boolean after the items selects insertion when true and targeting when false,
 * though an empty palette can take insertions in both modes. Further tests cover a gap that is
 * already open, names below icons and pointers that are not finite.
 */
#include "dragdrop/state/drop_gap_computation.h"

#include "layout/geometry/presentation/empty_placeholder_geometry.h"

#include "support/layout/non_finite_numbers.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Kind = PaletteLayoutItemKind;
using ID = PalettePresentationItemID;

// The number must be a single digit: it completes the last group of the identifier, and a longer
// one would not parse. Different digits give the items different identities, which the targeting
// tests compare.
DropZoneItem zone(int number, bool targetable = true, Kind kind = Kind::item()) {
    return {ID::paletteItem(Uuid::fromString("00000000-0000-0000-0000-00000000000" + std::to_string(number)).value()),
            targetable, kind};
}

PaletteMetrics metrics(bool horizontal = true, bool names = false) {
    PaletteMetricsInputs inputs;
    inputs.isHorizontal = horizontal;
    inputs.showNames = names;
    inputs.nameLineLimit = names ? 2 : 1;
    return PaletteMetrics(inputs);
}

// The gaps of a three-cell palette, from before the first cell to after the last: one more than
// there are cells.
const GapIndices kAll{0, 1, 2, 3};

TEST(DropGapComputationTest, InsertionsLandBeforeTheFirstCentreBeyondThePointer) {
    const PaletteMetrics m = metrics();
    const std::vector<DropZoneItem> items{zone(1), zone(2), zone(3)};
    const std::vector<Rect> cells = m.cellFrames(std::vector<Kind>(3, Kind::item()));
    struct Case {
        double x;
        GapIndices allowed;
        DropMeaning expected;
    };
    // One point before the first centre gives gap 0 and one point after it gives gap 1. A pointer
    // exactly on the second centre already counts as past it and gives gap 2. In the last row the
    // pointer means gap 1, which is not among {0, 3}, so the result is no drop and not the nearest
    // allowed gap.
    const Case cases[] = {
        {cells[0].midX() - 1, kAll, DropMeaning::insert(0, 2)}, {cells[0].midX() + 1, kAll, DropMeaning::insert(1, 2)},
        {cells[1].midX(), kAll, DropMeaning::insert(2, 2)},     {cells[2].maxX() + 40, kAll, DropMeaning::insert(3, 2)},
        {cells[0].midX() + 1, {0, 3}, DropMeaning::none()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.x);
        // The 2 is the number of items being dropped and comes back as the second number of the
        // insertion.
        EXPECT_EQ(resolveDropMeaning(m, items, true, std::nullopt, 2, test.x, 10, test.allowed), test.expected);
    }
}

TEST(DropGapComputationTest, AShownGapHoldsStillUnderThePointerAndShiftsTheCellsBehindIt) {
    const PaletteMetrics m = metrics();
    const std::vector<DropZoneItem> items{zone(1), zone(2), zone(3)};
    const std::vector<Rect> cells = m.cellFrames(std::vector<Kind>(3, Kind::item()));
    // The open gap sits before the second cell and is two items wide, while the calls below drop
    // one item. The shift thus follows the width of the gap shown, and the result carries the
    // count passed in.
    const GapState gap{1, 2, Kind::item()};
    // Each of the two items in the gap takes one cell length and one spacing.
    const double gapLength = 2 * (m.scaledSpacing() + m.cellLength(Kind::item()));
    // Inside the gap: its start, so gap 1 again.
    EXPECT_EQ(resolveDropMeaning(m, items, true, gap, 1, cells[1].minX() + gapLength / 2, 10, kAll),
              DropMeaning::insert(1, 1));
    // Past the gap, the pointer is mapped back by the gap's length.
    EXPECT_EQ(resolveDropMeaning(m, items, true, gap, 1, cells[1].midX() + gapLength + 1, 10, kAll),
              DropMeaning::insert(2, 1));
    // The same pointer with no gap open: nothing is subtracted, so it lies beyond the third cell's
    // centre and means gap 3. With the gap it is mapped back to one point past the second centre,
    // which means gap 2.
    EXPECT_EQ(resolveDropMeaning(m, items, true, std::nullopt, 1, cells[1].midX() + gapLength + 1, 10, kAll),
              DropMeaning::insert(3, 1));
}

TEST(DropGapComputationTest, TargetsAreTheDrawnCellsThatMayTakeADrop) {
    const PaletteMetrics m = metrics();
    // The spacer and the divider are marked targetable on purpose: their kind alone has to rule
    // them out. The second cell is an ordinary item refused by its flag.
    const std::vector<DropZoneItem> items{zone(1), zone(2, false),
                                          zone(3, true, Kind::spacer(PaletteSpacerKind::regular)),
                                          zone(4, true, Kind::divider()), zone(5)};
    std::vector<Kind> kinds;
    // The kinds keep the order of the items, so cells[i] is the frame of items[i].
    for (const DropZoneItem& item : items) {
        kinds.push_back(item.layoutItemKind);
    }
    const std::vector<Rect> cells = m.cellFrames(kinds);
    ASSERT_EQ(cells[0].height(), m.thickness()) << "one shape for drawn cells and hit rectangles";
    struct Case {
        const char* name;
        Point point;
        DropMeaning expected;
    };
    // The lower bound of a cell is exclusive: half a point before maxY still hits, maxY itself
    // does not. Half a point before the first cell's minX falls in the end padding and misses as
    // well.
    const Case cases[] = {
        {"a targetable cell", {cells[0].midX(), cells[0].midY()}, DropMeaning::targetItem(items[0].id)},
        {"its last row", {cells[0].midX(), cells[0].maxY() - 0.5}, DropMeaning::targetItem(items[0].id)},
        {"below the cell", {cells[0].midX(), cells[0].maxY()}, DropMeaning::none()},
        {"a cell that takes no drop", {cells[1].midX(), 10}, DropMeaning::none()},
        {"a spacer", {cells[2].midX(), 10}, DropMeaning::none()},
        {"a divider", {cells[3].midX(), 10}, DropMeaning::none()},
        {"the end padding", {cells[0].minX() - 0.5, 10}, DropMeaning::none()},
        {"the last cell", {cells[4].midX(), 10}, DropMeaning::targetItem(items[4].id)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(resolveDropMeaning(m, items, false, std::nullopt, 1, test.point.x, test.point.y, kAll),
                  test.expected);
    }
}

TEST(DropGapComputationTest, AVerticalPalettesNameBelowTheIconIsPartOfItsCell) {
    const PaletteMetrics m = metrics(false, true);
    const std::vector<DropZoneItem> items{zone(1, true, Kind::namedItem("A Folder"))};
    const Rect cell = m.cellFrames(std::vector<Kind>{Kind::namedItem("A Folder")})[0];
    // One point inside the far end of the cell, where the name lies below the icon. A hit area
    // that covered just the icon would miss it.
    EXPECT_EQ(resolveDropMeaning(m, items, false, std::nullopt, 1, cell.midX(), cell.maxY() - 1, kAll),
              DropMeaning::targetItem(items[0].id));
}

TEST(DropGapComputationTest, AnEmptyPaletteTakesInsertionsOverItsPlaceholder) {
    const PaletteMetrics m = metrics();
    const Rect placeholder = placeholderFrame(m, 2);
    const Point inside{placeholder.midX(), placeholder.midY()};
    const Point outside{placeholder.maxX() + 10, placeholder.maxY() + 10};
    // In targeting mode the pointer has to be over the placeholder, and outside it there is no
    // drop. In insertion mode, the last check, the same outside point still inserts at gap 0.
    EXPECT_EQ(resolveDropMeaning(m, {}, false, std::nullopt, 3, outside.x, outside.y, kAll), DropMeaning::none());
    EXPECT_EQ(resolveDropMeaning(m, {}, false, std::nullopt, 3, inside.x, inside.y, kAll), DropMeaning::insert(0, 3));
    // An empty palette has a single gap, 0. With just gap 1 allowed, even a pointer inside the
    // placeholder means no drop.
    EXPECT_EQ(resolveDropMeaning(m, {}, false, std::nullopt, 3, inside.x, inside.y, {1}), DropMeaning::none());
    EXPECT_EQ(resolveDropMeaning(m, {}, true, std::nullopt, 3, outside.x, outside.y, kAll), DropMeaning::insert(0, 3));
}

// A pointer that is nowhere means no drop, in either mode and on an empty palette too, with one
// line; compared with the cells' centres it would have meant the last gap.
TEST(DropGapComputationTest, APointerThatIsNotFiniteMeansNoDrop) {
    const PaletteMetrics m = metrics();
    const std::vector<DropZoneItem> three{zone(1), zone(2), zone(3)};
    const std::vector<DropZoneItem> none;
    for (const double bad : test_support::kNonFiniteNumbers) {
        for (const bool insertionOnly : {true, false}) {
            for (const std::vector<DropZoneItem>* items : {&three, &none}) {
                // One coordinate is bad at a time while the other stays ordinary, so either of
                // them alone must be enough to reject the pointer. This includes y in insertion
                // mode, where the gap is chosen along x.
                for (const Point pointer : {Point{bad, 10}, Point{10, bad}}) {
                    SCOPED_TRACE(testing::Message() << bad << (insertionOnly ? " inserting" : " targeting") << " over "
                                                    << items->size() << " cells at " << pointer.x << ", " << pointer.y);
                    // A new capture for each call keeps the log lines of earlier combinations out,
                    // so the comparison below checks the line from this call alone.
                    const LogCapture capture;
                    EXPECT_EQ(resolveDropMeaning(m, *items, insertionOnly, std::nullopt, 3, pointer.x, pointer.y, kAll),
                              DropMeaning::none());
                    EXPECT_EQ(test_support::repairLines(capture),
                              test_support::repairLine("resolveDropMeaning", "pointer"));
                }
            }
        }
    }
}

} // namespace
} // namespace zelmar
