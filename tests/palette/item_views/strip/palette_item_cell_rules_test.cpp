/*
 * Checks the rules by which one palette cell decides its removal button, hit area, pressed mark,
 * context menu and decorations. The fixture holds one set of metrics and a few sample items;
 * cell() joins them into the context that the geometry, hit and click rules read, while the other
 * rules take the item itself and some flags. Points passed in and out are relative to the cell
 * with y growing downwards, so frames measured from the bottom are flipped first. A test that
 * replaces the fixture's metrics changes what later contexts answer.
 */
#include "palette/item_views/strip/palette_item_cell_rules.h"

#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "platform/windows/input_event.h"

#include "support/palette/palette_content_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using platform::ModifierFlags;
using test_support::itemCell;
using test_support::pinnedItem;

// An icon of 64 with padding 8 on both sides gives 64 + 2 * 8 = 80, the cell width that the tests
// pass to the frame functions.
PaletteMetrics metrics(bool showNames) {
    PaletteMetricsInputs inputs;
    inputs.itemCount = 3;
    inputs.iconSize = 64;
    inputs.iconPadding = 8;
    inputs.showNames = showNames;
    return PaletteMetrics(inputs);
}

class PaletteItemCellRulesTest : public ::testing::Test {
protected:
    // The context holds pointers to the item and to the fixture's metrics, so both must outlive
    // it; the fixture's own members do. The cell starts at x = 100 rather than 0, so a rule that
    // mixed the cell's place in the strip into a cell-relative answer would show up as an error of
    // 100.
    PaletteItemCellContext cell(const PalettePresentationItem& item, bool isEditing = false) {
        PaletteItemCellContext context;
        context.item = &item;
        context.hitRect = Rect(100, 0, 80, palette.thickness());
        context.metrics = &palette;
        context.isEditing = isEditing;
        return context;
    }

    // Not const, because the hit test replaces it halfway to hide the names.
    PaletteMetrics palette = metrics(true);
    const PalettePresentationItem app = itemCell(pinnedItem(1, PaletteItemKind::app, "Mail"));
    const PalettePresentationItem folder = itemCell(pinnedItem(2, PaletteItemKind::folder, "Documents"));
    const PalettePresentationItem divider = itemCell(pinnedItem(3, PaletteItemKind::divider));
    const PalettePresentationItem spacer{
        PalettePresentationItem::Spacer{PaletteItem::makeSpacer(PaletteSpacerKind::small, test_support::uuidNumber(4))},
        PalettePresentationItemID::paletteItem(test_support::uuidNumber(4))};
};

TEST_F(PaletteItemCellRulesTest, RemovalButtonSizesAndPlaces) {
    struct Case {
        // The expected sizes fit 0.3 of the icon size, held between 12 and 20: 50 gives 15, 32
        // would give 9.6 and is raised to 12, and 100 would give 30 and is cut to 20. 40 and 66.7
        // sit at the two limits.
        double iconSize;
        double size;
    } const sizes[] = {{32, 12}, {100, 20}, {50, 15}, {40, 12}, {66.7, 20}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.iconSize);
        EXPECT_DOUBLE_EQ(removalButtonSize(c.iconSize), c.size);
    }
    const Point corner = iconCorner(cell(app));
    const double half = removalButtonSize(64) / 2;
    EXPECT_EQ(removalButtonCentre(cell(app)), (Point{corner.x + half, corner.y + half}));
    const Point onDivider = removalButtonCentre(cell(divider));
    // Half of the 80-point width, not 140: the centre leaves out the cell's own x of 100.
    EXPECT_DOUBLE_EQ(onDivider.x, 40) << "centred along a divider of a horizontal palette";
    EXPECT_DOUBLE_EQ(onDivider.y, corner.y + half) << "its top level with the icon's top";
    EXPECT_DOUBLE_EQ(removalButtonCentre(cell(spacer)).x, half) << "at a spacer's leading end";
}

TEST_F(PaletteItemCellRulesTest, HitTestsTheIconAndTheName) {
    const Rect icon = iconFrame(palette, 80, palette.thickness());
    // iconFrame measures y from the bottom edge, while hit points count from the top, so the
    // icon's top is the thickness less its maxY. The label's frame below is used without such a
    // flip.
    const double iconTop = palette.thickness() - icon.maxY();
    const Point onIcon{icon.midX(), iconTop + icon.height() / 2};
    const std::optional<Rect> label = nameLabelFrame(palette, 80, palette.thickness());
    ASSERT_TRUE(label);
    const Point onName{label->midX(), label->midY()};
    EXPECT_TRUE(itemHitTest(cell(app), onIcon));
    EXPECT_TRUE(itemHitTest(cell(app), onName));
    EXPECT_FALSE(itemHitTest(cell(app), {1, 1}));
    // cell() points at this member, so each context made from here on sees hidden names. The
    // icon's frame is computed again for the new metrics.
    palette = metrics(false);
    const Rect bare = iconFrame(palette, 80, palette.thickness());
    EXPECT_FALSE(itemHitTest(cell(app), {bare.midX(), palette.thickness() - 0.5})) << "names hidden: the icon only";
    EXPECT_TRUE(itemHitTest(cell(divider, true), {1, 1})) << "anywhere while editing";
    EXPECT_FALSE(itemHitTest(cell(spacer), onIcon)) << "nowhere otherwise";
}

