/*
 * Works out the configuration in which a pinned application item becomes a plain
 * running-application cell. It finds the cell, swaps it in the displayed list, edits a copy of the
 * configuration to match, and then rebuilds the layout from that copy as a trial. The result is
 * returned only if the trial shows the same cells as the swapped list. Every refusal is an empty
 * optional, and the inputs stay unchanged.
 */
#include "palette_model/application_item_conversion.h"

#include <algorithm>

#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;
using Identifier = ApplicationGroupingIdentifier;

bool showsItem(const Cell& cell, const Uuid& itemID) {
    const PaletteItem* item = cell.pinnedItem();
    return item && item->id == itemID;
}

} // namespace

std::optional<PaletteConfiguration>
configurationConvertingApplicationItem(const ApplicationItemConversionInputs& inputs, const Uuid& itemID,
                                       std::optional<std::int64_t> fixedPosition) {
    // Excluded and handoff cells are left out before counting, so they do not shift the position
    // derived below. The pointers refer into `inputs.orderedItems`.
    std::vector<const Cell*> candidates;
    for (const Cell& cell : inputs.orderedItems) {
        if (!inputs.contentLayout.placementExcludedItemIDs.contains(cell.id) && !cell.isHandoff()) {
            candidates.push_back(&cell);
        }
    }
    if (!inputs.isEditing || !inputs.configuration.includesRunningApplications || candidates.empty()) {
        return std::nullopt;
    }
    const auto found = std::ranges::find_if(candidates, [&](const Cell* cell) { return showsItem(*cell, itemID); });
    if (found == candidates.end()) {
        return std::nullopt;
    }
    const Cell& cell = **found;
    const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value());
    // The key is written into several parts of the configuration, so a cell without a claim key of
    // its own passes only if its custom identifier is settled.
    if (!running || (!cell.applicationClaimKey && !cell.customApplicationIdentifier().isSettled())) {
        return std::nullopt;
    }
    const auto key = cell.effectiveApplicationClaimKey();
    if (!key) {
        return std::nullopt;
    }
    const auto index = static_cast<std::int64_t>(found - candidates.begin()) + 1;
    // A position from the caller is used as given, zero included. Otherwise the one-based place
    // among the candidates is clamped: the third candidate has offset 2 and index 3.
    const std::int64_t position =
        fixedPosition ? *fixedPosition : clampedApplicationPosition(std::max<std::int64_t>(index, 1), std::nullopt);

    const Identifier identifier = Identifier::fromClaimKey(*key);
    // The identifier must equal the one the rebuilt layout gives this application, or the
    // comparison at the end refuses the conversion.
    Cell runningCell{Cell::RunningApplication{running->application, std::nullopt},
                     identifier.isCustom() ? CellID::customApplication(identifier.text())
                                           : CellID::applicationBundle(Identifier::normalizedClaimKey(*key))};
    runningCell.fixedApplicationPosition = position;
    runningCell.applicationClaimKey = key;
    // This list is used twice: as the placement written to the configuration and as the result
    // expected of the trial.
    std::vector<Cell> newCells = inputs.displayedItems;
    for (Cell& shown : newCells) {
        if (showsItem(shown, itemID)) {
            shown = runningCell;
        }
    }

    PaletteConfiguration candidate = inputs.configuration;
    candidate.items.eraseIf([&](const PaletteItem& item) { return item.id == itemID; });
    dropRepeatedPaletteItems(candidate.items);
    candidate.setMinimizedWindowSection(candidate.minimizedWindowSection);
    // Removing items can leave fewer sections, so this follows the erasures: section 3 becomes 2
    // when two remain. `std::clamp` needs the count to be at least 1.
    candidate.runningApplicationSection =
        std::clamp<std::int64_t>(candidate.runningApplicationSection, 1, paletteSectionCount(candidate.items));
    candidate.runningApplicationPositions =
        applyingApplicationPositionRequest(position, *key, candidate.runningApplicationPositions);
    eraseEquivalentClaimKeys(candidate.deferredRunningApplicationClaimExclusions, *key);
    if (position == 0) {
        eraseEquivalentClaimKeys(candidate.runningApplicationClaimMetadata, *key);
    }
    // Records the original cell, which still shows the pinned item, not its replacement.
    candidate.recordSavedApplication(cell, *key);
    PaletteContentPlacement placement;
    placement.items = newCells;
    placement.placementExcludedItemIDs = inputs.contentLayout.placementExcludedItemIDs;
    placement.applyToConfiguration(candidate, {}, inputs.displayName);

    // The trial needs ownership as it will stand afterwards: the item holds no application, and
    // the key belongs to the running one.
    PaletteApplicationOwnershipSnapshot snapshot = inputs.snapshot();
    snapshot.applicationItemHolders.erase(itemID);
    snapshot.customClaimHolders[*key] = RunningApplicationLifetime::of(*running->application);
    PaletteContentSources sources = inputs.sources;
    sources.isEditing = true;
    sources.ownershipSnapshot = std::move(snapshot);
    const PaletteContentLayout layout =
        PaletteContentLayout::build(candidate, inputs.resolvedItemsFor(candidate.items), sources);
    // Compares identifiers rather than whole cells, with the layout's hidden items left out.
    if (presentationItemIDs(presentationItemsExcludingIDs(layout.items, layout.hiddenItemIDs)) !=
        presentationItemIDs(newCells)) {
        return std::nullopt;
    }
    return candidate;
}

} // namespace zelmar
