#pragma once

// PaletteContentPlacement: an arrangement of a palette's cells being edited or written back.
//
// Editing: `moveItem` moves one cell to a displayed index (hidden cells stay where they are, a cell
// moved to the end of a section lands before the next divider); `placedItems` is what the
// arrangement stands for once new pinned items are dropped in at `insertionIndex`: the new items
// get provisional cells, and the cells they take over (a running application a new application
// item now shows, a saved application a pinned item now claims, a pinned item the configuration no
// longer has) drop out. Without an insertion index no new cell is shown, but the take-overs apply.
//
// Write-back: `applyToConfiguration` turns the arrangement into stored settings inside one
// configuration and changes nothing else: the pinned items that have cells take the cells' order
// within the slots they already occupy (items without a cell stay where they are; an item named
// twice counts at its first cell), every counted pinned item gets its position in its section
// (from the leading end, or from the trailing end when its sign says so), and applications that
// hold a fixed position in the running section get the position of their cell. An application
// that is now a pinned item loses its fixed position. The Handoff cell and cells of
// `placementExcludedItemIDs` take no slot, nor do hidden saved applications while the placement
// carries a runtime baseline; their positions then follow their neighbours instead. Positions are
// normalized afterwards, with the storage lines of that normalization.
//
// Plain value code, run on the caller's (main) thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "layout/content/content_layout_filters.h"
#include "model/items/palette_item.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

// The name the file system shows for a location; without one, the last path component serves.
using PathDisplayName = std::function<std::string(const Url&)>;

struct PaletteContentPlacement {
    // The cells in their (possibly edited) order, hidden ones included.
    std::vector<PalettePresentationItem> items;
    // Where inserted items go, counted among displayed cells.
    std::optional<std::int64_t> insertionIndex;
    // Per pinned item, the sign that decides from which end of its section its position counts.
    std::map<Uuid, std::int64_t> savedPositionSigns;
    // The cells actually shown, in order; absent means all of `items`.
    std::optional<std::vector<PalettePresentationItemID>> displayedItemIDs;
    PresentationItemIDs placementExcludedItemIDs;
    // The cells as laid out outside edit mode; absent while editing.
    std::optional<std::vector<PalettePresentationItem>> runtimePlacementBaseline;
    std::optional<PalettePresentationItemID> movedItemID;

    // The placement with the cell `id` shown at displayed index `target` (clamped to the displayed
    // cells); unchanged when the cell is not in `items` or already there.
    PaletteContentPlacement moveItem(const PalettePresentationItemID& id, std::int64_t target) const;
    // Where in `cells` a cell goes so that it shows at displayed index `target`.
    static std::size_t itemIndexForDisplayedIndex(std::int64_t target,
                                                  const std::vector<PalettePresentationItem>& cells,
                                                  const std::vector<PalettePresentationItemID>& displayed);
    std::vector<PalettePresentationItem> placedItems(const PaletteConfiguration& configuration,
                                                     const std::vector<PaletteItem>& insertedItems,
                                                     const PathDisplayName& displayName = {}) const;
    // The cell an item being inserted gets before it is resolved.
    PalettePresentationItem provisionalCell(const PaletteItem& item, const PathDisplayName& displayName = {}) const;

    // `insertedItems`: items the caller has already appended to the configuration's items, to be
    // moved to their place.
    void applyToConfiguration(PaletteConfiguration& configuration, const std::vector<PaletteItem>& insertedItems = {},
                              const PathDisplayName& displayName = {}) const;

    // The identifiers of the cells shown, in order.
    std::vector<PalettePresentationItemID> displayedIDs() const;

    bool operator==(const PaletteContentPlacement&) const = default;
};

} // namespace zelmar
