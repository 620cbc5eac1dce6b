#pragma once

// The cell of a pinned item that needs no resolution: a divider, a spacer of any kind, the Trash or
// a Shortcut. Other items (files, folders, volumes, applications) have no such cell.

#include <optional>

#include "model/items/shared_palette_item.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

std::optional<PalettePresentationItem> unresolvedItemCell(const SharedPaletteItem& item);

} // namespace zelmar
