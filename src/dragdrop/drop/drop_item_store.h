#pragma once

// DropItemStore: what drops ask of the item store. The composition root gives the application's
// item store; each edit reads the stored palette, changes it, writes the store at once and logs its
// own refusals.
//
// - `makeItems`: one new item per file, in order, without a bookmark and in no palette: the items
//   a drop would add, for previews and exclusion checks.
// - `addItems`: new pinned items for the files at an item index; empty when the store refused the
//   batch (an unknown palette, an excluded application).
// - `moveItem`: the stored item moved within its palette; false, and nothing stored, when the
//   palette or the item is gone.
// - `transferItem`: the stored item moved from one palette to another with its customization; false,
//   and nothing changed, when either palette or the item is gone or the destination excludes it.
// Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "layout/content/palette_content_placement.h"
#include "model/items/palette_item.h"

namespace zelmar {

class DropItemStore {
public:
    virtual ~DropItemStore() = default;

    virtual std::vector<PaletteItem> makeItems(const std::vector<Url>& urls) = 0;
    virtual std::vector<PaletteItem> addItems(const std::vector<Url>& urls, const Uuid& paletteID, std::int64_t index,
                                              const PaletteContentPlacement& placement) = 0;
    virtual bool moveItem(const Uuid& paletteID, const Uuid& itemID, std::int64_t index,
                          const PaletteContentPlacement& placement) = 0;
    virtual bool transferItem(const Uuid& itemID, const Uuid& sourceID, const Uuid& destinationID, std::int64_t index,
                              const PaletteContentPlacement& sourcePlacement,
                              const PaletteContentPlacement& destinationPlacement) = 0;
};

} // namespace zelmar
