/*
 * Walks the cells once, collecting those that take a place, and numbers each collected run when a
 * divider closes it and once more after the last cell. A run must be complete before it is
 * numbered, since places counted from the end need its length.
 */
#include "palette_model/positions/application_position_badges.h"

#include "model/applications/fixed_application_positions.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

void badgeSection(const std::vector<const Cell*>& numbered, const ApplicationPositions& positions,
                  const std::optional<PalettePresentationItemID>& dragged, ApplicationPositionBadges& badges) {
    const auto count = static_cast<std::int64_t>(numbered.size());
    for (std::int64_t place = 1; place <= count; ++place) {
        const Cell& cell = *numbered[static_cast<std::size_t>(place - 1)];
        // Pinned items and other cells passed over here have still used up a place, so the numbers
        // shown by later cells leave a gap for them.
        if (cell.hasPaletteItem() || !cell.isRunningOrSavedApplication()) {
            continue;
        }
        if (!cell.fixedApplicationPosition && cell.id != dragged) {
            continue;
        }
        const auto key = cell.effectiveApplicationClaimKey();
        const auto stored = key ? Identifier::fixedPosition(*key, positions) : std::nullopt;
        if (!stored) {
            continue;
        }
        // With three numbered cells, the last one has place 3 and shows 3, or 3 - 4 = -1 when its
        // stored position is negative; the first would then show -3.
        badges[cell.id] = clampedApplicationPosition(*stored > 0 ? place : place - (count + 1), std::nullopt);
    }
}

} // namespace

ApplicationPositionBadges applicationPositionBadges(
    const std::vector<PalettePresentationItem>& displayedItems, const ApplicationPositions& positions,
    const std::optional<PalettePresentationItemID>& draggedApplicationID, const PresentationItemIDs& excludedItemIDs) {
    ApplicationPositionBadges badges;
    std::vector<const Cell*> numbered;
    for (const Cell& cell : displayedItems) {
        if (cell.isDivider()) {
            badgeSection(numbered, positions, draggedApplicationID, badges);
            numbered.clear();
        } else if (!cell.isHandoff() && !cell.isMinimizedWindow() && !excludedItemIDs.contains(cell.id)) {
            numbered.push_back(&cell);
        }
    }
    badgeSection(numbered, positions, draggedApplicationID, badges);
    return badges;
}

} // namespace zelmar
