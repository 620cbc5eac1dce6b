/*
 * Turns an edited arrangement of palette cells into stored settings. `moveItem` and
 * `provisionalCell` return new values without changing the placement, and `placedItems` builds the
 * final cell order from the placement, the inserted items and the configuration.
 * `applyToConfiguration` runs `placedItems` first, then hands that order to a single-use
 * `WriteBack`, which edits the configuration in place. Displayed indices leave out cells that are
 * not shown, so they go through `itemIndexForDisplayedIndex` before they index `items`. The
 * configuration must already contain the inserted items, because cells of pinned items it lacks
 * are dropped.
 */
#include "layout/content/palette_content_placement.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "layout/content/pinned_item_cell.h"
#include "layout/content/positions/application_position_claims.h"
#include "layout/content/positions/saved_application_position_reconciliation.h"
#include "model/applications/fixed_application_positions.h"
#include "model/items/palette_item_list.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;
using Identifier = ApplicationGroupingIdentifier;

// Compares identifiers only, so cells whose content changed but whose sequence did not still count
// as the same order.
bool sameCellOrder(const std::vector<Cell>& a, const std::vector<Cell>& b) {
    return std::ranges::equal(a, b, [](const Cell& x, const Cell& y) { return x.id == y.id; });
}

// The bundle identifier an application cell's resolved item, else its running application, carries.
std::optional<std::string> twinBundleIdentifier(const Cell& twin) {
    // A resolved item without a bundle identifier does not end the search: the running application
    // is asked next.
    if (const ResolvedItem* resolved = twin.resolvedItem(); resolved && resolved->applicationBundleIdentifier) {
        return resolved->applicationBundleIdentifier;
    }
    return twin.isRunningApplication() ? twin.applicationBundleIdentifier() : std::nullopt;
}

// The running applications new application cells take over: first by bundle location, then by
// identity. `running` and the result are indices into `cells`; the new cells need not be among them.
std::unordered_set<std::size_t> takenRunningCells(const std::vector<const Cell*>& cells,
                                                  const std::vector<const Cell*>& newApplications,
                                                  std::vector<std::size_t> running) {
    // Launch order decides which of several matching running cells is taken: with two running
    // copies of one application, the one that precedes goes first. Each index must name a cell
    // holding `Cell::RunningApplication`, since `std::get` throws for another alternative;
    // `placedItems` filters the indices accordingly.
    std::ranges::stable_sort(running, [&](std::size_t a, std::size_t b) {
        return precedesInLaunchOrder(*std::get<Cell::RunningApplication>(cells[a]->content.value()).application,
                                     *std::get<Cell::RunningApplication>(cells[b]->content.value()).application);
    });
    std::unordered_set<std::size_t> taken;
    std::unordered_set<const Cell*> matched;
    // The location pass finishes for all new cells before identity is tried. In a single loop, a
    // new cell X that matches a running cell by identity could take it although that cell runs
    // from the bundle path of a later new cell Y.
    for (const Cell* newCell : newApplications) {
        const auto path = applicationBundlePath(*newCell);
        if (!path) {
            continue;
        }
        for (const std::size_t candidate : running) {
            // A running cell can be taken once. When two new cells share a path and one running
            // cell matches it, the second new cell goes on to the identity pass.
            if (taken.contains(candidate)) {
                continue;
            }
            const auto& application = std::get<Cell::RunningApplication>(cells[candidate]->content.value()).application;
            const auto location = standardizedApplicationBundleURL(application->bundleURL, application->executableURL);
            if (location && location->isFileURL() && location->path() == *path) {
                taken.insert(candidate);
                matched.insert(newCell);
                break;
            }
        }
    }
    // Only new cells without a location match get here, and each takes at most one running cell.
    // The customization override must be settled on both sides, because the grouping identity is
    // built from it.
    for (const Cell* newCell : newApplications) {
        const ResolvedItem* resolved = newCell->resolvedItem();
        if (matched.contains(newCell) || !resolved || !resolved->applicationCustomizationOverride.isSettled()) {
            continue;
        }
        const auto identity = newCell->applicationGroupingIdentifier();
        if (!identity) {
            continue;
        }
        for (const std::size_t candidate : running) {
            const auto& application = std::get<Cell::RunningApplication>(cells[candidate]->content.value()).application;
            if (taken.contains(candidate) || !application->applicationCustomizationOverride.isSettled()) {
                continue;
            }
            if (Identifier::make(application->id.bundleIdentifier, application->applicationCustomizationOverride) ==
                identity) {
                taken.insert(candidate);
                break;
            }
        }
    }
    return taken;
}

