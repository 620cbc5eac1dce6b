/*
 * Finds the cell under a point and gathers what the interaction rules need to know about one cell;
 * the context holds pointers into the caller's cells and frame, so neither may be replaced while
 * it is in use.
 */
#include "palette/item_views/strip/palette_item_strip_inputs.h"

#include <algorithm>

#include "layout/geometry/presentation/strip_cell_frames.h"

namespace zelmar {

std::optional<std::size_t> stripCellAt(const PaletteItemStripCells& cells, const PaletteItemStripState& state,
                                       Point point) {
    const std::size_t n = std::min(cells.items.size(), cells.hitRects.size());
    // Later cells win where hit rectangles overlap: with three cells the order is 2, 1, 0.
    for (std::size_t i = n; i-- > 0;) {
        const PalettePresentationItem& item = cells.items[i];
        if (presentationItemIDMatches(item.id, state.hiddenItemID) || cells.transitioningItemIDs.contains(item.id)) {
            continue;
        }
        if (cells.hitRects[i].contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

PaletteItemCellContext stripCellContext(const PaletteItemStripCells& cells, const PaletteItemStripFrame& frame,
                                        const PaletteItemStripState& state, std::size_t index) {
    // `index` is not checked here: it must be below the sizes of both `items` and `hitRects`.
    PaletteItemCellContext context;
    context.item = &cells.items[index];
    context.hitRect = cells.hitRects[index];
    context.magnified =
        frame.magnification && frame.magnification->items.size() > index ? &frame.magnification->items[index] : nullptr;
    context.metrics = &frame.metrics();
    context.isEditing = state.editingMode.has_value();
    return context;
}

} // namespace zelmar
