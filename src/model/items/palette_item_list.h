#pragma once

// Operations on a palette's ordered list of items.
//
// Sections: the "divider" items divide the list into sections. Section 1 runs from the first item
// to the first divider, section n from the item after the (n-1)-th divider to the n-th divider or
// the end. Dividers belong to no section, and a list always has at least one (possibly empty)
// section. Section numbers outside 1 … count are clamped into that range.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/shared_vector.h"
#include "model/items/palette_item.h"

namespace zelmar {

// A half-open range of list positions.
struct PaletteSectionRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const PaletteSectionRange&) const = default;
};

// 1 plus the number of dividers.
std::int64_t paletteSectionCount(const std::vector<PaletteItem>& items);
// The positions of the items of `section`, clamped to 1 … the section count.
PaletteSectionRange paletteSectionRange(std::int64_t section, const std::vector<PaletteItem>& items);

// The items with each identifier's first occurrence kept, in their order.
std::vector<PaletteItem> uniquePaletteItems(std::vector<PaletteItem> items);
// The same in place; a list without repeats (the usual case) is left as it is, still shared.
void dropRepeatedPaletteItems(SharedVector<PaletteItem>& items);

// Rewrites the saved positions of a list that is about to be stored in this order: within each
// section an item whose old value is 0 or more gets its 1-based index from the section's start,
// one whose old value is negative its index counted from the section's end (-1 is the last).
// Dividers keep theirs.
void renumberSavedPositions(std::vector<PaletteItem>& items);

} // namespace zelmar
