#include "items/resolution/palette_item_edits.h"

#include "model/items/palette_item_list.h"

#include <algorithm>

namespace zelmar {

void dropRepeatedItemsAndClampSections(PaletteConfiguration& palette) {
    dropRepeatedPaletteItems(palette.items);
    const std::int64_t sections = paletteSectionCount(palette.items);
    if (palette.minimizedWindowSection) {
        palette.minimizedWindowSection = std::min(sections, std::max<std::int64_t>(*palette.minimizedWindowSection, 1));
    }
    palette.runningApplicationSection =
        std::min(sections, std::max<std::int64_t>(palette.runningApplicationSection, 1));
}

} // namespace zelmar
