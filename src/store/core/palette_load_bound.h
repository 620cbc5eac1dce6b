#pragma once

// PaletteLoadBound: how much of the stored palettes a load takes in. A display shows a few hundred
// palettes along its edges at the very most, a palette a few hundred items and all its palettes a
// few thousand, so a load takes the palette entries in the store's entry order, each with its first
// 1,000 items, while there are at most 1,000 of them with at most 10,000 items in all: far beyond
// any real use, and it keeps every start, layout, icon and window count in bounds whatever the file
// holds. What lies beyond stays as it was stored and goes back with every write of the palettes
// (`StoreCore::retainEntries`, `StoreCore::retainPaletteItems`), so the file keeps it whatever else
// changes. A load past the palettes' bounds says so in one line, and one past a palette's items in
// another, each with the count and the bound.

#include "foundation/plist/plist_value.h"
#include "model/palettes/lenient_collections.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace zelmar {

class PaletteLoadBound {
public:
    static constexpr std::size_t kPalettes = 1000;
    static constexpr std::size_t kItemsPerPalette = 1000;
    static constexpr std::size_t kItems = 10000;

    // Cuts the stored palettes to the bounds; `stored` is the palettes domain's stored value.
    explicit PaletteLoadBound(const std::optional<PlistValue>& stored);

    // What a load reads: the first palette entries, each with its first items.
    const std::optional<PlistValue>& shown() const { return shown_; }
    // The palette entries beyond the bound, whole and as stored.
    RetainedEntries takePalettesBeyond() { return std::move(palettesBeyond_); }
    // The items beyond the bound of each shown entry that had more, by entry key, as stored.
    std::map<std::string, PlistArray> takeItemsBeyond() { return std::move(itemsBeyond_); }
    // Gives entries kept as read back their whole stored values, items beyond the bound included.
    void restoreWholeEntries(RetainedEntries& entries);

private:
    std::optional<PlistValue> shown_;
    RetainedEntries palettesBeyond_;
    std::map<std::string, PlistArray> itemsBeyond_;
    // The stored values of the entries whose items were cut, by entry key.
    std::map<std::string, PlistValue> wholeEntries_;
};

} // namespace zelmar
