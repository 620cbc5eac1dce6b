#pragma once

// Rules for the pinned application items a palette's ownership works on.
//
// `isSameApplicationItem`: whether a resolution or a record made for one version of a pinned item
// still holds for another: same identifier, kind, path (exact text), bookmark and customization
// identifier, and still the same application. Position, folder settings and the like do not count.

#include "model/items/palette_item.h"

namespace zelmar {

bool isSameApplicationItem(const PaletteItem& a, const PaletteItem& b);

} // namespace zelmar
