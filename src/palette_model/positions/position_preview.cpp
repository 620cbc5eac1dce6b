/*
 * Keeps one preview alive while a running application or a pinned cell is dragged, or a drop is
 * announced. An update is stored as an intent whose gap is remembered by the cells after it; from
 * the intent a calculation builds the configuration and the cells the drop would give, and a
 * snapshot caches it with its badges. The base positions mark a running-application preview and
 * keep the pinned-cell updates out. A successful start clears the earlier preview, and ending must
 * take its result before it clears the state.
 */
#include "palette_model/positions/position_preview.h"

#include <algorithm>

#include "layout/content/positions/drop_gap_indices.h"
#include "model/applications/fixed_application_positions.h"

namespace zelmar {

namespace {

using Cell = PalettePresentationItem;
using CellID = PalettePresentationItemID;
using Identifier = ApplicationGroupingIdentifier;

const Cell* findCell(const std::vector<Cell>& cells, const CellID& id) {
    const auto found = std::ranges::find(cells, id, &Cell::id);
    return found == cells.end() ? nullptr : &*found;
}

bool keysAreEquivalent(const std::optional<std::string>& key, std::string_view other) {
    return key && Identifier::claimKeysAreEquivalent(*key, other);
}

bool isPlaceholder(const PaletteItem& item) {
    return item.kind == PaletteItemKind::file && item.path.empty();
}

// Items standing for cells a drop announces without naming them.
std::vector<PaletteItem> placeholderItems(std::int64_t count) {
    std::vector<PaletteItem> items;
    for (std::int64_t index = 0; index < count; ++index) {
        PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::file);
        item.savedPosition = 1;
        items.push_back(std::move(item));
    }
    return items;
}

// The configuration with the pinned items of the displayed cells it lacks, so that the cells a
// transition still shows can be laid out with it.
PaletteConfiguration layoutConfiguration(PaletteConfiguration configuration, const std::vector<Cell>& displayed) {
    std::unordered_set<Uuid> known;
    for (const PaletteItem& item : configuration.items) {
        known.insert(item.id);
    }
    for (const Cell& cell : displayed) {
        // The insert tests and records in one step, so an item shown by two cells is added once.
        // The sections are clamped last, because an added divider changes how many there are.
        if (const PaletteItem* item = cell.pinnedItem(); item && known.insert(item->id).second) {
            configuration.items.push_back(*item);
        }
    }
    configuration.clampSectionsToItems();
    return configuration;
}

} // namespace

// Finds the gap again after cells have come or gone, by the first following cell that is still
// there. For ids a, b, d and following cells c, d, the missing c is skipped and the gap is 2,
// before d; with none left it is the end.
std::int64_t boundaryInsertionIndex(const std::vector<PalettePresentationItemID>& ids,
                                    const ApplicationPreviewBoundary& boundary) {
    const auto count = static_cast<std::int64_t>(ids.size());
    if (boundary.appends) {
        return count;
    }
    for (const CellID& following : boundary.followingItemIDs) {
        if (const auto found = std::ranges::find(ids, following); found != ids.end()) {
            return static_cast<std::int64_t>(found - ids.begin());
        }
    }
    return count;
}

