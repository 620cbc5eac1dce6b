/*
 * Plans a divider move as a chain of steps, where a failing step gives nothing and leaves the
 * given configuration unchanged. The displayed cells without the divider go to the section
 * assignment, the divider is put into the gap, and applications the plan pins become new items. A
 * copy of the configuration is then reordered after those cells, given its new sections and laid
 * out as a trial. The move stands only if the trial shows the same cells.
 */
#include "palette_model/positions/divider_placement.h"

#include <algorithm>
#include <unordered_map>

#include "foundation/logging/loggers.h"
#include "layout/content/positions/divider_section_assignment.h"
#include "model/items/palette_item_list.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;

// Every stored item has exactly one displayed cell, and no cell shows an item the palette lacks.
bool namesExactlyTheStoredItems(const std::vector<Cell>& cells, const std::vector<PaletteItem>& items) {
    std::unordered_set<Uuid> stored;
    for (const PaletteItem& item : items) {
        stored.insert(item.id);
    }
    std::unordered_set<Uuid> shown;
    std::size_t count = 0;
    for (const Cell& cell : cells) {
        if (const PaletteItem* item = cell.pinnedItem()) {
            ++count;
            if (!stored.contains(item->id)) {
                return false;
            }
            shown.insert(item->id);
        }
    }
    // The count catches missing cells and the set catches repeated ones: for items A and B, cells
    // A, A give a count of 2 but one distinct id, and are refused.
    return count == items.size() && shown.size() == stored.size();
}

struct ConvertedApplication {
    std::string bundleIdentifier;
    Url url;
};

// Both an identifier and a location are needed to make an item. A running application without a
// bundle location borrows the one of its backing item; cells of other kinds give nothing.
std::optional<ConvertedApplication> applicationOf(const Cell& cell) {
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell.content.value())) {
        std::optional<Url> url = running->application->bundleURL;
        if (!url && running->backingItem) {
            url = running->backingItem->url;
        }
        if (!running->application->id.bundleIdentifier || !url) {
            return std::nullopt;
        }
        return ConvertedApplication{*running->application->id.bundleIdentifier, *url};
    }
    if (const auto* saved = std::get_if<Cell::SavedApplication>(&cell.content.value())) {
        if (!saved->descriptor.bundleURL) {
            return std::nullopt;
        }
        return ConvertedApplication{saved->descriptor.bundleIdentifier, *saved->descriptor.bundleURL};
    }
    return std::nullopt;
}

std::optional<DividerApplicationConversion> conversionOf(const Cell& cell, ItemStoreAccess* itemStore,
                                                         const PathDisplayName& displayName) {
    const auto application = applicationOf(cell);
    if (!application) {
        return std::nullopt;
    }
    std::optional<PaletteItem> item =
        itemStore ? itemStore->makeItem(application->url) : std::optional(makeApplicationItem(application->url));
    if (!item) {
        return std::nullopt;
    }
    // The kind is set here whatever the item store chose, so the cell is pinned as an application.
    // A custom identifier is carried over only once it is settled.
    item->kind = PaletteItemKind::app;
    const ApplicationCustomizationOverride override = cell.customApplicationIdentifier();
    ResolvedItem resolved = convertedApplicationResolvedItem(
        *item, application->url, application->bundleIdentifier,
        ApplicationCustomizationOverride::resolved(override.isSettled() ? override.customIdentifier : std::nullopt),
        displayName);
    return DividerApplicationConversion{cell, std::move(resolved)};
}

// Gathers the cells of every section under one number; the result has that one entry even when
// there were no cells.
SectionItems allInOneSection(const SectionItems& sections, std::int64_t section) {
    std::vector<Cell> cells;
    for (const auto& [number, sectionCells] : sections) {
        cells.insert(cells.end(), sectionCells.begin(), sectionCells.end());
    }
    return SectionItems{{section, std::move(cells)}};
}

} // namespace

PaletteItem makeApplicationItem(const Url& url) {
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    item.path = url.path();
    item.savedPosition = 1;
    return item;
}

// The name comes from the item's volume if it has one, else from the given function, else from the
// last path component. The status is set to resolved directly, with no lookup here.
ResolvedItem convertedApplicationResolvedItem(const PaletteItem& item, const Url& url, std::string bundleIdentifier,
                                              ApplicationCustomizationOverride override,
                                              const PathDisplayName& displayName) {
    ResolvedItem resolved{item, url};
    resolved.status = ResolvedItem::Status::resolved;
    resolved.displayName = item.volume ? item.volume->name : (displayName ? displayName(url) : url.lastPathComponent());
    resolved.applicationBundleIdentifier = std::move(bundleIdentifier);
    resolved.applicationCustomizationOverride = std::move(override);
    return resolved;
}

