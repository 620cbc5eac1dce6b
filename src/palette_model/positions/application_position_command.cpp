/*
 * Compares two cells by application identity and builds a changed configuration from a copy,
 * leaving the layout it reads alone. The positions are entered first, then the arrangement or the
 * saved application is written into the same copy, so that the placement works on a configuration
 * already holding the new positions. A missing position and zero both mean release.
 */
#include "palette_model/positions/application_position_command.h"

#include <algorithm>

#include "layout/content/positions/application_position_claims.h"
#include "model/applications/fixed_application_positions.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

// Claim keys match by equivalence, not by equal text, and a cell without a key matches nothing.
bool namesApplication(const Cell& cell, std::string_view claimKey) {
    const auto key = cell.effectiveApplicationClaimKey();
    return key && Identifier::claimKeysAreEquivalent(*key, claimKey);
}

} // namespace

// Only the first cell's pinned item counts. When neither test settles it, both cells must be
// running applications whose lifetimes match, so a relaunched application is a different one.
bool showsSameApplication(const PalettePresentationItem& item, const PalettePresentationItem& current) {
    if (item.hasPaletteItem() || (item.applicationClaimKey && current.applicationClaimKey)) {
        return true;
    }
    const auto* was = std::get_if<Cell::RunningApplication>(&item.content.value());
    const auto* now = std::get_if<Cell::RunningApplication>(&current.content.value());
    return was && now && RunningApplicationLifetime::of(*was->application).matches(*now->application);
}

PaletteConfiguration configurationSettingApplicationPosition(PaletteConfiguration configuration,
                                                             std::optional<std::int64_t> position,
                                                             const std::string& claimKey,
                                                             const PaletteContentLayout& contentLayout, bool isEditing,
                                                             const PathDisplayName& displayName) {
    configuration.runningApplicationPositions = normalizedFixedApplicationPositions(
        insertingFixedApplicationPosition(position, claimKey, configuration.runningApplicationPositions));
    if (!position || *position == 0) {
        PaletteContentPlacement placement;
        std::ranges::copy_if(contentLayout.items, std::back_inserter(placement.items), [&](const Cell& cell) {
            return !(cell.isSavedApplication() && namesApplication(cell, claimKey));
        });
        placement.placementExcludedItemIDs = contentLayout.placementExcludedItemIDs;
        // Outside edit mode the unfiltered list goes along as the baseline, still holding the
        // saved cell that was taken out above.
        if (!isEditing) {
            placement.runtimePlacementBaseline = contentLayout.items;
        }
        placement.applyToConfiguration(configuration, {}, displayName);
    } else {
        // An application with no cell in the layout keeps its new position, but nothing is
        // recorded about it.
        const auto cell = std::ranges::find_if(contentLayout.items,
                                               [&](const Cell& shown) { return namesApplication(shown, claimKey); });
        if (cell != contentLayout.items.end()) {
            configuration.recordSavedApplication(*cell, claimKey);
        }
    }
    eraseEquivalentClaimKeys(configuration.deferredRunningApplicationClaimExclusions, claimKey);
    return configuration;
}

} // namespace zelmar
