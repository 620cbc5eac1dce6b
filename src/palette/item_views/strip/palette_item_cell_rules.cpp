/*
 * Answers the questions a strip cell raises while it is drawn, pressed or edited, from the values
 * passed in and without keeping state. Most geometry starts from the icon frame, turned to y down,
 * or from the magnified frames when there are some. Hit testing feeds the context menu decision,
 * and the icon's corner feeds the place of the removal button.
 */
#include "palette/item_views/strip/palette_item_cell_rules.h"

#include <algorithm>

#include "items/interaction/item_interaction_router.h"
#include "layout/geometry/metrics/palette_cell_geometry.h"
#include "layout/geometry/presentation/strip_cell_frames.h"
#include "platform/windows/input_event.h"

namespace zelmar {
namespace {

// The icon frame of a cell of the hit rectangle's size, turned to y down inside the cell.
Rect flippedIconFrame(const PaletteItemCellContext& cell) {
    const double h = cell.hitRect.height();
    const Rect icon = iconFrame(*cell.metrics, cell.hitRect.width(), h);
    // In a cell 80 high, an icon from 10 to 58 measured upwards starts at 22 measured downwards.
    return {icon.minX(), h - icon.maxY(), icon.width(), icon.height()};
}

double scaledIconSize(const PaletteMetrics& metrics) {
    return metrics.iconSize * metrics.runtimeScale();
}

} // namespace

bool isPlainCell(const PalettePresentationItem& item) {
    return isDividerItem(item) || isSpacerItem(item);
}

bool itemHitTest(const PaletteItemCellContext& cell, Point point) {
    const bool plain = isPlainCell(*cell.item);
    if (cell.magnified && !plain) {
        // Magnified frames are in strip coordinates, so the cell's point is shifted by the cell's
        // origin before the comparison.
        const Point inStrip{point.x + cell.hitRect.minX(), point.y + cell.hitRect.minY()};
        if (cell.magnified->iconFrame.contains(inStrip)) {
            return true;
        }
        return cell.magnified->nameFrame && cell.magnified->nameFrame->contains(inStrip);
    }
    // The point itself is not tested here, so the caller must already know that it lies in the
    // cell. Magnification makes no difference to plain cells.
    if (plain) {
        return cell.isEditing;
    }
    if (flippedIconFrame(cell).contains(point)) {
        return true;
    }
    const std::optional<Rect> label = nameLabelFrame(*cell.metrics, cell.hitRect.width(), cell.hitRect.height());
    return label && label->contains(point);
}

std::optional<PalettePresentationItemID> pressedItemAfterPress(const std::optional<PalettePresentationItemID>& pressed,
                                                               const PalettePresentationItem& item, bool isPressed) {
    const bool isMarked = pressed && *pressed == item.id;
    // A plain cell can only clear a mark that carries its own ID, even when it reports a press;
    // another cell's mark passes through.
    if (isPlainCell(item)) {
        return isMarked ? std::nullopt : pressed;
    }
    if (isPressed) {
        return item.id;
    }
    return isMarked ? std::nullopt : pressed;
}

bool clickOpensContextMenu(const PaletteItemCellContext& cell, std::uint64_t modifierFlags, Point point,
                           const PaletteConfiguration& configuration) {
    const bool control = (modifierFlags & platform::ModifierFlags::control) != 0;
    // In edit mode the modifier alone decides, before any hit test or folder action.
    if (cell.isEditing) {
        return control;
    }
    // A Control click beside the icon and name opens the menu whatever the folder settings say;
    // one on the item goes on to the folder rule.
    if (control && !itemHitTest(cell, point)) {
        return true;
    }
    const ResolvedItem* resolved = cell.item->resolvedItem();
    if (!resolved) {
        return control;
    }
    const std::optional<FolderClickAction> action =
        ItemInteractionRouter::resolveFolderClickAction(*resolved, modifierFlags, configuration);
    // Without a folder action to follow, Control decides again.
    if (!action) {
        return control;
    }
    return *action == FolderClickAction::contextMenu;
}

bool showsPrimaryClickPressedState(const PalettePresentationItem& item, bool trashCanOpen) {
    if (isPlainCell(item)) {
        return false;
    }
    if (std::holds_alternative<PalettePresentationItem::Trash>(item.content.value())) {
        return trashCanOpen;
    }
    return true;
}

bool defersMoveWindowRestoration(const PalettePresentationItem& item, bool isEditing) {
    if (!item.isFinder() || isEditing) {
        return false;
    }
    const ResolvedItem* resolved = item.resolvedItem();
    // A Finder cell with no resolved item still defers; the one status that prevents it is a
    // required authorization.
    return !resolved || resolved->status != ResolvedItem::Status::authorizationRequired;
}

Point iconCorner(const PaletteItemCellContext& cell) {
    if (cell.magnified) {
        // Both frames are in strip coordinates, so their difference is the corner inside the
        // magnified cell.
        return {cell.magnified->iconFrame.minX() - cell.magnified->hitCell.minX(),
                cell.magnified->iconFrame.minY() - cell.magnified->hitCell.minY()};
    }
    const Rect icon = flippedIconFrame(cell);
    return {icon.minX(), icon.minY()};
}

bool showsSpacerOutline(const PalettePresentationItem& item, bool isEditing, bool isHidden) {
    return isEditing && std::holds_alternative<PalettePresentationItem::Spacer>(item.content.value()) &&
           isSpacerItem(item) && !isHidden;
}

Rect spacerOutlineRect(const PaletteItemCellContext& cell) {
    const Rect icon = flippedIconFrame(cell);
    if (cell.metrics->isHorizontal) {
        // The outline fills the cell along the strip and keeps the icon's extent across it, so it
        // follows the spacer's length.
        return {0, icon.minY(), cell.hitRect.width(), icon.height()};
    }
    return {icon.minX(), 0, icon.width(), cell.hitRect.height()};
}

bool showsRemovalButton(const PalettePresentationItem& item, bool showsItemRemovalButtons, bool isTransitioning) {
    return showsItemRemovalButtons && item.hasPaletteItem() && !isTransitioning;
}

double removalButtonSize(double scaledIconSize) {
    // An icon size of 48 gives 14.4, while 30 would give 9 and is raised to 12, and 80 would give
    // 24 and is cut to 20.
    return std::clamp(scaledIconSize * 0.3, 12.0, 20.0);
}

Point removalButtonCentre(const PaletteItemCellContext& cell) {
    const double b = removalButtonSize(scaledIconSize(*cell.metrics)) / 2;
    const Point corner = iconCorner(cell);
    // Half a button in from the icon's corner puts the two corners together: for size 48 and
    // corner (8, 4) the centre is (15.2, 11.2). Spacers and dividers then replace only the
    // coordinate along the strip.
    Point centre{corner.x + b, corner.y + b};
    const bool horizontal = cell.metrics->isHorizontal;
    if (isSpacerItem(*cell.item)) {
        (horizontal ? centre.x : centre.y) = b;
    } else if (isDividerItem(*cell.item)) {
        (horizontal ? centre.x : centre.y) = (horizontal ? cell.hitRect.width() : cell.hitRect.height()) / 2;
    }
    return centre;
}

} // namespace zelmar