// The configured items in the arrangement's order, written into the slots the arranged items
// already occupy; items without a cell keep their slots.
std::vector<PaletteItem> reorderedItems(const std::vector<PaletteItem>& items, const std::vector<Cell>& ordered) {
    // Example: items A, B, C, D where only A and D have cells, arranged D then A. `newOrder` is D,
    // A; the slots of A and D are refilled in that order while B and C stay, giving D, B, C, A.
    std::unordered_map<Uuid, const PaletteItem*> byID;
    for (const PaletteItem& item : items) {
        byID.emplace(item.id, &item);
    }
    std::unordered_set<Uuid> met;
    std::vector<const PaletteItem*> newOrder;
    for (const Cell& cell : ordered) {
        const PaletteItem* item = cell.pinnedItem();
        if (!item) {
            continue;
        }
        // Cells whose item the configuration lacks are passed over, and a second cell of the same
        // item is ignored, so `met` and `newOrder` have the same size.
        if (const auto found = byID.find(item->id); found != byID.end() && met.insert(item->id).second) {
            newOrder.push_back(found->second);
        }
    }
    std::vector<PaletteItem> result;
    result.reserve(items.size());
    auto next = newOrder.begin();
    for (const PaletteItem& item : items) {
        // `next` advances once per slot whose identifier was met. This stays within `newOrder`
        // only if identifiers in `items` are unique; a repeated one would step past the end, which
        // is why `apply` passes the list through `uniquePaletteItems` first.
        result.push_back(met.contains(item.id) ? **next++ : item);
    }
    return result;
}

// The written position of an application at `index` of `count` counted cells, keeping the side of
// its stored position; nothing when the baseline shows it already stands where that names.
std::optional<std::int64_t> writtenApplicationPosition(std::int64_t stored, std::int64_t index, std::int64_t count,
                                                       bool hasBaseline) {
    if (hasBaseline) {
        // The slot, counted from 1, that the stored value names among `count` cells. Values from 1
        // up count from the leading end, others from the trailing end: with 4 cells, 2 names slot
        // 2, -1 names slot 4 and -9 names slot 1. A stored 9 also names slot 4, so a cell standing
        // last keeps its 9 instead of being rewritten to 4.
        const std::int64_t slot = std::min(stored >= 1 ? stored : std::max<std::int64_t>(stored + count, 0) + 1, count);
        if (slot == index + 1) {
            return std::nullopt;
        }
    }
    // With 4 cells, index 3 is written as 4 for a leading position and as 4 - 4 - 1 = -1 for a
    // trailing one; index 0 becomes 1 or -4.
    const std::int64_t leading = std::min(count, index + 1);
    return stored >= 1 ? leading : leading - count - 1;
}

// A cell without pinned item and the stored key equivalent to its claim key, when there is one.
std::optional<std::string> storedClaimKey(const Cell& cell, const ApplicationPositions& positions) {
    if (cell.hasPaletteItem()) {
        return std::nullopt;
    }
    const auto key = cell.effectiveApplicationClaimKey();
    return key ? Identifier::fixedPositionClaimKey(*key, positions) : std::nullopt;
}

// Carries out one write-back. `positions_`, `representatives_` and `savedPositions_` start empty
// and are filled step by step by `apply`, so an instance serves a single call. It keeps references
// to the placement and the ordered cells, and both must outlive it.
class WriteBack {
public:
    WriteBack(const PaletteContentPlacement& placement, const std::vector<Cell>& ordered)
        : placement_(placement), ordered_(ordered) {}

