#pragma once

// PaletteContentPlacement: an arrangement of a palette's cells being edited or written back, and
// the write-back itself.
//
// `applyToConfiguration` turns the arrangement into stored settings inside one configuration and
// changes nothing else: the pinned items that have cells take the cells' order within the slots
// they already occupy (items without a cell stay where they are; an item named twice counts at
// its first cell), every counted pinned item gets its position in its section (from the leading
// end, or from the trailing end when its sign says so), and applications that hold a fixed
// position in the running section get the position of their cell. An application that is now a
// pinned item loses its fixed position. Cells of `placementExcludedItemIDs` take no slot, nor do
// saved applications while the placement carries a runtime baseline. Positions are normalized
// afterwards, with the storage lines of that normalization. Plain value code; runs on the main
// thread of its caller.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/palettes/palette_configuration.h"
#include "model/palettes/palette_presentation_item.h"

namespace zelmar {

struct PaletteContentPlacement {
    // The cells in their (possibly edited) order, hidden ones included.
    std::vector<PalettePresentationItem> items;
    // Where inserted items go, counted among displayed cells.
    std::optional<std::int64_t> insertionIndex;
    // Per pinned item, the sign that decides from which end of its section its position counts.
    std::map<Uuid, std::int64_t> savedPositionSigns;
    // The cells actually shown, in order; absent means all of `items`.
    std::optional<std::vector<PalettePresentationItemID>> displayedItemIDs;
    std::set<PalettePresentationItemID> placementExcludedItemIDs;
    // The cells as laid out outside edit mode; absent while editing.
    std::optional<std::vector<PalettePresentationItem>> runtimePlacementBaseline;
    std::optional<PalettePresentationItemID> movedItemID;

    void applyToConfiguration(PaletteConfiguration& configuration) const;

    bool operator==(const PaletteContentPlacement&) const = default;
};

// The positions without the entries whose normalized claim key is in `claimKeys`.
ApplicationPositions claimPositionsExcludingClaims(const ApplicationPositions& positions,
                                                   const std::set<std::string>& claimKeys);

// The normalized claim key under which the pinned application item behind a cell holds its
// application; nothing for other cells and while the application's identity is unsettled.
std::optional<std::string> pinnedApplicationClaimKey(const PalettePresentationItem& cell);

} // namespace zelmar