// Turns a position, counted from the section's start or end, into a gap index among all cells. If
// the counted cells stand at 2 and 4, position 1 gives 2, position 2 gives 4 and position 3 gives
// 5; -1 gives 5 and -2 gives 4. Zero and positive positions past the end come out after the last
// counted cell, and a section without counted cells gives its start.
std::int64_t gapIndexForApplicationPosition(const std::vector<PalettePresentationItem>& cells,
                                            std::int64_t runningApplicationSection, std::int64_t position,
                                            const PresentationItemIDs& excludedItemIDs) {
    const auto dividers = std::ranges::count_if(cells, [](const Cell& cell) { return cell.isDivider(); });
    const std::int64_t section = std::clamp<std::int64_t>(runningApplicationSection, 1, dividers + 1);
    std::int64_t current = 1;
    std::int64_t start = 0;
    std::vector<std::int64_t> counted;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const Cell& cell = cells[index];
        const auto at = static_cast<std::int64_t>(index);
        if (cell.isDivider()) {
            if (++current == section) {
                start = at + 1;
            }
        } else if (current == section && !cell.isHandoff() && !excludedItemIDs.contains(cell.id)) {
            counted.push_back(at);
        }
    }
    const auto count = static_cast<std::int64_t>(counted.size());
    std::int64_t before = count;
    if (position > 0) {
        before = std::min(position - 1, count);
    } else if (position < 0) {
        // Adding one before negating keeps even the smallest 64-bit value from overflowing.
        before = count - std::min(-(position + 1), count);
    }
    if (before < count) {
        return counted[static_cast<std::size_t>(before)];
    }
    return count > 0 ? counted.back() + 1 : start;
}

// The comparison comes before the move, which may empty the argument. An equal intent keeps the
// cached snapshot, so repeated drag updates over one gap do not by themselves force a new
// calculation.
void PositionPreview::replaceIntent(std::optional<ApplicationPositionPreviewIntent> intent) {
    const bool changed = intent_ != intent;
    intent_ = std::move(intent);
    if (changed) {
        invalidateApplicationPositionPreview();
    }
}

void PositionPreview::invalidateApplicationPositionPreview() {
    cachedApplicationPositionPreview_.reset();
    applicationPositionPreviewRevision_.setAlwaysNotify(applicationPositionPreviewRevision_.get() + 1);
}

// An earlier preview ends even if this one is then refused because its cell is missing or neither
// pinned nor claimed. The given cell wins over the backing item's; with neither, the preview
// starts without a cell and an update looks for one by claim key.
void PositionPreview::startRunningApplicationPositionPreview(Context& model, const std::optional<Uuid>& backingItemID,
                                                             const std::optional<CellID>& itemID) {
    endApplicationPositionPreview();
    std::optional<CellID> dragged = itemID;
    if (!dragged && backingItemID) {
        dragged = CellID::paletteItem(*backingItemID);
    }
    if (dragged) {
        const PaletteContentPlacement placement = model.makeContentPlacement();
        const Cell* cell = findCell(placement.items, *dragged);
        if (!cell || !cell->isPinnedOrClaimed()) {
            return;
        }
    }
    runningApplicationPositionPreviewItemID_ = dragged;
    // The base doubles as the mark that a running-application preview is under way; the other
    // methods test it.
    runningApplicationPositionPreviewBase_ = model.configuration().runningApplicationPositions;
    setPreviewedPositions(runningApplicationPositionPreviewBase_);
    // This has to be set before the capture, which takes no source when a backing item stands
    // behind the drag.
    runningApplicationPositionPreviewBackingItemID_ = backingItemID;
    if (dragged) {
        captureRunningApplicationPositionPreviewSource(model, *dragged);
    }
}