    // The order of steps matters: claims of pinned applications leave `positions_` first, so later
    // lookups work on the reduced set; representatives are chosen before positions are written,
    // because `writeCellPosition` looks them up with `at`; reconciliation then starts from the
    // written positions.
    void apply(PaletteConfiguration& configuration) {
        std::set<std::string> pinnedKeys;
        for (const Cell& cell : ordered_) {
            if (auto key = pinnedApplicationClaimKey(cell)) {
                pinnedKeys.insert(std::move(*key));
            }
        }
        positions_ = claimPositionsExcludingClaims(configuration.runningApplicationPositions, pinnedKeys);
        const auto& baseline = placement_.runtimePlacementBaseline;
        // With a baseline, no position signs and an unchanged cell order, only the application
        // positions are stored, without the pinned claims. Items, their saved positions and the
        // recorded saved applications stay untouched.
        if (baseline && placement_.savedPositionSigns.empty() && sameCellOrder(*baseline, ordered_)) {
            configuration.runningApplicationPositions = normalizedFixedApplicationPositions(positions_);
            return;
        }
        chooseRepresentatives();
        for (const auto& [key, index] : representatives_) {
            configuration.recordSavedApplication(ordered_[index], key);
        }
        // Sections count from 1, as in `writeSectionPositions`. A configured section of 0 becomes
        // 1, and 5 with three sections becomes 3.
        const std::int64_t runningSection =
            std::min(paletteSectionCount(configuration.items),
                     std::max<std::int64_t>(configuration.runningApplicationSection, 1));
        writeSectionPositions(runningSection);
        if (baseline) {
            positions_ = reconciledApplicationPositions(positions_, *baseline, ordered_, placement_);
        }

        configuration.items = reorderedItems(uniquePaletteItems(configuration.items), ordered_);
        configuration.clampSectionsToItems();
        // Only items with an entry in `savedPositions_` change. Dividers, excluded cells and items
        // without a cell get no entry and keep their saved position.
        for (PaletteItem& item : configuration.items.edit()) {
            if (const auto found = savedPositions_.find(item.id); found != savedPositions_.end()) {
                item.savedPosition = found->second;
            }
        }
        configuration.runningApplicationPositions = normalizedFixedApplicationPositions(positions_);
    }

private:
    // The cell that stands for each stored claim: the last one with a fixed position, else the first.
    void chooseRepresentatives() {
        // Several cells can map to one stored claim, but the claim holds one position, so a single
        // index is kept for it. If the first and second cells both have a fixed position and a
        // third has none, the second stands for the claim.
        for (std::size_t index = 0; index < ordered_.size(); ++index) {
            const Cell& cell = ordered_[index];
            if (const auto stored = storedClaimKey(cell, positions_)) {
                const auto [entry, inserted] = representatives_.try_emplace(*stored, index);
                if (!inserted && cell.fixedApplicationPosition) {
                    entry->second = index;
                }
            }
        }
    }

    // Decides which cells occupy a slot. A cell that does not count gets no position and also
    // leaves the `index` and `count` of its neighbours unaffected.
    bool counts(const Cell& cell) const {
        return !cell.isHandoff() && !placement_.placementExcludedItemIDs.contains(cell.id) &&
               !(placement_.runtimePlacementBaseline && cell.isSavedApplication());
    }

    // Gathers the counted cells of a section and writes them when its end is reached, because a
    // position from the trailing end needs the section's full count. For A, divider, B, C, cell B
    // is written with index 0 and count 2 in section 2.
    void writeSectionPositions(std::int64_t runningSection) {
        std::int64_t section = 1;
        std::vector<std::size_t> counted;
        const auto writeSection = [&] {
            const auto count = static_cast<std::int64_t>(counted.size());
            for (std::int64_t index = 0; index < count; ++index) {
                writeCellPosition(counted[static_cast<std::size_t>(index)], index, count, section == runningSection);
            }
            counted.clear();
        };
        for (std::size_t index = 0; index < ordered_.size(); ++index) {
            if (ordered_[index].isDivider()) {
                writeSection();
                ++section;
            } else if (counts(ordered_[index])) {
                counted.push_back(index);
            }
        }
        // No divider follows the last section, so it is written here.
        writeSection();
    }

