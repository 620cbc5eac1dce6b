/*
 * Answers questions about the cells from the configuration, the content layout and the cells on
 * show, computing each answer anew and changing nothing. The section query cuts the layout at its
 * dividers, and orderedPresentationItems uses it to filter the displayed cells. For a drop,
 * placedCellIDs gives the cells before and after, and two queries take the difference in either
 * direction. Results are copies, so they stay as they were when the cells change later.
 */
#include "palette_model/parts/palette_cell_queries.h"

#include <algorithm>
#include <utility>

#include "store/zelmar_store.h"

namespace zelmar {

using CellID = PalettePresentationItemID;

PaletteCellQueries::PaletteCellQueries(const PaletteModelState& state, const PaletteShownCells& cells,
                                       const ZelmarStore& store, const PathDisplayName& displayName)
    : state_(state), cells_(cells), store_(store), displayName_(displayName) {}

bool PaletteCellQueries::isPlacementCandidate(const Cell& cell) const {
    if (cells_.contentLayout().placementExcludedItemIDs.contains(cell.id) || cell.isHandoff()) {
        return false;
    }
    return state_.isEditing() || !cell.isSavedApplication();
}

PaletteCellQueries::Cells PaletteCellQueries::runningApplicationSectionItems() const {
    const Cells& cells = cells_.contentLayout().items;
    const auto dividers = std::ranges::count_if(cells, [](const Cell& cell) { return cell.isDivider(); });
    // Sections count from 1, and n dividers make n + 1 of them. With two dividers a configured 5
    // becomes 3, and 0 becomes 1.
    const std::int64_t section =
        std::clamp<std::int64_t>(state_.configuration.get().runningApplicationSection, 1, dividers + 1);
    Cells result;
    std::int64_t current = 1;
    for (const Cell& cell : cells) {
        // A divider belongs to no section and only starts the next one, so two dividers in a row
        // leave an empty section between them, for which the result is empty.
        if (cell.isDivider()) {
            ++current;
        } else if (current == section) {
            result.push_back(cell);
        }
    }
    return result;
}

// The layout decides which cells belong, the displayed cells decide their order. If the section is
// A, B, C, the display shows C, A, B, and B is hidden, the result is C, A.
PaletteCellQueries::Cells PaletteCellQueries::orderedPresentationItems() const {
    PresentationItemIDs section;
    for (const Cell& cell : runningApplicationSectionItems()) {
        section.insert(cell.id);
    }
    Cells ordered;
    for (const Cell& cell : cells_.displayedPresentationItems()) {
        if (section.contains(cell.id) && !cells_.contentLayout().hiddenItemIDs.contains(cell.id)) {
            ordered.push_back(cell);
        }
    }
    return ordered;
}

bool PaletteCellQueries::displayedDividersMatchLayout() const {
    if (!state_.isEditing()) {
        return true;
    }
    // Gives the dividers in order, so the same dividers in a different order do not match. Other
    // cells that moved between them make no difference.
    const auto dividers = [](const Cells& cells) {
        std::vector<CellID> ids;
        for (const Cell& cell : cells) {
            if (cell.isDivider()) {
                ids.push_back(cell.id);
            }
        }
        return ids;
    };
    return dividers(cells_.contentLayout().items) == dividers(cells_.displayedPresentationItems());
}

std::pair<PresentationItemIDs, PresentationItemIDs>
PaletteCellQueries::placedCellIDs(const std::vector<PaletteItem>& insertedItems) const {
    // Works on a copy with the new items at the end of the list; the model's configuration is
    // untouched. The sections are clamped afterwards because they have to fit the longer list.
    PaletteConfiguration extended = state_.configuration.get();
    extended.items.insert(extended.items.end(), insertedItems.begin(), insertedItems.end());
    extended.clampSectionsToItems();
    PaletteContentPlacement placement = cells_.makeContentPlacement();
    // The index is fixed, so the answer does not depend on where the drop would land.
    placement.insertionIndex = 0;
    PresentationItemIDs known;
    // The known cells are those of the placement before the new items are placed, which makes them
    // the baseline for both differences.
    for (const Cell& cell : placement.items) {
        known.insert(cell.id);
    }
    PresentationItemIDs placed;
    for (const Cell& cell : placement.placedItems(extended, insertedItems, displayName_)) {
        placed.insert(cell.id);
    }
    return {std::move(known), std::move(placed)};
}

// Takes the placed cells that were not known. With a, b known and b, c placed, the result is c.
// Without new items it returns before computing a placement.
PresentationItemIDs PaletteCellQueries::insertedItemIDs(const std::vector<PaletteItem>& insertedItems) const {
    if (insertedItems.empty()) {
        return {};
    }
    const auto [known, placed] = placedCellIDs(insertedItems);
    PresentationItemIDs inserted;
    for (const CellID& id : placed) {
        if (!known.contains(id)) {
            inserted.insert(id);
        }
    }
    return inserted;
}

// The opposite difference: known cells that are no longer placed. With a, b known and b, c placed,
// the result is a.
PresentationItemIDs PaletteCellQueries::displacedItemIDs(const std::vector<PaletteItem>& insertedItems) const {
    if (insertedItems.empty()) {
        return {};
    }
    const auto [known, placed] = placedCellIDs(insertedItems);
    PresentationItemIDs displaced;
    for (const CellID& id : known) {
        if (!placed.contains(id)) {
            displaced.insert(id);
        }
    }
    return displaced;
}

// The completed flag is looked at first, so file-system items added after the first resolution do
// not make the palette wait again.
bool PaletteCellQueries::isAwaitingInitialItemResolution() const {
    if (state_.hasCompletedInitialItemResolution.get()) {
        return false;
    }
    return std::ranges::any_of(state_.configuration.get().items,
                               [](const PaletteItem& item) { return item.isFileSystemItem(); });
}

PaletteCellQueries::Cells PaletteCellQueries::applicationItemsWithPendingCustomization() const {
    const auto isPending = [](const ApplicationCustomizationOverride& override) {
        return override.kind == ApplicationCustomizationOverride::Kind::pending;
    };
    Cells pending;
    for (const Cell& cell : cells_.displayedPresentationItems()) {
        if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
            // With a backing item only that item's override counts, even if the running
            // application's own override is pending.
            const auto& override = running->backingItem ? running->backingItem->applicationCustomizationOverride
                                                        : running->application->applicationCustomizationOverride;
            if (isPending(override)) {
                pending.push_back(cell);
            }
        } else if (const auto* file = std::get_if<Cell::File>(&cell.content.value());
                   file && file->resolved.item->kind == PaletteItemKind::app &&
                   isPending(file->resolved.applicationCustomizationOverride)) {
            // For a file cell the override comes from its resolved state, not from its item, and
            // only items of the application kind count.
            pending.push_back(cell);
        }
    }
    return pending;
}

// The two settings are checked before the cells are scanned. An interval of zero or less turns
// polling off whatever is shown.
bool PaletteCellQueries::needsMinimizedWindowPolling() const {
    return state_.configuration.get().showsMinimizedWindows &&
           store_.global().minimizedWindowPollingIntervalSeconds > 0 &&
           std::ranges::any_of(cells_.presentationItems(), [](const Cell& cell) { return cell.isMinimizedWindow(); });
}

// Finds the cells that are still presented but that the transition is leaving behind: with a, b, c
// presented and b, c, d as the target, the result is a. Without a transition there are none.
PaletteCellQueries::Cells PaletteCellQueries::presentationItemsOutsideTransitionTarget() const {
    const auto& transition = cells_.itemTransitions().presentation();
    if (!transition) {
        return {};
    }
    PresentationItemIDs target;
    for (const Cell& cell : transition->targetItems) {
        target.insert(cell.id);
    }
    Cells outside;
    std::ranges::copy_if(cells_.presentationItems(), std::back_inserter(outside),
                         [&](const Cell& cell) { return !target.contains(cell.id); });
    return outside;
}

} // namespace zelmar