std::optional<DividerPlacement> dividerPlacement(const DividerPlacementInputs& inputs, const Uuid& dividerID,
                                                 std::int64_t insertionIndex, ItemStoreAccess* itemStore) {
    const CellID dividerCellID = CellID::paletteItem(dividerID);
    std::vector<Cell> others;
    std::ranges::copy_if(inputs.displayedItems, std::back_inserter(others),
                         [&](const Cell& cell) { return cell.id != dividerCellID; });
    if (!inputs.isEditing || !inputs.displayedDividersMatchLayout) {
        return std::nullopt;
    }
    const PaletteConfiguration& configuration = inputs.configuration;
    const auto divider = std::ranges::find_if(configuration.items, [&](const PaletteItem& item) {
        return item.id == dividerID && item.kind == PaletteItemKind::divider;
    });
    if (divider == configuration.items.end()) {
        return std::nullopt;
    }
    const auto plan = dividerSectionAssignment(insertionIndex, others, configuration.runningApplicationSection);
    if (!plan) {
        return std::nullopt;
    }
    // The index is used unchecked here, so the plan must have accepted it first. It counts gaps
    // without the divider: inserting at 1 into A, B gives A, divider, B.
    std::vector<Cell> arranged = others;
    arranged.insert(arranged.begin() + static_cast<std::ptrdiff_t>(insertionIndex),
                    Cell{Cell::Divider{*divider}, dividerCellID});
    if (!namesExactlyTheStoredItems(arranged, configuration.items)) {
        return std::nullopt;
    }

    // Conversions are found by index rather than by pointer, because the vector may move its
    // elements as it grows. One failed application gives up the whole move.
    std::vector<DividerApplicationConversion> conversions;
    std::unordered_map<CellID, std::size_t> conversionOfCell;
    for (const Cell& cell : plan->itemsToPin) {
        auto conversion = conversionOf(cell, itemStore, inputs.displayName);
        if (!conversion) {
            Loggers::items.error(
                "Could not persist application %{public}s while moving divider %{public}s to index %{public}ld in "
                "palette %{public}s",
                cell.diagnosticDescription(), dividerID.uuidString(), insertionIndex, configuration.id.uuidString());
            return std::nullopt;
        }
        conversionOfCell.emplace(cell.id, conversions.size());
        conversions.push_back(std::move(*conversion));
    }
    // Two lists go on from here: the converted one, with new item cells, shapes the configuration
    // and the trial layout, while the arranged one keeps the original cells for the result.
    std::vector<Cell> converted = arranged;
    for (Cell& cell : converted) {
        if (const auto found = conversionOfCell.find(cell.id); found != conversionOfCell.end()) {
            const ResolvedItem& resolved = conversions[found->second].resolvedItem;
            cell = Cell{Cell::File{resolved}, CellID::paletteItem(resolved.item->id)};
        }
    }

    PaletteConfiguration moved = configuration;
    std::unordered_map<Uuid, const PaletteItem*> stored;
    for (const PaletteItem& item : configuration.items) {
        stored.emplace(item.id, &item);
    }
    moved.items.clear();
    for (const Cell& cell : converted) {
        if (const PaletteItem* item = cell.pinnedItem()) {
            const auto found = stored.find(item->id);
            // Stored items are taken from the configuration, not from the copy in their cell;
            // after the check above, only newly converted applications are missing there.
            moved.items.push_back(found != stored.end() ? *found->second : *item);
        }
    }
    dropRepeatedPaletteItems(moved.items);
    moved.setMinimizedWindowSection(moved.minimizedWindowSection);
    // The sections are counted in the new item list, so this has to follow its rebuilding: with
    // three sections, a stored 5 becomes 3.
    moved.runningApplicationSection =
        std::clamp<std::int64_t>(moved.runningApplicationSection, 1, paletteSectionCount(moved.items));
    applyDividerSectionAssignment(moved, plan->runningApplicationSection, plan->itemsToPin,
                                  plan->minimizedWindowSection);

    SectionItems sectionItems = plan->minimizedWindowSection
                                    ? allInOneSection(inputs.additionalSectionItems, *plan->minimizedWindowSection)
                                    : inputs.additionalSectionItems;
    PaletteContentPlacement placement;
    placement.items = converted;
    placement.placementExcludedItemIDs = inputs.placementExcludedItemIDs;
    placement.applyToConfiguration(moved, {}, inputs.displayName);

    const PaletteContentLayout layout = inputs.layout(moved, sectionItems, conversions);
    // The trial layout is compared without its hidden cells, by cell id. A difference means the
    // layout would not keep what the user indicated, so the move is refused.
    if (presentationItemIDs(presentationItemsExcludingIDs(layout.items, layout.hiddenItemIDs)) !=
        presentationItemIDs(converted)) {
        return std::nullopt;
    }
    return DividerPlacement{std::move(moved), std::move(arranged), std::move(sectionItems), std::move(conversions)};
}

} // namespace zelmar