    void writeCellPosition(std::size_t cellIndex, std::int64_t index, std::int64_t count, bool inRunningSection) {
        const Cell& cell = ordered_[cellIndex];
        if (const PaletteItem* item = cell.pinnedItem()) {
            const auto sign = placement_.savedPositionSigns.find(item->id);
            // An explicit sign from the placement wins over the item's saved position, and only
            // its side matters, not its size. In a section of 3, the first cell gets 1 or -3 and
            // the last 3 or -1. Zero counts as the leading side here, unlike in
            // `writtenApplicationPosition`.
            const std::int64_t side = sign != placement_.savedPositionSigns.end() ? sign->second : item->savedPosition;
            // The first counted cell of an item sets its position; a later cell of the same item
            // changes nothing.
            savedPositions_.try_emplace(item->id, side < 0 ? -(count - index) : index + 1);
            return;
        }
        if (!inRunningSection || !cell.isRunningOrSavedApplication()) {
            return;
        }
        const auto stored = storedClaimKey(cell, positions_);
        // Applications without a stored claim gain none here. Where cells share a claim, the
        // representative alone may write it, so the others cannot overwrite its position.
        if (!stored || representatives_.at(*stored) != cellIndex) {
            return;
        }
        if (const auto written = writtenApplicationPosition(positions_.at(*stored), index, count,
                                                            placement_.runtimePlacementBaseline.has_value())) {
            positions_[*stored] = clampedApplicationPosition(*written, {});
        }
    }

    const PaletteContentPlacement& placement_;
    const std::vector<Cell>& ordered_;
    ApplicationPositions positions_;
    // Values are indices into `ordered_`, which does not change during the write-back.
    std::unordered_map<std::string, std::size_t> representatives_;
    std::unordered_map<Uuid, std::int64_t> savedPositions_;
};

} // namespace

std::vector<PalettePresentationItemID> PaletteContentPlacement::displayedIDs() const {
    return displayedItemIDs ? *displayedItemIDs : presentationItemIDs(items);
}

// Translates between two lists: `target` counts displayed cells, the result indexes `cells`,
// hidden ones included. The result may equal `cells.size()`, so it is an insertion point and not
// necessarily an existing cell.
std::size_t
PaletteContentPlacement::itemIndexForDisplayedIndex(std::int64_t target,
                                                    const std::vector<PalettePresentationItem>& cells,
                                                    const std::vector<PalettePresentationItemID>& displayed) {
    // A negative target becomes 0, and one past the end becomes the end of the displayed list.
    const auto start = static_cast<std::size_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(target, 0), static_cast<std::int64_t>(displayed.size())));
    std::unordered_map<CellID, std::size_t> indexOf;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        indexOf.try_emplace(cells[index].id, index);
    }
    // The new cell goes directly before the displayed cell now at the target, thus behind hidden
    // cells preceding it. For cells A, h, B with h hidden and target 1, B is found and the result
    // is 2. Displayed identifiers absent from `cells` are skipped.
    for (std::size_t position = start; position < displayed.size(); ++position) {
        if (const auto found = indexOf.find(displayed[position]); found != indexOf.end()) {
            return found->second;
        }
    }
    // Nothing displayed follows, so the search turns back to the nearest displayed cell before the
    // target and starts just behind it. With no such cell it starts at 0.
    std::size_t from = 0;
    for (std::size_t position = start; position > 0; --position) {
        if (const auto found = indexOf.find(displayed[position - 1]); found != indexOf.end()) {
            from = found->second + 1;
            break;
        }
    }
    // Hidden cells up to the next divider stay ahead of the new cell. For A, h, hidden divider, k
    // with only A displayed and target 1, the search starts at 1 and the result is 2, so the cell
    // stays in A's section.
    const auto divider = std::find_if(cells.begin() + static_cast<std::ptrdiff_t>(std::min(from, cells.size())),
                                      cells.end(), [](const Cell& cell) { return cell.isDivider(); });
    return static_cast<std::size_t>(divider - cells.begin());
}

