#pragma once

// Rearranging a list of cells in place: cells are large values, so the layout moves each one once
// instead of building the list again.

#include <cstddef>
#include <vector>

#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

// Leaves `cells` holding the cells at `order`'s indices, in that order (each index at most once);
// the cells at other indices are dropped.
void keepCellsInOrder(std::vector<PalettePresentationItem>& cells, const std::vector<std::size_t>& order);

} // namespace zelmar
