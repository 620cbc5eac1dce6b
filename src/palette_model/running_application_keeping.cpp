/*
 * Turns a displayed running application into a pinned item by editing a copy of the configuration
 * and handing that back, so the inputs stay unchanged. The matching candidate's index gives the
 * item a signed saved position, which the section insert turns into a list offset. The displayed
 * cells, with the new one swapped in, are applied last, to a configuration that already holds the
 * item.
 */
#include "palette_model/running_application_keeping.h"

#include <algorithm>

#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"
#include "palette_model/positions/divider_placement.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using Identifier = ApplicationGroupingIdentifier;

bool showsUnbacked(const Cell& cell, const RunningApplicationIdentity& identity) {
    const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value());
    return running && !running->backingItem && running->application->id == identity;
}

// The items with `item` inserted at its saved position within the running-application section.
std::vector<PaletteItem> insertedInRunningSection(const PaletteConfiguration& configuration, PaletteItem item) {
    std::vector<PaletteItem> items = configuration.items;
    const PaletteSectionRange range = paletteSectionRange(configuration.runningApplicationSection, items);
    const auto size = static_cast<std::int64_t>(range.end - range.start);
    const std::int64_t position = item.savedPosition;
    // Positive positions count from 1 at the start, negative ones from -1 at the end, and both are
    // held within the section. With three items, 1 gives offset 0, 9 gives 3, -1 gives 3 and -4
    // gives 0; a position of 0 also lands at the end.
    const std::int64_t offset =
        position > 0 ? std::min(size, position - 1) : std::clamp<std::int64_t>(size + position + 1, 0, size);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(range.start) + offset, std::move(item));
    return uniquePaletteItems(std::move(items));
}

} // namespace

std::optional<KeptRunningApplication> keepingRunningApplication(const RunningApplicationKeepingInputs& inputs,
                                                                const RunningApplicationDescriptor& application,
                                                                PaletteItem item, const Url& url) {
    const auto& candidates = inputs.candidates;
    const auto matched =
        std::ranges::find_if(candidates, [&](const Cell& cell) { return showsUnbacked(cell, application.id); });
    // The bundle identifier is required here because it is dereferenced below for the resolved
    // item.
    if (!application.id.bundleIdentifier || matched == candidates.end()) {
        return std::nullopt;
    }
    const Cell& cell = *matched;
    const auto index = static_cast<std::int64_t>(matched - candidates.begin());
    const auto count = static_cast<std::int64_t>(candidates.size());
    const std::int64_t base =
        cell.fixedApplicationPosition.value_or(inputs.configuration.runningApplicationLayoutStartPosition);
    // Never 0, since the index is below the count. The second of four cells gets 2 from the start
    // or -3 from the end; in a section of three pinned items both become offset 1.
    item.savedPosition = base < 0 ? index - count : index + 1;

    PaletteConfiguration configuration = inputs.configuration;
    configuration.items = insertedInRunningSection(configuration, item);
    configuration.setMinimizedWindowSection(configuration.minimizedWindowSection);
    // `std::clamp` needs its upper bound to be at least 1, so the section count must not be 0.
    configuration.runningApplicationSection =
        std::clamp<std::int64_t>(configuration.runningApplicationSection, 1, paletteSectionCount(configuration.items));
    if (cell.applicationClaimKey || cell.customApplicationIdentifier().isSettled()) {
        if (const auto key = cell.effectiveApplicationClaimKey()) {
            configuration.runningApplicationPositions =
                applyingApplicationPositionRequest(std::nullopt, *key, configuration.runningApplicationPositions);
            eraseEquivalentClaimKeys(configuration.deferredRunningApplicationClaimExclusions, *key);
            eraseEquivalentClaimKeys(configuration.runningApplicationClaimMetadata, *key);
        }
    }

    ResolvedItem resolved = convertedApplicationResolvedItem(item, url, *application.id.bundleIdentifier,
                                                             cell.customApplicationIdentifier(), inputs.displayName);
    PaletteContentPlacement placement;
    placement.items = inputs.placement.items;
    // `cell` refers into the candidates, not into this copy, so its id survives the overwrite.
    for (Cell& shown : placement.items) {
        if (shown.id == cell.id) {
            shown = Cell{Cell::File{resolved}, PalettePresentationItemID::paletteItem(item.id)};
        }
    }
    placement.placementExcludedItemIDs = inputs.contentLayout.placementExcludedItemIDs;
    if (!inputs.isEditing) {
        placement.runtimePlacementBaseline = inputs.contentLayout.items;
    }
    placement.applyToConfiguration(configuration, {}, inputs.displayName);
    // Applying the placement may change the stored item, so the resolved state takes the
    // configuration's version when it is found there.
    const auto stored = std::ranges::find(configuration.items, item.id, &PaletteItem::id);
    if (stored != configuration.items.end()) {
        resolved.item = *stored;
    }
    return KeptRunningApplication{std::move(configuration), std::move(resolved)};
}

} // namespace zelmar