// Does nothing before a start. The cell comes from the argument, then the backing item, then the
// claim key, and must still be pinned or claimed in the current placement.
void PositionPreview::updateRunningApplicationPositionPreview(Context& model, std::int64_t position,
                                                              const std::string& claimKey,
                                                              const std::optional<CellID>& itemID, std::int64_t index,
                                                              bool derivesIndexFromPosition) {
    if (!runningApplicationPositionPreviewBase_) {
        return;
    }
    const PaletteContentPlacement placement = model.makeContentPlacement();
    std::optional<CellID> dragged = itemID;
    if (!dragged && runningApplicationPositionPreviewBackingItemID_) {
        dragged = CellID::paletteItem(*runningApplicationPositionPreviewBackingItemID_);
    }
    if (!dragged) {
        const Cell* first = nullptr;
        for (const Cell& cell : placement.items) {
            if (!keysAreEquivalent(cell.effectiveApplicationClaimKey(), claimKey)) {
                continue;
            }
            // A cell with a fixed position wins over an earlier match without one; otherwise the
            // first match is used.
            if (cell.fixedApplicationPosition) {
                first = &cell;
                break;
            }
            first = first ? first : &cell;
        }
        if (!first) {
            return;
        }
        dragged = first->id;
    }
    const Cell* cell = findCell(placement.items, *dragged);
    if (!cell || !cell->isPinnedOrClaimed()) {
        return;
    }
    // A preview started without a cell gets its source here; a source captured earlier stays as it
    // is.
    captureRunningApplicationPositionPreviewSource(model, *dragged);
    runningApplicationPositionPreviewItemID_ = dragged;
    if (derivesIndexFromPosition) {
        std::vector<Cell> others;
        std::ranges::copy_if(model.displayedPresentationItems(), std::back_inserter(others),
                             [&](const Cell& shown) { return shown.id != *dragged; });
        index = gapIndexForApplicationPosition(others, model.configuration().runningApplicationSection, position,
                                               model.contentLayout().placementExcludedItemIDs);
    }
    ApplicationPreviewBoundary boundary = applicationPreviewBoundary(model, index, dragged, {});
    replaceIntent(ApplicationPositionPreviewIntent{dragged, claimKey, position, std::move(boundary), {}});
    refreshApplicationPositionPreview(model);
}

// Remembers which application the drag began with, once per preview, so that the calculation can
// tell if another one has taken over the cell. A saved application has no launch to compare, so
// only its claim can vouch for it.
void PositionPreview::captureRunningApplicationPositionPreviewSource(const Context& model, const CellID& itemID) {
    if (runningApplicationPositionPreviewSource_ || runningApplicationPositionPreviewBackingItemID_) {
        return;
    }
    const PaletteContentPlacement placement = model.makeContentPlacement();
    const Cell* cell = findCell(placement.items, itemID);
    if (!cell || cell->hasPaletteItem()) {
        return;
    }
    auto key = cell->effectiveApplicationClaimKey();
    if (!key) {
        return;
    }
    std::optional<RunningApplicationLifetime> lifetime;
    if (const auto* running = std::get_if<Cell::RunningApplication>(&cell->content.value())) {
        lifetime = RunningApplicationLifetime::of(*running->application);
    }
    runningApplicationPositionPreviewSource_ = RunningApplicationPositionPreviewSource{
        std::move(lifetime), std::move(*key), cell->applicationClaimKey.has_value()};
}

// The calculation is made from the live state rather than the cached snapshot, and together with
// the dragged key it is taken before the preview ends, which clears the intent both depend on. The
// preview ends in any case; the result is true only when a configuration was committed.
bool PositionPreview::endRunningApplicationPositionPreview(Context& model, bool commit) {
    if (!runningApplicationPositionPreviewBase_) {
        return false;
    }
    auto calculation = applicationPositionPreviewCalculation(model);
    std::optional<std::string> draggedKey;
    if (!runningApplicationPositionPreviewBackingItemID_ && intent_) {
        draggedKey = intent_->bundleIdentifier;
    }
    endApplicationPositionPreview();
    if (!commit || !calculation) {
        return false;
    }
    PaletteConfiguration configuration = std::move(calculation->configuration);
    if (draggedKey) {
        eraseEquivalentClaimKeys(configuration.deferredRunningApplicationClaimExclusions, *draggedKey);
    }
    model.commitConfiguration(std::move(configuration));
    return true;
}

// Drops the gap but not the drag: the base, item and source stay, so a later update can preview
// again without a new start.
void PositionPreview::clearRunningApplicationPositionIntent(Context& model) {
    if (!runningApplicationPositionPreviewBase_) {
        return;
    }
    replaceIntent(std::nullopt);
    setPreviewedPositions(model.configuration().runningApplicationPositions);
}