PaletteContentPlacement PaletteContentPlacement::moveItem(const PalettePresentationItemID& id,
                                                          std::int64_t target) const {
    const std::vector<CellID> displayed = displayedIDs();
    const auto shown = std::ranges::find(displayed, id);
    if (shown != displayed.end() && shown - displayed.begin() == target) {
        return *this;
    }
    const auto moving = std::ranges::find_if(items, [&](const Cell& cell) { return cell.id == id; });
    if (moving == items.end()) {
        return *this;
    }
    PaletteContentPlacement moved = *this;
    const Cell cell = *moving;
    // The cell leaves both lists before the index is computed, so `target` counts the remaining
    // cells. Moving A to 2 in A, B, C leaves B, C, whose end is index 2, and gives B, C, A.
    moved.items.erase(moved.items.begin() + (moving - items.begin()));
    std::vector<CellID> rest = displayed;
    std::erase(rest, id);
    const std::size_t at = itemIndexForDisplayedIndex(target, moved.items, rest);
    moved.items.insert(moved.items.begin() + static_cast<std::ptrdiff_t>(at), cell);
    const auto shownAt = static_cast<std::ptrdiff_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(target, 0), static_cast<std::int64_t>(rest.size())));
    // A cell that was not displayed before becomes displayed by the move, since its identifier is
    // inserted here in any case.
    rest.insert(rest.begin() + shownAt, id);
    moved.insertionIndex.reset();
    // From now on the displayed list is explicit, even if it was absent and derived from `items`
    // before. Whoever edits `items` of the result must keep it in step.
    moved.displayedItemIDs = std::move(rest);
    moved.movedItemID = id;
    return moved;
}

PalettePresentationItem PaletteContentPlacement::provisionalCell(const PaletteItem& item,
                                                                 const PathDisplayName& displayName) const {
    const SharedPaletteItem shared(item);
    // Where a cell can be made without resolving the item, it is used as it is, and the steps
    // below are skipped.
    if (auto cell = unresolvedItemCell(shared)) {
        return std::move(*cell);
    }
    ResolvedItem resolved{shared, Url::fileURL(item.path)};
    // A volume's own name comes first, then the caller's lookup if one was given, then the last
    // path component. The check on `displayName` is needed because calling an empty
    // `std::function` throws.
    resolved.displayName =
        item.volume ? item.volume->name : (displayName ? displayName(resolved.url) : resolved.url.lastPathComponent());
    resolved.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    if (item.kind == PaletteItemKind::app) {
        const std::string path = resolved.url.standardized().path();
        // A cell already showing the application at the same path lends its bundle identifier and
        // customization. Saved applications are not consulted, and a cell without a bundle path
        // cannot match, as an empty optional differs from any string.
        const auto twin = std::ranges::find_if(
            items, [&](const Cell& cell) { return !cell.isSavedApplication() && applicationBundlePath(cell) == path; });
        if (twin != items.end()) {
            resolved.applicationBundleIdentifier = twinBundleIdentifier(*twin);
            resolved.applicationCustomizationOverride = twin->customApplicationIdentifier();
        }
        // The item's own customization identifier is a fallback: it serves only when the twin
        // supplied no bundle identifier and it is itself of the bundle identifier kind.
        const auto& identifier = item.applicationCustomizationIdentifier;
        if (!resolved.applicationBundleIdentifier && identifier &&
            identifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier) {
            resolved.applicationBundleIdentifier = identifier->value();
        }
    }
    return Cell{Cell::File{std::move(resolved)}, CellID::paletteItem(item.id)};
}

