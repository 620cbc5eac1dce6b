/*
 * Maps a pinned item's kind to the cell that shows it, keeping the shared item in the cell and
 * using the item's own id for the cell's identity.
 */
#include "layout/content/pinned_item_cell.h"

namespace zelmar {

std::optional<PalettePresentationItem> unresolvedItemCell(const SharedPaletteItem& item) {
    using Cell = PalettePresentationItem;
    const auto id = PalettePresentationItemID::paletteItem(item->id);
    if (item->kind == PaletteItemKind::divider) {
        return Cell{Cell::Divider{item}, id};
    }
    if (item->kind == PaletteItemKind::spacer || item->kind == PaletteItemKind::smallSpacer ||
        item->kind == PaletteItemKind::flexibleSpacer) {
        return Cell{Cell::Spacer{item}, id};
    }
    if (item->kind == PaletteItemKind::trash) {
        return Cell{Cell::Trash{item}, id};
    }
    if (item->kind == PaletteItemKind::shortcut) {
        return Cell{Cell::Shortcut{item}, id};
    }
    // Any kind not matched above ends here, so a newly added kind yields no cell until it gets a
    // branch.
    return std::nullopt;
}

} // namespace zelmar