// A refused start leaves an earlier preview running, since the tests come first, unlike the start
// for a running application.
void PositionPreview::startPaletteItemApplicationPositionPreview(Context& model, const CellID& cellID) {
    if (!model.configuration().includesRunningApplications || !model.isEditing()) {
        return;
    }
    const Cell* cell = findCell(model.displayedPresentationItems(), cellID);
    if (!cell || !cell->hasPaletteItem()) {
        return;
    }
    endApplicationPositionPreview();
    paletteItemApplicationPositionPreviewItemID_ = cellID;
    setPreviewedPositions(model.configuration().runningApplicationPositions);
}

// Serves a dragged pinned cell and also a drop with no cell of its own, which needs no start. It
// stands back while a running application is previewed, so that preview's intent is not
// overwritten.
void PositionPreview::updateApplicationPositionPreviewIntent(
    Context& model, std::int64_t gapIndex, bool clears, std::int64_t insertedCellCount,
    const std::optional<std::vector<PaletteItem>>& insertedItems) {
    if (!model.configuration().includesRunningApplications || !model.isEditing() ||
        runningApplicationPositionPreviewBase_) {
        return;
    }
    if (clears) {
        replaceIntent(std::nullopt);
        // A dragged pinned cell falls back to the stored positions and stays in preview; without
        // one the preview is switched off.
        setPreviewedPositions(paletteItemApplicationPositionPreviewItemID_
                                  ? std::optional(model.configuration().runningApplicationPositions)
                                  : std::nullopt);
        return;
    }
    const std::optional<CellID> dragged = paletteItemApplicationPositionPreviewItemID_;
    std::vector<PaletteItem> inserted;
    if (!dragged && insertedItems) {
        inserted = *insertedItems;
    } else if (!dragged && insertedCellCount > 0) {
        // The same announced drop keeps its placeholders, so that it previews one intent.
        const bool keepsPlaceholders = intent_ && !intent_->draggedItemID &&
                                       static_cast<std::int64_t>(intent_->insertedItems.size()) == insertedCellCount &&
                                       std::ranges::all_of(intent_->insertedItems, isPlaceholder);
        inserted = keepsPlaceholders ? intent_->insertedItems : placeholderItems(insertedCellCount);
    }
    ApplicationPreviewBoundary boundary =
        applicationPreviewBoundary(model, gapIndex, dragged, model.insertedItemIDs(inserted));
    replaceIntent(ApplicationPositionPreviewIntent{dragged, std::nullopt, std::nullopt, std::move(boundary),
                                                   std::move(inserted)});
    // The refresh stops early when no positions are previewed, so the stored ones are set first;
    // for a drop this is what switches the preview on.
    setPreviewedPositions(model.configuration().runningApplicationPositions);
    refreshApplicationPositionPreview(model);
}

std::optional<ApplicationPositions> PositionPreview::endPaletteItemApplicationPositionPreview(Context& model,
                                                                                              bool commit) {
    if (runningApplicationPositionPreviewBase_) {
        return std::nullopt;
    }
    // Only a dragged pinned cell with a calculation has positions for the drop to store; the
    // snapshot is the calculation the user saw.
    std::optional<ApplicationPositions> previewed;
    if (commit && paletteItemApplicationPositionPreviewItemID_) {
        if (const auto& calculation = applicationPositionPreviewSnapshot(model).calculation) {
            // The positions are copied out here because ending the preview drops the snapshot that
            // the calculation belongs to.
            previewed = calculation->configuration.runningApplicationPositions;
        }
    }
    endApplicationPositionPreview();
    return previewed;
}