TEST_F(PaletteItemCellRulesTest, PressesMarkOnlyTheirOwnCell) {
    // An identity that belongs to none of the fixture's cells, standing for a press held
    // elsewhere.
    const auto other = PalettePresentationItemID::handoff();
    EXPECT_EQ(pressedItemAfterPress(other, divider, true), other) << "a divider never takes the mark";
    // A divider can't take the mark, yet its release still clears a mark that carries its own
    // identity.
    EXPECT_EQ(pressedItemAfterPress(divider.id, divider, false), std::nullopt);
    EXPECT_EQ(pressedItemAfterPress(std::nullopt, app, true), app.id);
    EXPECT_EQ(pressedItemAfterPress(other, app, false), other) << "a release never clears another cell's press";
    EXPECT_EQ(pressedItemAfterPress(app.id, app, false), std::nullopt);
}

TEST_F(PaletteItemCellRulesTest, ClicksOpenTheMenuOnlyAsTheFolderActionsSay) {
    PaletteConfiguration configuration;
    // Both folder actions show the contents, so no click on the folder's icon opens the menu until
    // the click action changes below.
    configuration.folderClickAction = FolderClickAction::showContents;
    configuration.folderRightClickAction = FolderClickAction::showContents;
    const Rect icon = iconFrame(palette, 80, palette.thickness());
    const Point onIcon{icon.midX(), palette.thickness() - icon.midY()};
    const Point beside{1, 1};
    // The point matters for a folder: a control-click on its icon follows the right-click action,
    // while one beside the icon opens the menu whatever that action is. For the application, the
    // control key alone decides, in edit mode too.
    struct Case {
        const char* name;
        const PalettePresentationItem* item;
        bool editing;
        std::uint64_t flags;
        Point point;
        bool opens;
    } const cases[] = {
        {"edit mode, plain click", &app, true, 0, onIcon, false},
        {"edit mode, control-click", &app, true, ModifierFlags::control, onIcon, true},
        {"control-click beside a folder", &folder, false, ModifierFlags::control, beside, true},
        {"control-click on a folder follows its action", &folder, false, ModifierFlags::control, onIcon, false},
        {"plain click on an application", &app, false, 0, onIcon, false},
        {"control-click on an application", &app, false, ModifierFlags::control, onIcon, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clickOpensContextMenu(cell(*c.item, c.editing), c.flags, c.point, configuration), c.opens);
    }
    configuration.folderClickAction = FolderClickAction::contextMenu;
    EXPECT_TRUE(clickOpensContextMenu(cell(folder), 0, onIcon, configuration));
}

TEST_F(PaletteItemCellRulesTest, PressedLookAndDeferredWindowRestoration) {
    // The flag decides only for the trash here: the application looks pressed even without it, and
    // the divider and spacer don't even with it.
    const PalettePresentationItem trash = itemCell(pinnedItem(5, PaletteItemKind::trash));
    EXPECT_FALSE(showsPrimaryClickPressedState(divider, true));
    EXPECT_FALSE(showsPrimaryClickPressedState(spacer, true));
    EXPECT_TRUE(showsPrimaryClickPressedState(trash, true));
    EXPECT_FALSE(showsPrimaryClickPressedState(trash, false));
    EXPECT_TRUE(showsPrimaryClickPressedState(app, false));

    ResolvedItem finderItem =
        test_support::resolvedItem(pinnedItem(6, PaletteItemKind::app, "Finder"), "com.apple.finder");
    const PalettePresentationItem finder = test_support::fileCell(finderItem);
    EXPECT_TRUE(defersMoveWindowRestoration(finder, false));
    EXPECT_FALSE(defersMoveWindowRestoration(finder, true)) << "never in edit mode";
    // The cell is built again from the changed item, so this status is the only difference from
    // the first check.
    finderItem.status = ResolvedItem::Status::authorizationRequired;
    EXPECT_FALSE(defersMoveWindowRestoration(test_support::fileCell(finderItem), false));
    EXPECT_FALSE(defersMoveWindowRestoration(app, false));
}

TEST_F(PaletteItemCellRulesTest, DecorationsOnlyInTheirStates) {
    EXPECT_TRUE(showsSpacerOutline(spacer, true, false));
    EXPECT_FALSE(showsSpacerOutline(spacer, false, false));
    EXPECT_FALSE(showsSpacerOutline(spacer, true, true)) << "not while hidden";
    EXPECT_TRUE(showsRemovalButton(app, true, false));
    EXPECT_FALSE(showsRemovalButton(app, true, true)) << "not while transitioning";
    EXPECT_FALSE(showsRemovalButton(test_support::handoffCell(), true, false)) << "only pinned items";
}

} // namespace
} // namespace zelmar
