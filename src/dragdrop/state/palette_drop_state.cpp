/*
 * Keeps what a palette shows during a drag and translates it into transient layout kinds for the
 * model. A drag source opens the dragged cell's slot; a destination begins a session and feeds
 * each drop meaning through applyMeaning, which opens, moves or closes the gap; finishDrop settles
 * the result. These paths store their state first and then call arrangePresentedItems, which reads
 * the gap presentation, the hidden cell and the insertion previews back from the fields, so a
 * field set after that call would miss the layout.
 */
#include "dragdrop/state/palette_drop_state.h"

#include <algorithm>

#include "layout/geometry/presentation/strip_cell_frames.h"
#include "palette_model/palette_model.h"

namespace zelmar {
namespace {

const PalettePresentationItem* findCell(const std::vector<PalettePresentationItem>& cells,
                                        const PalettePresentationItemID& id) {
    const auto found = std::find_if(cells.begin(), cells.end(), [&](const auto& cell) { return cell.id == id; });
    return found == cells.end() ? nullptr : &*found;
}

bool showsMultiLineNames(const PaletteMetrics& metrics) {
    return !metrics.isHorizontal && metrics.showNames && metrics.nameLineLimit >= 2;
}

} // namespace

PaletteLayoutItemKind PaletteDropState::layoutItemKind(const PalettePresentationItem& cell, const PaletteModel& model) {
    return stripLayoutItemKind(cell, model.layoutMetrics());
}

void PaletteDropState::beginItemDrag(const PalettePresentationItemID& id, PaletteModel& model) {
    openDraggedSlot(id, std::nullopt, model);
}

void PaletteDropState::beginDividerDrag(const Uuid& dividerID, PaletteModel& model) {
    const PalettePresentationItemID id = PalettePresentationItemID::paletteItem(dividerID);
    // Runs before the slot is opened, because openDraggedSlot looks the divider up in the model's
    // displayed cells and takes the gap index from there.
    model.startPaletteItemApplicationPositionPreview(id);
    openDraggedSlot(id, PaletteLayoutItemKind::divider(), model);
}

void PaletteDropState::openDraggedSlot(const PalettePresentationItemID& id,
                                       const std::optional<PaletteLayoutItemKind>& shape, PaletteModel& model) {
    // Set before the lookup, so a cell that is not displayed is still marked hidden, but no gap
    // opens for it.
    setHiddenItemID(id);
    const std::vector<PalettePresentationItem>& cells = model.displayedPresentationItems();
    const auto found = std::find_if(cells.begin(), cells.end(), [&](const auto& cell) { return cell.id == id; });
    if (found == cells.end()) {
        return;
    }
    // The index counts the cells before the dragged one, and the layout leaves that cell out.
    // Dragging B out of A, B, C gives index 1, and the remaining A, C are laid out as A, gap, C.
    const GapState gap{found - cells.begin(), 1, shape ? *shape : layoutItemKind(*found, model)};
    setGap(gap);
    // Scale and target are both 1: the gap replaces the cell at full size, with no opening run, so
    // the neighbours do not move.
    setGapPresentation(GapPresentation{nextGapGeneration(), gap, 1, 1});
    arrangePresentedItems(model, false);
}

void PaletteDropState::beginSession(std::vector<Url> fileURLs) {
    setIsDropSessionActive(true);
    fileURLs_ = std::move(fileURLs);
    payloadItems_.reset();
    defaultTargetOperations_.clear();
    applicationDropEligibility_.clear();
    requestedMountItemIDs_.clear();
}

// Clears only what belongs to the session. The gap, target and hidden cell stay, and finishDrop
// clears them itself.
void PaletteDropState::endSession() {
    setIsDropSessionActive(false);
    setInsertionPreviewItems(std::nullopt);
    fileURLs_.clear();
    payloadItems_.reset();
    defaultTargetOperations_.clear();
    applicationDropEligibility_.clear();
    requestedMountItemIDs_.clear();
}

const std::vector<Url>& PaletteDropState::sessionFileURLs(const std::vector<Url>& offered) {
    // Static because the method returns a reference, which must stay valid after an early return.
    static const std::vector<Url> none;
    if (!isDropSessionActive()) {
        return none;
    }
    // The session may have begun with no URLs. When the first ones arrive, answers cached for the
    // empty list no longer apply and are dropped; mount requests are kept, so no item is requested
    // twice in a session.
    if (fileURLs_.empty() && !offered.empty()) {
        fileURLs_ = offered;
        payloadItems_.reset();
        defaultTargetOperations_.clear();
        applicationDropEligibility_.clear();
    }
    return fileURLs_;
}

std::optional<ItemDropOperation> PaletteDropState::cachedDefaultOperation(const PalettePresentationItemID& id) const {
    if (!isDropSessionActive()) {
        return std::nullopt;
    }
    const auto found = defaultTargetOperations_.find(id);
    return found == defaultTargetOperations_.end() ? std::nullopt : std::optional(found->second);
}

void PaletteDropState::cacheDefaultOperation(ItemDropOperation operation, const PalettePresentationItemID& id) {
    if (isDropSessionActive()) {
        defaultTargetOperations_[id] = operation;
    }
}

bool PaletteDropState::requestMount(const Uuid& itemID) {
    // The session check comes first, so a call outside a session records nothing; insert().second
    // is true only for an ID not yet in the set.
    return isDropSessionActive() && requestedMountItemIDs_.insert(itemID).second;
}

PaletteLayoutItemKind PaletteDropState::insertionGapKind(const PaletteModel& model) const {
    // Two levels can be empty: the registry pointer and the active drag inside it. Either one
    // yields a plain item gap.
    const std::optional<DragSessionRegistry::ActiveDrag>* active = dragSessions_ ? &dragSessions_->active() : nullptr;
    if (!active || !*active) {
        return PaletteLayoutItemKind::item();
    }
    const DragSessionRegistry::ActiveDrag& drag = **active;
    if (drag.divider()) {
        return PaletteLayoutItemKind::divider();
    }
    // A cell displayed in this palette is measured with this model's metrics. For a cell from
    // elsewhere the kind recorded with the drag is used, with its name added where this palette
    // wraps names.
    if (const PalettePresentationItem* cell = findCell(model.displayedPresentationItems(), drag.draggedCellID())) {
        return layoutItemKind(*cell, model);
    }
    if (drag.layoutItemKind.kind() == PaletteLayoutItemKind::Case::item && drag.displayName &&
        showsMultiLineNames(model.layoutMetrics())) {
        return PaletteLayoutItemKind::namedItem(*drag.displayName);
    }
    return drag.layoutItemKind;
}

void PaletteDropState::applyMeaning(const DropMeaning& meaning, PaletteModel& model,
                                    const std::optional<std::vector<PaletteItem>>& payloadItems) {
    if (!meaning.isInsert()) {
        setInsertionPreviewItems(std::nullopt);
        // While the palette is being edited no cell is marked as the target, though the gap still
        // closes.
        setTargetedItemID(meaning.isTarget() && !model.editingMode() ? std::optional(meaning.targetID) : std::nullopt);
        model.updateApplicationPositionPreviewIntent(0, true, 0, std::nullopt);
        closeGap(model);
        return;
    }
    setTargetedItemID(std::nullopt);
    // Must precede updateGap, whose layout pass leaves out the cells these previews displace.
    setInsertionPreviewItems(payloadItems);
    model.updateApplicationPositionPreviewIntent(meaning.index, false, meaning.cellCount, payloadItems);
    updateGap(GapState{meaning.index, meaning.cellCount, insertionGapKind(model)}, model);
}

void PaletteDropState::updateGap(const GapState& gap, PaletteModel& model) {
    setGap(gap);
    std::optional<GapPresentation> presentation = gapPresentation();
    if (!presentation) {
        // Opens at scale 0, so the layout pass that follows inserts no gap cells yet; they count
        // once the scale is above 0.
        setGapPresentation(GapPresentation{nextGapGeneration(), gap, 0, 1});
        arrangePresentedItems(model, false);
        return;
    }
    // Compared before the new gap overwrites the old one below.
    const bool cellCountChanged = presentation->gap.cellCount != gap.cellCount;
    if (presentation->gap != gap) {
        setGapMovementStep(gapMovementStep() + 1);
    }
    presentation->gap = gap;
    // A gap that is already opening keeps its generation, so moving it does not restart the run.
    if (presentation->targetScale == 0) {
        // A collapsing gap reopens from the scale the views show.
        presentation->generation = nextGapGeneration();
        presentation->targetScale = 1;
    }
    // Only a width change of a gap already visible asks the model for animation: going from 1 to 3
    // cells at scale 0.5 does, moving from index 2 to 4 does not.
    const bool animated = cellCountChanged && presentation->scale > 0;
    setGapPresentation(presentation);
    arrangePresentedItems(model, animated);
}

// Only the target scale drops to 0. While the current scale is above 0, the layout pass still
// reserves the gap cells, so the space does not vanish at once. Closing an already closing gap
// takes no new generation.
void PaletteDropState::closeGap(PaletteModel& model) {
    setGap(std::nullopt);
    if (std::optional<GapPresentation> presentation = gapPresentation();
        presentation && presentation->targetScale != 0) {
        presentation->generation = nextGapGeneration();
        presentation->targetScale = 0;
        setGapPresentation(presentation);
    }
    arrangePresentedItems(model, false);
}

void PaletteDropState::finishDrop(std::int64_t insertedCount, const std::set<Uuid>& arrivingItemIDs,
                                  PaletteModel& model) {
    (void)model.endPaletteItemApplicationPositionPreview(false);
    // Copied before the state is cleared, since the leftover is computed from it. With no
    // presentation the logical gap stands in.
    const std::optional<GapPresentation> shown = gapPresentation();
    const std::optional<GapState> gap = shown ? std::optional(shown->gap) : this->gap();
    endSession();
    setGap(std::nullopt);
    setTargetedItemID(std::nullopt);
    setHiddenItemID(std::nullopt);
    // A gap of 3 at index 2 that received 2 items leaves 1 cell, placed at index 4 behind them.
    // Zero or a negative rest, or no gap at all, takes the branch that removes the presentation.
    const std::int64_t remaining = gap ? gap->cellCount - insertedCount : 0;
    if (gap && remaining > 0) {
        // The unfilled rest collapses from the scale it shows, not from full size.
        const double scale = shown ? shown->scale : 1;
        setGapPresentation(
            GapPresentation{nextGapGeneration(),
                            GapState{gap->index + insertedCount, remaining, PaletteLayoutItemKind::item()}, scale, 0});
        arrangePresentedItems(model, false);
    } else {
        setGapPresentation(std::nullopt);
        model.setTransientCellDelta(0, false);
    }
    if (!arrivingItemIDs.empty()) {
        // Arriving icons start at scale 0, and the raised generation tells this arrival from an
        // earlier one.
        setItemArrivalPresentation(++itemArrivalGeneration_, arrivingItemIDs, 0);
    }
}

std::vector<PalettePresentationItem> PaletteDropState::excludeInsertionPreviewItems(const PaletteModel& model) const {
    const std::optional<std::vector<PaletteItem>>& previews = insertionPreviewItems();
    const std::vector<PalettePresentationItem>& displayed = model.displayedPresentationItems();
    // No previews means nothing is displaced, so the displayed cells are returned whole.
    if (!previews) {
        return displayed;
    }
    const PresentationItemIDs displaced = model.displacedItemIDs(*previews);
    std::vector<PalettePresentationItem> kept;
    kept.reserve(displayed.size());
    std::copy_if(displayed.begin(), displayed.end(), std::back_inserter(kept),
                 [&](const PalettePresentationItem& cell) { return !displaced.contains(cell.id); });
    return kept;
}

bool PaletteDropState::itemBelongsToPalette(const PalettePresentationItemID& id, const PaletteModel& model) const {
    // Pinned items are looked up in the configuration, not among the displayed cells, so one that
    // is currently not displayed still belongs. Other cells exist only as displayed ones.
    if (const std::optional<Uuid> itemID = id.paletteItemID()) {
        const auto& items = model.configuration().items;
        return std::any_of(items.begin(), items.end(), [&](const PaletteItem& item) { return item.id == *itemID; });
    }
    return findCell(model.displayedPresentationItems(), id) != nullptr;
}

void PaletteDropState::arrangePresentedItems(PaletteModel& model, bool animated) const {
    const std::optional<GapPresentation>& presentation = gapPresentation();
    const std::int64_t gapCells = presentation && presentation->scale > 0 ? presentation->gap.cellCount : 0;
    const std::optional<PalettePresentationItemID>& hidden = hiddenItemID();
    const bool hiddenHere = hidden && itemBelongsToPalette(*hidden, model);
    std::vector<PalettePresentationItem> cells = excludeInsertionPreviewItems(model);
    // Measured before the hidden cell is erased, otherwise hiding a cell would look like an
    // excluded preview.
    const bool previewsExcluded = cells.size() != model.displayedPresentationItems().size();
    if (hiddenHere) {
        std::erase_if(cells, [&](const PalettePresentationItem& cell) { return cell.id == *hidden; });
    }
    if (cells.empty() && !hidden && !previewsExcluded) {
        // An empty palette's placeholder shows the drop, not the layout.
        model.setTransientLayoutItemKinds(std::nullopt, animated);
        return;
    }
    std::vector<PaletteLayoutItemKind> kinds = stripLayoutItemKinds(cells, model.layoutMetrics());
    if (gapCells > 0) {
        // The list may be shorter than when the index was computed, since hidden and displaced
        // cells are gone: index 3 with 2 kinds left becomes 2, the end, which keeps the insert
        // iterator in range.
        const auto at = std::clamp<std::int64_t>(presentation->gap.index, 0, static_cast<std::int64_t>(kinds.size()));
        kinds.insert(kinds.begin() + at, static_cast<std::size_t>(gapCells), presentation->gap.layoutItemKind);
        model.setTransientLayoutItemKinds(std::move(kinds), animated);
    } else if (previewsExcluded || hiddenHere) {
        // Without gap cells the shortened list must still be pushed, or the removed cells would
        // keep their space.
        model.setTransientLayoutItemKinds(std::move(kinds), animated);
    } else {
        // Nothing differs from the model's own cells, so the transient override is withdrawn.
        model.setTransientLayoutItemKinds(std::nullopt, animated);
    }
}

} // namespace zelmar