// Clears the drag state of both kinds of preview. The invalidation is explicit because replacing
// an empty intent with an empty one would not cause it. The excluded badge cells stay and are
// trimmed at the next refresh.
void PositionPreview::endApplicationPositionPreview() {
    invalidateApplicationPositionPreview();
    replaceIntent(std::nullopt);
    paletteItemApplicationPositionPreviewItemID_.reset();
    runningApplicationPositionPreviewItemID_.reset();
    runningApplicationPositionPreviewBase_.reset();
    runningApplicationPositionPreviewBackingItemID_.reset();
    runningApplicationPositionPreviewSource_.reset();
    if (runningApplicationPositionPreview_.get()) {
        setPreviewedPositions(std::nullopt);
    }
}

// Keeps the gap as the ids that follow it, since an index would shift when cells appear or vanish.
// With cells a, b, c, d, b dragged and index 1, the candidates are a, c, d and the following ids
// c, d. An index below zero counts as 0; one at or past the end appends, with no following ids.
ApplicationPreviewBoundary
PositionPreview::applicationPreviewBoundary(const Context& model, std::int64_t index,
                                            const std::optional<CellID>& draggedItemID,
                                            const PresentationItemIDs& excludedItemIDs) const {
    std::vector<CellID> candidates;
    for (const Cell& cell : model.displayedPresentationItems()) {
        if (cell.id != draggedItemID && !excludedItemIDs.contains(cell.id)) {
            candidates.push_back(cell.id);
        }
    }
    const auto start = static_cast<std::size_t>(std::max<std::int64_t>(index, 0));
    ApplicationPreviewBoundary boundary;
    boundary.appends = start >= candidates.size();
    boundary.followingItemIDs.assign(
        candidates.begin() + static_cast<std::ptrdiff_t>(std::min(start, candidates.size())), candidates.end());
    return boundary;
}

void PositionPreview::refreshApplicationPositionPreview(Context& model) {
    const std::size_t before = applicationBadgeExcludedItemIDs_.size();
    // The set grows over refreshes, so a cell once excluded stays without a number while it is
    // still on screen, even if the layout no longer excludes it. Insertion can only add, so a
    // changed size is enough to show a change.
    applicationBadgeExcludedItemIDs_.insert(model.contentLayout().placementExcludedItemIDs.begin(),
                                            model.contentLayout().placementExcludedItemIDs.end());
    if (applicationBadgeExcludedItemIDs_.size() != before) {
        invalidateApplicationPositionPreview();
    }
    // Only the excluded cells still displayed stay; the few excluded ones are looked up, rather
    // than a set made of every displayed cell.
    if (!applicationBadgeExcludedItemIDs_.empty()) {
        PresentationItemIDs displayed;
        for (const Cell& cell : model.displayedPresentationItems()) {
            if (applicationBadgeExcludedItemIDs_.contains(cell.id)) {
                displayed.insert(cell.id);
            }
        }
        // The displayed set is drawn from the excluded one, so equal sizes mean equal sets.
        if (displayed.size() != applicationBadgeExcludedItemIDs_.size()) {
            applicationBadgeExcludedItemIDs_ = std::move(displayed);
            invalidateApplicationPositionPreview();
        }
    }
    if (!runningApplicationPositionPreview_.get()) {
        return;
    }
    const ApplicationPositionPreviewSnapshot& snapshot = applicationPositionPreviewSnapshot(model);
    setPreviewedPositions(snapshot.calculation ? snapshot.calculation->configuration.runningApplicationPositions
                                               : model.configuration().runningApplicationPositions);
}

