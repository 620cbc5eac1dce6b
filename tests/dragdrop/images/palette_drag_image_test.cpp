// Where the parts of a dragged cell's image lie: the icon (or a spacer's outline) and the name label,
// and the line of a divider's image.

#include "dragdrop/images/palette_drag_image.h"

#include "layout/geometry/metrics/palette_cell_geometry.h"

#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using namespace test_support;

PaletteMetrics metrics(bool horizontal, bool names) {
    PaletteMetricsInputs inputs;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.isHorizontal = horizontal;
    inputs.showNames = names;
    inputs.nameTextSize = 12;
    return PaletteMetrics(inputs);
}

Cell spacerCell(PaletteItemKind kind) {
    const PaletteItem item = pinnedItem(7, kind);
    return Cell{Cell::Spacer{item}, CellID::paletteItem(item.id)};
}

TEST(PaletteDragImageTest, TheNameLabelLiesWhereTheCellShowsItsName) {
    const PaletteMetrics m = metrics(true, true);
    const Cell notes = itemCell(pinnedItem(1, PaletteItemKind::file, "Notes"));
    const Size cell{80, 80 + 15.6 + 2};
    const PaletteDragImageLayout layout = dragImageLayout(m, notes, cell);
    EXPECT_EQ(layout.draggingFrame, iconFrame(m, cell.width, cell.height));
    ASSERT_TRUE(layout.label);
    EXPECT_EQ(layout.label->title, "Notes");
    EXPECT_DOUBLE_EQ(layout.label->rectFromTop.minY(), 74) << "below the icon and half its padding";
    EXPECT_DOUBLE_EQ(layout.label->rectFromTop.height(), 15.6);
    // In the image's own space (y up from the icon's bottom) the label hangs below the icon.
    const Rect& frame = layout.label->frame;
    EXPECT_NEAR(frame.maxY(), cell.height - 74 - layout.draggingFrame.minY(), 1e-9);
    EXPECT_LT(frame.maxY(), 0.0) << "below the icon's bottom";
    EXPECT_DOUBLE_EQ(frame.midX(), layout.draggingFrame.width() / 2) << "centred under the icon";
    EXPECT_EQ(layout.spacer, std::nullopt);
}

TEST(PaletteDragImageTest, HiddenNamesAndDividersDragTheIconAlone) {
    const Size cell{80, 100};
    EXPECT_FALSE(
        dragImageLayout(metrics(true, false), itemCell(pinnedItem(1, PaletteItemKind::file, "A")), cell).label);
    EXPECT_FALSE(dragImageLayout(metrics(true, true), itemCell(pinnedItem(2, PaletteItemKind::divider)), cell).label);
}

TEST(PaletteDragImageTest, ASpacerOutlineIsNoLongerThanAPlainItemCell) {
    struct Case {
        const char* name;
        bool horizontal;
        Size cell;
        Rect expected;
    };
    const PaletteMetrics horizontal = metrics(true, false);
    const PaletteMetrics vertical = metrics(false, false);
    const double plain = horizontal.itemCellLength();
    const Rect across = iconFrame(horizontal, plain, 80);
    const Rect down = iconFrame(vertical, 80, plain);
    const std::vector<Case> cases{
        {"a long flexible spacer on a bottom palette", true, {300, 80}, {0, across.minY(), plain, across.height()}},
        {"a short one keeps its length", true, {40, 80}, {0, iconFrame(horizontal, 40, 80).minY(), 40, 64}},
        {"a long one on a side palette", false, {80, 300}, {down.minX(), 0, down.width(), plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaletteDragImageLayout layout =
            dragImageLayout(c.horizontal ? horizontal : vertical, spacerCell(PaletteItemKind::flexibleSpacer), c.cell);
        EXPECT_EQ(layout.spacer, PaletteSpacerKind::flexible);
        EXPECT_EQ(layout.draggingFrame, c.expected);
        EXPECT_FALSE(layout.label);
    }
    EXPECT_EQ(dragImageLayout(horizontal, spacerCell(PaletteItemKind::smallSpacer), {40, 80}).spacer,
              PaletteSpacerKind::small);
}

TEST(PaletteDragImageTest, ADividerLineIsTheThicknessLessAnEighthAtEachEnd) {
    const PaletteMetrics m = metrics(true, false);
    EXPECT_EQ(dividerDragLine(m, true, {0, 0, 20, 96}), Rect(9.5, 18, 1, 60)) << "80 less 10 at each end";
    EXPECT_EQ(dividerDragLine(m, true, {0, 0, 20, 40}), Rect(9.5, 0, 1, 40)) << "no longer than the view";
    EXPECT_EQ(dividerDragLine(m, false, {0, 0, 96, 20}), Rect(18, 9.5, 60, 1)) << "across a side palette";
    PaletteMetrics half = m;
    half.setRuntimeScale(0.5);
    EXPECT_EQ(dividerDragLine(half, true, {0, 0, 20, 96}).height(), 30);
}

} // namespace
} // namespace zelmar