std::vector<PalettePresentationItem> PaletteContentPlacement::placedItems(const PaletteConfiguration& configuration,
                                                                          const std::vector<PaletteItem>& insertedItems,
                                                                          const PathDisplayName& displayName) const {
    // Every inserted item gets its cell, shown or not: without an insertion index nothing is
    // inserted, yet a new application item still takes over the running cell it now shows.
    std::vector<Cell> newCells;
    newCells.reserve(insertedItems.size());
    std::vector<const Cell*> newApplications;
    for (const PaletteItem& item : insertedItems) {
        // Reserved above, so the cells stay where the pointers say.
        newCells.push_back(provisionalCell(item, displayName));
        if (item.kind == PaletteItemKind::app) {
            newApplications.push_back(&newCells.back());
        }
    }
    // The arrangement as references: the placement's cells with the new ones inserted.
    std::vector<const Cell*> cells;
    cells.reserve(items.size() + newCells.size());
    for (const Cell& cell : items) {
        cells.push_back(&cell);
    }
    std::unordered_set<std::size_t> inserted;
    if (insertionIndex && !newCells.empty()) {
        // At this point `cells` mirrors `items` one to one, so an index computed for `items` fits
        // both. Adding `offset` keeps the inserted items in their given order: two new cells at 2
        // land at 2 and 3.
        const std::size_t at = itemIndexForDisplayedIndex(*insertionIndex, items, displayedIDs());
        for (std::size_t offset = 0; offset < newCells.size(); ++offset) {
            cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(at + offset), &newCells[offset]);
            inserted.insert(at + offset);
        }
    }
    std::vector<std::size_t> running;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        // New cells are left out so that an inserted item cannot take over itself or another
        // inserted one, and cells of pinned items are not candidates either.
        if (!inserted.contains(index) && !cells[index]->hasPaletteItem() && cells[index]->isRunningApplication()) {
            running.push_back(index);
        }
    }
    // The result holds indices into `cells`, so `cells` must keep its order until the final loop
    // has used them.
    const auto taken = takenRunningCells(cells, newApplications, std::move(running));

    std::unordered_set<Uuid> pinnedIDs;
    for (const PaletteItem& item : configuration.items) {
        pinnedIDs.insert(item.id);
    }
    // Only pinned items still in the configuration contribute claims; a removed one must not push
    // out the saved application that shares its key.
    std::unordered_set<std::string> pinnedKeys;
    for (const Cell* cell : cells) {
        const PaletteItem* item = cell->pinnedItem();
        if (item && pinnedIDs.contains(item->id)) {
            if (auto key = pinnedApplicationClaimKey(*cell)) {
                pinnedKeys.insert(std::move(*key));
            }
        }
    }
    std::vector<Cell> result;
    result.reserve(cells.size());
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const Cell& cell = *cells[index];
        if (const PaletteItem* item = cell.pinnedItem()) {
            // Pinned cells are settled by membership in the configuration alone and skip the
            // take-over checks below.
            if (pinnedIDs.contains(item->id)) {
                result.push_back(cell);
            }
            continue;
        }
        const auto key = cell.effectiveApplicationClaimKey();
        const bool claimedBySavedPin =
            cell.isSavedApplication() && key && pinnedKeys.contains(Identifier::normalizedClaimKey(*key));
        // A cell without a claim key stays even if its index was taken. The others drop out when a
        // pinned item claims the saved application or a new item took over the running one.
        if (!key || !cell.isRunningOrSavedApplication() || !(claimedBySavedPin || taken.contains(index))) {
            result.push_back(cell);
        }
    }
    return result;
}

void PaletteContentPlacement::applyToConfiguration(PaletteConfiguration& configuration,
                                                   const std::vector<PaletteItem>& insertedItems,
                                                   const PathDisplayName& displayName) const {
    // The order is computed while the configuration is still unmodified, and the local vector
    // outlives the temporary `WriteBack` that refers to it.
    const std::vector<Cell> ordered = placedItems(configuration, insertedItems, displayName);
    WriteBack(*this, ordered).apply(configuration);
}

} // namespace zelmar