// Reuses the snapshot until it is invalidated or the model's ownership revision moves on. The
// reference leads into the cache, so a caller must copy what it needs before anything invalidates
// it.
const ApplicationPositionPreviewSnapshot& PositionPreview::applicationPositionPreviewSnapshot(Context& model) {
    applicationPositionPreviewRevision_.get();
    if (cachedApplicationPositionPreview_ &&
        cachedApplicationPositionPreview_->ownershipRevision == model.ownershipRevision()) {
        return *cachedApplicationPositionPreview_;
    }
    auto calculation = applicationPositionPreviewCalculation(model);
    ApplicationPositionBadges badges;
    if (calculation) {
        badges = applicationPositionBadges(model, calculation->displayedItems,
                                           calculation->configuration.runningApplicationPositions,
                                           calculation->draggedApplicationID);
    } else {
        // With no calculation the cells on screen are numbered by the stored positions, leaving
        // out the dragged cell, which would otherwise take up a place.
        const auto dragged = paletteItemApplicationPositionPreviewItemID_ ? paletteItemApplicationPositionPreviewItemID_
                                                                          : runningApplicationPositionPreviewItemID_;
        std::vector<Cell> cells;
        std::ranges::copy_if(model.displayedPresentationItems(), std::back_inserter(cells),
                             [&](const Cell& cell) { return cell.id != dragged; });
        badges =
            applicationPositionBadges(model, cells, model.configuration().runningApplicationPositions, std::nullopt);
    }
    cachedApplicationPositionPreview_ =
        ApplicationPositionPreviewSnapshot{std::move(calculation), std::move(badges), model.ownershipRevision()};
    return *cachedApplicationPositionPreview_;
}

ApplicationPositionBadges
PositionPreview::applicationPositionBadges(const Context& model, const std::vector<Cell>& displayedItems,
                                           const ApplicationPositions& positions,
                                           const std::optional<CellID>& draggedApplicationID) const {
    PresentationItemIDs excluded = model.contentLayout().placementExcludedItemIDs;
    excluded.insert(applicationBadgeExcludedItemIDs_.begin(), applicationBadgeExcludedItemIDs_.end());
    // The qualifier is needed: the member of the same name hides the free function.
    return zelmar::applicationPositionBadges(displayedItems, positions, draggedApplicationID, excluded);
}

// A pinned application shows the saved position its item has in the calculated configuration; if
// there is no calculation or the item is not in it, the cell's own fixed position is used. Other
// running or saved applications go by their badge.
std::optional<std::int64_t> PositionPreview::previewedApplicationPosition(Context& model, const Cell& cell) {
    if (!cell.isRunningOrSavedApplication()) {
        return std::nullopt;
    }
    const PaletteItem* item = cell.pinnedItem();
    if (!item) {
        return previewedRunningApplicationPosition(model, cell);
    }
    const auto& calculation = applicationPositionPreviewSnapshot(model).calculation;
    if (!calculation) {
        return cell.fixedApplicationPosition;
    }
    const auto& items = calculation->configuration.items;
    const auto found = std::ranges::find(items, item->id, &PaletteItem::id);
    return found != items.end() ? std::optional(found->savedPosition) : cell.fixedApplicationPosition;
}

std::optional<std::int64_t> PositionPreview::previewedRunningApplicationPosition(Context& model, const Cell& cell) {
    if (cell.hasPaletteItem() || !cell.isRunningOrSavedApplication()) {
        return std::nullopt;
    }
    // An intent with a claim key belongs to a running-application drag, so only then does an
    // unfixed cell count as dragged. The test comes before the snapshot, which may have to be
    // calculated.
    const bool isDragged = intent_ && intent_->bundleIdentifier && intent_->draggedItemID == cell.id;
    if (!cell.fixedApplicationPosition && !isDragged) {
        return std::nullopt;
    }
    const auto& badges = applicationPositionPreviewSnapshot(model).badges;
    const auto badge = badges.find(cell.id);
    return badge != badges.end() ? std::optional(badge->second) : std::nullopt;
}

PaletteContentPlacement PositionPreview::makeDropContentPlacement(const Context& model,
                                                                  const std::vector<PaletteItem>& insertedItems) const {
    PaletteContentPlacement placement = model.makeContentPlacement();
    if (placement.displayedItemIDs && !insertedItems.empty()) {
        const PresentationItemIDs inserted = model.insertedItemIDs(insertedItems);
        std::erase_if(*placement.displayedItemIDs, [&](const CellID& id) { return inserted.contains(id); });
    }
    return placement;
}

