#pragma once

// Items described by one short text each, so that a test compares a whole ordered list at once:
// the item's path, or its kind for an item without one ("divider", "spacer", "trash").

#include "model/items/palette_item.h"

#include <string>
#include <vector>

namespace zelmar::test_support {

inline std::vector<std::string> pathsOrKinds(const std::vector<PaletteItem>& items) {
    std::vector<std::string> described;
    for (const PaletteItem& item : items) {
        described.push_back(item.path.empty() ? item.kind.rawValue : item.path);
    }
    return described;
}

} // namespace zelmar::test_support
