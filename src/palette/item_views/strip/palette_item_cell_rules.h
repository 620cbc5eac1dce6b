#pragma once

// The rules of one interaction cell of a palette strip: where a point hits the item, which cell is
// drawn pressed, when a click opens the context menu instead of acting, the pressed look and the
// deferred restoration of moved windows, and where the edit-mode decorations (spacer outline,
// removal button) sit. A cell's coordinates start at the top left of its hit rectangle, y down;
// magnified geometry is in strip coordinates. Pure.

#include <cstdint>
#include <optional>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/magnification_layout.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

struct PaletteItemCellContext {
    const PalettePresentationItem* item = nullptr;
    // In strip coordinates.
    Rect hitRect;
    // While the palette is magnified.
    const PaletteMagnifiedItem* magnified = nullptr;
    const PaletteMetrics* metrics = nullptr;
    bool isEditing = false;
};

// Dividers, and spacers of the spacer kinds.
bool isPlainCell(const PalettePresentationItem& item);

// On the item's icon or name (`point` in the cell). Dividers and spacers take the whole cell while
// editing and nothing otherwise.
bool itemHitTest(const PaletteItemCellContext& cell, Point point);
// The pressed cell after `cell`'s press changed; a release never clears another cell's press and a
// plain cell is never marked.
std::optional<PalettePresentationItemID> pressedItemAfterPress(const std::optional<PalettePresentationItemID>& pressed,
                                                               const PalettePresentationItem& item, bool isPressed);
bool clickOpensContextMenu(const PaletteItemCellContext& cell, std::uint64_t modifierFlags, Point point,
                           const PaletteConfiguration& configuration);
// `trashCanOpen`: the Trash's Open action is available.
bool showsPrimaryClickPressedState(const PalettePresentationItem& item, bool trashCanOpen);
bool defersMoveWindowRestoration(const PalettePresentationItem& item, bool isEditing);

// The top-left corner of the icon inside the cell.
Point iconCorner(const PaletteItemCellContext& cell);
bool showsSpacerOutline(const PalettePresentationItem& item, bool isEditing, bool isHidden);
// The outline of a spacer in edit mode, in the cell (y down).
Rect spacerOutlineRect(const PaletteItemCellContext& cell);
bool showsRemovalButton(const PalettePresentationItem& item, bool showsItemRemovalButtons, bool isTransitioning);
// 0.3 scaled icon sizes, 12 … 20 points.
double removalButtonSize(double scaledIconSize);
// The button's centre in the cell: its top-left corner on the icon's, at the leading end of a
// spacer, centred along a divider.
Point removalButtonCentre(const PaletteItemCellContext& cell);

} // namespace zelmar