// One answer is cached, for one divider, gap and ownership revision; a refusal is cached too, so
// it is not worked out again. Callers get a copy and may move from it.
std::optional<DividerPlacement> PositionPreview::dividerPlacementPreview(Context& model, const Uuid& dividerID,
                                                                         std::int64_t insertionIndex) {
    const auto& cached = cachedDividerPlacementPreview_;
    if (cached && cached->dividerID == dividerID && cached->insertionIndex == insertionIndex &&
        cached->ownershipRevision == model.ownershipRevision()) {
        return cached->placement;
    }
    auto placement = model.previewDividerPlacement(dividerID, insertionIndex);
    cachedDividerPlacementPreview_ =
        DividerPlacementPreview{dividerID, insertionIndex, model.ownershipRevision(), placement};
    return placement;
}

// The intent must hold a requested position, which is read unchecked. For a drag with a backing
// item the position goes into the placement's saved position signs and the configuration stays as
// it is; otherwise it is entered under the cell's claim key, and a cell whose key no longer fits
// the intent gives nothing.
std::optional<PaletteConfiguration> PositionPreview::configurationWithRequestedPosition(
    const ApplicationPositionPreviewIntent& intent, const PaletteContentPlacement& placement,
    PaletteContentPlacement& moved, PaletteConfiguration configuration) const {
    const std::int64_t requested = *intent.requestedPosition;
    if (runningApplicationPositionPreviewBackingItemID_) {
        moved.savedPositionSigns[*runningApplicationPositionPreviewBackingItemID_] = requested;
        return configuration;
    }
    const Cell* cell = intent.draggedItemID ? findCell(placement.items, *intent.draggedItemID) : nullptr;
    if (!cell || (!cell->applicationClaimKey && !cell->customApplicationIdentifier().isSettled())) {
        return std::nullopt;
    }
    const auto key = cell->effectiveApplicationClaimKey();
    if (!key || !keysAreEquivalent(intent.bundleIdentifier, *key)) {
        return std::nullopt;
    }
    configuration.runningApplicationPositions =
        applyingApplicationPositionRequest(requested, *key, configuration.runningApplicationPositions);
    eraseEquivalentClaimKeys(configuration.deferredRunningApplicationClaimExclusions, *key);
    if (requested == 0) {
        eraseEquivalentClaimKeys(configuration.runningApplicationClaimMetadata, *key);
    }
    configuration.recordSavedApplication(*cell, *key);
    return configuration;
}

