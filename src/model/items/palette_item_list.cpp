/*
 * Finds sections between dividers, removes repeated identifiers and renumbers saved positions.
 * Section ranges exclude the divider that ends them, and the next section starts one past it.
 * dropRepeatedPaletteItems searches for a repeat first and calls uniquePaletteItems only if it
 * finds one.
 */
#include "model/items/palette_item_list.h"

#include <algorithm>
#include <unordered_set>

namespace zelmar {

namespace {

bool isDivider(const PaletteItem& item) {
    return item.kind == PaletteItemKind::divider;
}

} // namespace

std::int64_t paletteSectionCount(const std::vector<PaletteItem>& items) {
    return 1 + static_cast<std::int64_t>(std::count_if(items.begin(), items.end(), isDivider));
}

PaletteSectionRange paletteSectionRange(std::int64_t section, const std::vector<PaletteItem>& items) {
    if (items.empty()) {
        return {};
    }
    // The section count is at least 1, so the clamp always has a valid range: with two dividers, 0
    // becomes 1 and 9 becomes 3.
    const std::int64_t target = std::min(paletteSectionCount(items), std::max<std::int64_t>(section, 1));
    std::int64_t current = 1;
    std::size_t start = 0;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (!isDivider(items[index])) {
            continue;
        }
        if (current == target) {
            return {start, index};
        }
        ++current;
        start = index + 1;
    }
    // The last section has no divider after it. If the list ends with a divider, this range is
    // empty, with both ends at items.size().
    return {start, items.size()};
}

std::vector<PaletteItem> uniquePaletteItems(std::vector<PaletteItem> items) {
    // In place: without repeated identifiers (the usual case) no item moves.
    std::unordered_set<Uuid> seen;
    seen.reserve(items.size());
    auto kept = items.begin();
    for (auto item = items.begin(); item != items.end(); ++item) {
        if (seen.insert(item->id).second) {
            // Skips moving an item onto itself, which could empty its fields.
            if (kept != item) {
                *kept = std::move(*item);
            }
            ++kept;
        }
    }
    items.erase(kept, items.end());
    return items;
}

void dropRepeatedPaletteItems(SharedVector<PaletteItem>& items) {
    std::unordered_set<Uuid> seen;
    seen.reserve(items.size());
    const auto repeated = std::find_if(items.begin(), items.end(),
                                       [&seen](const PaletteItem& item) { return !seen.insert(item.id).second; });
    if (repeated != items.end()) {
        items = uniquePaletteItems(items);
    }
}

void renumberSavedPositions(std::vector<PaletteItem>& items) {
    std::size_t start = 0;
    // `<=` admits the empty section after a trailing divider; `start` then becomes size + 1 and
    // the loop ends.
    while (start <= items.size()) {
        const auto divider = std::find_if(items.begin() + static_cast<std::ptrdiff_t>(start), items.end(), isDivider);
        const std::size_t end = static_cast<std::size_t>(divider - items.begin());
        const auto count = static_cast<std::int64_t>(end - start);
        for (std::size_t index = start; index < end; ++index) {
            const auto offset = static_cast<std::int64_t>(index - start);
            // Old values 2, -1, 0 in a section of three become 1, -2, 3. Neither branch can give
            // 0.
            items[index].savedPosition = items[index].savedPosition >= 0 ? offset + 1 : offset - count;
        }
        start = end + 1;
    }
}

} // namespace zelmar
