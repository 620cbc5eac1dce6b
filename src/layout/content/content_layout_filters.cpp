/*
 * Selects cells by identifier and application positions by side, claim or distance from zero. Each
 * function copies the matching entries into a new container, so callers can chain them without
 * disturbing the source.
 */
#include "layout/content/content_layout_filters.h"

#include <algorithm>
#include <iterator>

namespace zelmar {

std::vector<PalettePresentationItemID> presentationItemIDs(const std::vector<PalettePresentationItem>& cells) {
    std::vector<PalettePresentationItemID> ids;
    ids.reserve(cells.size());
    for (const PalettePresentationItem& cell : cells) {
        ids.push_back(cell.id);
    }
    return ids;
}

std::vector<PalettePresentationItem> presentationItemsExcludingIDs(const std::vector<PalettePresentationItem>& cells,
                                                                   const PresentationItemIDs& excluded) {
    if (excluded.empty()) {
        return cells;
    }
    std::vector<PalettePresentationItem> kept;
    kept.reserve(cells.size());
    std::ranges::copy_if(cells, std::back_inserter(kept),
                         [&](const PalettePresentationItem& cell) { return !excluded.contains(cell.id); });
    return kept;
}

// Side 1 keeps position 3 and drops -2 and 0. A `side` of 0 keeps nothing, not even entries at
// position 0.
ApplicationPositions claimPositionsOnSide(const ApplicationPositions& positions, std::int64_t side) {
    ApplicationPositions kept;
    for (const auto& [key, position] : positions) {
        if (!key.empty() && positionSide(position) == side && side != 0) {
            kept.emplace(key, position);
        }
    }
    return kept;
}

ApplicationPositions claimPositionsExcludingClaims(const ApplicationPositions& positions,
                                                   const std::set<std::string>& normalizedClaimKeys) {
    ApplicationPositions kept;
    for (const auto& [key, position] : positions) {
        // Normalization serves the comparison only; a kept entry retains its key as it was
        // written.
        if (!normalizedClaimKeys.contains(ApplicationGroupingIdentifier::normalizedClaimKey(key))) {
            kept.emplace(key, position);
        }
    }
    return kept;
}

// Only the magnitude of `bound` counts, not its sign: side -1 with bound 3 keeps -3 and -7 but
// drops -2 and 5. Entries with an empty key are kept here, unlike in `claimPositionsOnSide`.
ApplicationPositions claimPositionsAtOrBeyond(const ApplicationPositions& positions, std::int64_t side,
                                              std::int64_t bound) {
    ApplicationPositions kept;
    for (const auto& [key, position] : positions) {
        if (positionSide(position) == side && positionMagnitude(position) >= positionMagnitude(bound)) {
            kept.emplace(key, position);
        }
    }
    return kept;
}

} // namespace zelmar