// Works out what the drop would give, or nothing if the intent no longer fits the cells. The
// configuration is made from the content placement, while the cells to show are placed a second
// time from those on screen, which a transition may still be changing.
std::optional<ApplicationPositionPreviewCalculation>
PositionPreview::applicationPositionPreviewCalculation(Context& model) {
    if (!model.displayedDividersMatchLayout() || !intent_) {
        return std::nullopt;
    }
    const ApplicationPositionPreviewIntent intent = *intent_;
    const PaletteContentPlacement placement = makeDropContentPlacement(model, intent.insertedItems);
    const PresentationItemIDs inserted = model.insertedItemIDs(intent.insertedItems);
    const Cell* dragged = intent.draggedItemID ? findCell(placement.items, *intent.draggedItemID) : nullptr;
    if (intent.draggedItemID && !dragged) {
        return std::nullopt;
    }
    // The cell id alone does not prove that this is the same application. The keys must agree, and
    // either both the captured and the present cell carry an explicit claim or the launch is the
    // same; an unclaimed application relaunched during the drag therefore gives no preview.
    if (const auto& source = runningApplicationPositionPreviewSource_) {
        if (!dragged || !intent.bundleIdentifier) {
            return std::nullopt;
        }
        const auto key = dragged->effectiveApplicationClaimKey();
        if (!keysAreEquivalent(key, source->claimKey) ||
            !Identifier::claimKeysAreEquivalent(*intent.bundleIdentifier, source->claimKey)) {
            return std::nullopt;
        }
        const auto* running = std::get_if<Cell::RunningApplication>(&dragged->content.value());
        const bool sameClaim = source->wasFixedClaim && dragged->applicationClaimKey;
        const bool sameLaunch = source->lifetime && running && source->lifetime->matches(*running->application);
        if (!sameClaim && !sameLaunch) {
            return std::nullopt;
        }
    }
    std::vector<Cell> candidates;
    std::vector<CellID> candidateIDs;
    for (const Cell& cell : model.displayedPresentationItems()) {
        if (cell.id != intent.draggedItemID && !inserted.contains(cell.id)) {
            candidates.push_back(cell);
            candidateIDs.push_back(cell.id);
        }
    }
    const std::int64_t gap = boundaryInsertionIndex(candidateIDs, intent.boundary);
    if (dragged && dragged->isDivider()) {
        auto divider = dividerPlacementPreview(model, dragged->pinnedItem()->id, gap);
        if (!divider) {
            return std::nullopt;
        }
        return ApplicationPositionPreviewCalculation{std::move(divider->configuration), std::move(divider->items),
                                                     std::nullopt};
    }
    // A running application may go only to the gaps of its own section. Other items may go to the
    // insertable gaps, except the one right after the Handoff cell: with Handoff at index 2, gap 3
    // is removed.
    GapIndices allowed;
    if (intent.bundleIdentifier) {
        allowed = sectionGapIndices(model.configuration().runningApplicationSection, candidates);
    } else {
        allowed = insertableGapIndices(candidates);
        for (std::size_t index = 1; index <= candidates.size(); ++index) {
            if (candidates[index - 1].isHandoff()) {
                allowed.erase(static_cast<std::int64_t>(index));
            }
        }
    }
    if (!allowed.contains(gap)) {
        return std::nullopt;
    }
    PaletteContentPlacement moved = placement;
    if (intent.draggedItemID) {
        // Moving replaces the whole placement, so it has to happen before a position sign is
        // written into it below.
        moved = placement.moveItem(*intent.draggedItemID, gap);
    } else {
        moved.insertionIndex = gap;
    }
    std::optional<PaletteConfiguration> configuration = model.configuration();
    if (intent.bundleIdentifier && intent.requestedPosition) {
        configuration = configurationWithRequestedPosition(intent, placement, moved, std::move(*configuration));
        if (!configuration) {
            return std::nullopt;
        }
    }
    // Applying the placement comes last: the inserted items must be in the list and the sections
    // within range before it writes the arrangement.
    configuration->items.insert(configuration->items.end(), intent.insertedItems.begin(), intent.insertedItems.end());
    configuration->clampSectionsToItems();
    moved.applyToConfiguration(*configuration, intent.insertedItems, model.displayName());

    PaletteContentPlacement fresh;
    fresh.items = model.displayedPresentationItems();
    fresh.displayedItemIDs = placement.displayedItemIDs;
    fresh.placementExcludedItemIDs = placement.placementExcludedItemIDs;
    PaletteContentPlacement finalPlacement = fresh;
    if (intent.draggedItemID) {
        finalPlacement = fresh.moveItem(*intent.draggedItemID, gap);
    } else {
        finalPlacement.insertionIndex = gap;
    }
    // During a transition the screen can show pinned items the configuration no longer has; they
    // are added to this copy alone, not to the configuration that may be committed.
    const PaletteConfiguration layout = layoutConfiguration(*configuration, model.displayedPresentationItems());
    auto displayedItems = finalPlacement.placedItems(layout, intent.insertedItems, model.displayName());
    // The dragged id is passed on only for an application drag; it lets an application without a
    // fixed position get a badge.
    return ApplicationPositionPreviewCalculation{std::move(*configuration), std::move(displayedItems),
                                                 intent.bundleIdentifier ? intent.draggedItemID
                                                                         : std::optional<CellID>()};
}

} // namespace zelmar
