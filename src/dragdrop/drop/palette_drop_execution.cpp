/*
 * Carries out a drop whose meaning is already decided, with one function for each kind of payload.
 * Each checks its preconditions and answers notHandled when one fails, then hands the gap on: the
 * item store gets an index among stored items together with a placement of the cells, while
 * dividers and application positions pass the gap index to the palette model unchanged. After the
 * store accepts a change, the palette models are synchronized and the items refreshed. A drop onto
 * a target cell only starts an action, whose failure arrives later and ends in one log line.
 */
#include "dragdrop/drop/palette_drop_execution.h"

#include <algorithm>

#include "central/zelmar_model.h"
#include "foundation/logging/loggers.h"
#include "items/file_operations/moves/finder_move_failure.h"
#include "items/file_operations/trash_operations.h"
#include "palette_model/palette_model.h"
#include "platform/windows/input_event.h"

namespace zelmar {
namespace {

// Answers a pointer into the given vector, or null when no item has the id; it holds only as long
// as that vector is not changed.
const PaletteItem* findItem(const std::vector<PaletteItem>& items, const Uuid& id) {
    const auto found = std::find_if(items.begin(), items.end(), [&](const PaletteItem& item) { return item.id == id; });
    return found == items.end() ? nullptr : &*found;
}

// Decides which cells count towards an index in the item store. Saved applications, handoff cells
// and minimized windows do not, and a running application counts only when it also has a palette
// item.
bool isStoredByConfiguration(const PalettePresentationItem& cell) {
    return !cell.isSavedApplication() && !cell.isHandoff() && !cell.isMinimizedWindow() &&
           (!cell.isRunningApplication() || cell.hasPaletteItem());
}

// Builds the placement for new items and then sets its insertion index to the gap itself, which
// counts displayed cells and not stored items.
PaletteContentPlacement insertionPlacement(const PaletteModel& model, const std::vector<PaletteItem>& items,
                                           std::int64_t gapIndex) {
    PaletteContentPlacement placement = model.makeDropContentPlacement(items);
    placement.insertionIndex = gapIndex;
    return placement;
}

void markHandled(const PaletteDropDelegate& delegate) {
    if (delegate.services.dragSessions) {
        delegate.services.dragSessions->setWasHandled(true);
    }
}

void suppressAnimations(PaletteModel& model, const Uuid& itemID) {
    model.suppressItemTransitions({itemID});
    model.setSuppressesNextPresentationAnimation(true);
}

// Writes the entries in key order, as in "{a = 1, b = 2}". The text starts as one brace, so a size
// above 1 means an entry is already there and a comma is due; an empty map gives "{}".
std::string detailsOf(const std::map<std::string, std::string>& details) {
    std::string text = "{";
    for (const auto& [key, value] : details) {
        text += (text.size() > 1 ? ", " : "") + key + " = " + value;
    }
    return text + "}";
}

} // namespace

// Translates a gap between displayed cells into an index among the stored items by counting the
// stored cells in front of the gap. With a pinned A, a running application R without a palette
// item and a pinned B, gap 2 gives 1 (A counts, R does not) and gap 3 gives 2. A negative gap
// gives 0, and one past the end gives the count of all stored cells.
std::int64_t itemInsertionIndex(std::int64_t gapIndex, const std::vector<PalettePresentationItem>& cells,
                                const std::optional<PalettePresentationItemID>& excluded) {
    std::int64_t index = 0;
    std::int64_t taken = 0;
    const std::int64_t limit = std::max<std::int64_t>(gapIndex, 0);
    for (const PalettePresentationItem& cell : cells) {
        // The excluded cell uses up no gap position, because the gap of a moved item is counted as
        // if the item had been taken out. In the same row with A excluded, gap 2 passes R and B
        // and gives 1.
        if (excluded && cell.id == *excluded) {
            continue;
        }
        if (taken++ >= limit) {
            break;
        }
        index += isStoredByConfiguration(cell) ? 1 : 0;
    }
    return index;
}

// Moves a pinned item within this palette or transfers it from another one. Both ways work out the
// index and the placement before they end the preview and call the store, so both describe the
// cells as they stood when the drop came.
PaletteDropOutcome performPaletteItemDrop(const PaletteDropDelegate& delegate, const Uuid& itemID,
                                          const Uuid& sourcePaletteID, std::int64_t gapIndex) {
    PaletteModel& palette = *delegate.palette;
    ZelmarModel& app = *delegate.appModel;
    DropItemStore* store = delegate.services.itemStore.get();
    const Uuid paletteID = palette.configuration().id;
    std::set<Uuid> arriving;
    if (!store) {
        return PaletteDropOutcome::notHandled();
    }
    if (sourcePaletteID == paletteID) {
        const PaletteItem* item = findItem(palette.configuration().items, itemID);
        // Dividers are refused here, as performDividerDrop moves them through the palette model.
        if (!item || item->kind == PaletteItemKind::divider) {
            return PaletteDropOutcome::notHandled();
        }
        const PalettePresentationItemID cellID = PalettePresentationItemID::paletteItem(itemID);
        const std::int64_t index =
            itemInsertionIndex(gapIndex, delegate.dropState->excludeInsertionPreviewItems(palette), cellID);
        const PaletteContentPlacement moved = palette.makeContentPlacement().moveItem(cellID, gapIndex);
        (void)palette.endPaletteItemApplicationPositionPreview(false);
        suppressAnimations(palette, itemID);
        // A palette or item that is gone stores nothing: the drop is not handled and nothing arrives.
        if (!store->moveItem(paletteID, itemID, index, moved)) {
            return PaletteDropOutcome::notHandled();
        }
        app.synchronizePaletteModels(true, false);
    } else {
        // The same palette can be shown on several displays, so the display recorded with the
        // active drag goes into the lookup of the source model. Without an active drag the lookup
        // has the palette id alone.
        const std::optional<DragSessionRegistry::ActiveDrag>& active = delegate.activeDrag();
        const std::optional<Uuid> sourceDisplay = active ? active->sourceDisplayRecordID : std::nullopt;
        const std::shared_ptr<PaletteModel> source = app.paletteModel(sourcePaletteID, sourceDisplay);
        const PaletteItem* item = source ? findItem(source->configuration().items, itemID) : nullptr;
        if (!item) {
            return PaletteDropOutcome::notHandled();
        }
        // A copy, because the pointer leads into the source palette's configuration, which the
        // transfer is about to change.
        const PaletteItem moved = *item;
        const std::int64_t index =
            itemInsertionIndex(gapIndex, delegate.dropState->excludeInsertionPreviewItems(palette), std::nullopt);
        const PaletteContentPlacement destination = insertionPlacement(palette, {moved}, gapIndex);
        if (delegate.dropState->insertionPreviewItems()) {
            delegate.dropState->setInsertionPreviewItems(std::nullopt);
        }
        (void)palette.endPaletteItemApplicationPositionPreview(false);
        // The store gets a placement for both palettes: the source's, made while the item is still
        // in its configuration, and the destination's with the item at the gap.
        if (!store->transferItem(itemID, sourcePaletteID, paletteID, index, source->makeContentPlacement(),
                                 destination)) {
            return PaletteDropOutcome::notHandled();
        }
        suppressAnimations(palette, itemID);
        suppressAnimations(*source, itemID);
        app.synchronizePaletteModels(true, false);
        // The source lost an item and is refreshed here; the destination is refreshed below, where
        // both branches meet.
        app.refreshPaletteItems(sourcePaletteID);
        // Only a transferred item is reported as arriving. A move within the palette leaves the
        // set empty, since the item was there before.
        arriving.insert(itemID);
    }
    markHandled(delegate);
    app.refreshPaletteItems(paletteID);
    return {true, 1, std::move(arriving), true};
}

PaletteDropOutcome performDividerDrop(const PaletteDropDelegate& delegate, const Uuid& dividerID,
                                      const Uuid& sourcePaletteID, std::int64_t gapIndex) {
    PaletteModel& palette = *delegate.palette;
    if (sourcePaletteID != palette.configuration().id) {
        return PaletteDropOutcome::notHandled();
    }
    const PaletteItem* divider = findItem(palette.configuration().items, dividerID);
    ItemEditing* editing = delegate.appModel->itemEditing();
    if (!divider || divider->kind != PaletteItemKind::divider || !editing) {
        return PaletteDropOutcome::notHandled();
    }
    // Lets the palette model reach item editing through the narrow interface moveDivider takes. It
    // holds a reference and lives on the stack, so it serves this one call only.
    struct Access final : ItemStoreAccess {
        explicit Access(ItemEditing& editing) : editing(editing) {}
        std::optional<PaletteItem> makeItem(const Url& url) override { return editing.makeItem(url); }
        void cancelResolution(const Uuid& paletteID) override { editing.cancelResolution(paletteID); }
        ItemEditing& editing;
    } access(*editing);
    if (!palette.moveDivider(dividerID, gapIndex, access)) {
        return PaletteDropOutcome::notHandled();
    }
    delegate.appModel->synchronizePaletteModels(true, false);
    markHandled(delegate);
    return {true, 1, {}, true};
}

// Gives an application tile a fixed position by completing the running preview: the position the
// preview holds for this application is updated to the final gap, then the preview is ended with
// true to keep it. Without a preview, a claim key or a matching entry there is nothing to
// complete, and the drop is not handled.
PaletteDropOutcome performApplicationPositionDrop(const PaletteDropDelegate& delegate,
                                                  const PalettePresentationItemID& cellID, const Uuid& sourcePaletteID,
                                                  std::int64_t gapIndex) {
    PaletteModel& palette = *delegate.palette;
    if (sourcePaletteID != palette.configuration().id) {
        return PaletteDropOutcome::notHandled();
    }
    const PaletteContentPlacement placement = palette.makeContentPlacement();
    const auto cell = std::find_if(placement.items.begin(), placement.items.end(),
                                   [&](const PalettePresentationItem& item) { return item.id == cellID; });
    if (cell == placement.items.end()) {
        return PaletteDropOutcome::notHandled();
    }
    const std::optional<std::string> claim = cell->effectiveApplicationClaimKey();
    const std::optional<ApplicationPositions>& positions = palette.previews().runningApplicationPositionPreview();
    if (!claim || !positions) {
        return PaletteDropOutcome::notHandled();
    }
    const auto position = std::find_if(positions->begin(), positions->end(), [&](const auto& entry) {
        // Keys are compared by equivalence and not by equality, so the entries are searched one by
        // one instead of looked up by key.
        return ApplicationGroupingIdentifier::claimKeysAreEquivalent(entry.first, *claim);
    });
    if (position == positions->end()) {
        return PaletteDropOutcome::notHandled();
    }
    palette.updateRunningApplicationPositionPreview(position->second, *claim, cellID, gapIndex, false);
    if (!palette.endRunningApplicationPositionPreview(true)) {
        return PaletteDropOutcome::notHandled();
    }
    markHandled(delegate);
    return {true, 1, {}, true};
}

PaletteDropOutcome performExternalDrop(const PaletteDropDelegate& delegate, const DropMeaning& meaning,
                                       const PaletteDragInput& input) {
    const std::vector<Url>& urls = input.fileURLs;
    // Only files can be dropped from outside, so an empty list is refused even where the meaning
    // names a gap or a target.
    if (urls.empty() || meaning.isNone()) {
        return PaletteDropOutcome::notHandled();
    }
    const bool forcesCopy = (input.modifierFlags & platform::ModifierFlags::option) != 0;
    PaletteModel& palette = *delegate.palette;
    if (meaning.isInsert()) {
        if (!delegate.services.itemStore) {
            return PaletteDropOutcome::notHandled();
        }
        const std::int64_t index =
            itemInsertionIndex(meaning.index, delegate.dropState->excludeInsertionPreviewItems(palette), std::nullopt);
        const std::vector<PaletteItem> payload = delegate.payloadItems().value_or(std::vector<PaletteItem>{});
        const PaletteContentPlacement placement = insertionPlacement(palette, payload, meaning.index);
        if (delegate.dropState->insertionPreviewItems()) {
            delegate.dropState->setInsertionPreviewItems(std::nullopt);
        }
        (void)palette.endPaletteItemApplicationPositionPreview(false);
        const std::vector<PaletteItem> added =
            delegate.services.itemStore->addItems(urls, palette.configuration().id, index, placement);
        // The store answers the items it really added. If five files are dropped and three are
        // added, the outcome counts three cells and names three arriving items; if none is added,
        // the drop is not handled.
        if (added.empty()) {
            return PaletteDropOutcome::notHandled();
        }
        std::set<Uuid> ids;
        for (const PaletteItem& item : added) {
            ids.insert(item.id);
        }
        palette.suppressItemTransitions(ids);
        palette.setSuppressesNextPresentationAnimation(true);
        delegate.appModel->synchronizePaletteModels(true, false);
        delegate.appModel->refreshPaletteItems(palette.configuration().id);
        return {true, static_cast<std::int64_t>(added.size()), std::move(ids), true};
    }
    // Asked again at the drop itself, so that no cell's action starts in an edit mode even if the
    // meaning names a target.
    if (palette.editingMode()) {
        return PaletteDropOutcome::notHandled();
    }
    std::optional<PaletteDropDelegate::TargetAction> target =
        delegate.targetDropAction(meaning.targetID, urls, forcesCopy);
    if (!target) {
        return PaletteDropOutcome::notHandled();
    }
    // Every drop action starts at once and reports later; its failure is logged then (the actions
    // themselves put transfer failures before the user in the file operations' issue windows).
    const std::string actionID = target->action->identifier();
    // The result may come after this function has returned, so the callback holds its own copies
    // of the identifier and the URLs instead of references to locals and input.
    target->action->initiateDrop(std::move(target->context), [actionID, urls](Expected<void, Error> result) {
        if (!result) {
            reportDropActionFailure(result.error(), actionID, urls);
        }
    });
    // Handled means that the action was started, not that it succeeded; no cell was inserted, so
    // the gap has nothing to keep.
    return PaletteDropOutcome::handledWithoutArrival();
}

// Builds the log text from up to two levels of the error. For a Trash failure with an underlying
// error, domain, code and reason come from the first underlying one, and the outer description
// replaces the details; otherwise everything comes from the error itself.
std::string dropActionFailureMessage(const Error& error, const std::string& actionID, const std::vector<Url>& urls) {
    const Error* examined = &error;
    std::map<std::string, std::string> details = error.userInfo;
    const std::optional<std::vector<Url>> remaining = TrashFailure::remainingURLsOf(error);
    if (error.domain == kTrashFailureDomain && !error.underlying.empty()) {
        // The Finder's failure when it tried, else the workspace's.
        examined = &error.underlying.front();
        details = {{"reason", error.localizedDescription()}};
    }
    std::string paths;
    // What a partly done move to the Trash left behind, not everything that was dropped.
    for (const Url& url : remaining ? *remaining : urls) {
        // Paths are separated by line breaks. A remaining list that is present but empty still
        // wins over the dropped URLs, so the message then names no path.
        paths += (paths.empty() ? "" : "\n") + url.path();
    }
    // Cancellation is judged on the outer error, the same one reportDropActionFailure picks the
    // log level by, so the word and the level agree.
    const char* word = isUserCancellation(error) ? "canceled" : "failed";
    return "Drop action " + actionID + " " + word + " for " + paths + ". Domain: " + examined->domain +
           ", code: " + std::to_string(examined->code) + ", reason: " + examined->localizedDescription() +
           ", details: " + detailsOf(details);
}

void reportDropActionFailure(const Error& error, const std::string& actionID, const std::vector<Url>& urls) {
    const std::string message = dropActionFailureMessage(error, actionID, urls);
    if (isUserCancellation(error)) {
        Loggers::items.info("%{public}s", message);
    } else {
        Loggers::items.error("%{public}s", message);
    }
}

} // namespace zelmar
