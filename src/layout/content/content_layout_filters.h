#pragma once

// Small filters over cells and fixed application positions that the content layout, the write-back
// of placements and the palette model share. Pure; the inputs are never changed and nothing fails.
//
// The side of a position is +1 when positive, -1 when negative and 0 for 0. Claim keys are compared
// in their normalized form, so the key sets given to `claimPositionsExcludingClaims` hold normalized
// keys.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/applications/application_grouping_identifier.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

using PresentationItemIDs = std::unordered_set<PalettePresentationItemID>;

// The identifiers of the cells, in their order.
std::vector<PalettePresentationItemID> presentationItemIDs(const std::vector<PalettePresentationItem>& cells);
// The cells whose identifier is not in `excluded`, in their order.
std::vector<PalettePresentationItem> presentationItemsExcludingIDs(const std::vector<PalettePresentationItem>& cells,
                                                                   const PresentationItemIDs& excluded);
// The entries with a non-empty key whose position has the side `side` (+1 or -1).
ApplicationPositions claimPositionsOnSide(const ApplicationPositions& positions, std::int64_t side);
// The entries whose normalized claim key is not in `normalizedClaimKeys`.
ApplicationPositions claimPositionsExcludingClaims(const ApplicationPositions& positions,
                                                   const std::set<std::string>& normalizedClaimKeys);
// The entries on side `side` whose magnitude is at least that of `bound`.
ApplicationPositions claimPositionsAtOrBeyond(const ApplicationPositions& positions, std::int64_t side,
                                              std::int64_t bound);

// -1, 0 or +1.
constexpr std::int64_t positionSide(std::int64_t position) {
    return position > 0 ? 1 : (position < 0 ? -1 : 0);
}

// The magnitude of a position; the most negative value counts as the largest one.
constexpr std::uint64_t positionMagnitude(std::int64_t position) {
    return position < 0 ? 0 - static_cast<std::uint64_t>(position) : static_cast<std::uint64_t>(position);
}

} // namespace zelmar
