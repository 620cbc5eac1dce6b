/*
 * Leads an item that could not be used back to a usable state: first by asking the palette model
 * to request access, later by applying the file that was selected. A selection either replaces the
 * item or reauthorizes it; both change the item through ItemEditing and then resolve the palette
 * again, and a reauthorized item goes on to its primary action. The coroutines hold the model
 * weakly and lock it anew after each wait, because it may be gone by then. Failures of a selection
 * end up in the palette's requests, other ones in the log.
 */
#include "central/requests/item_authorization.h"

#include <algorithm>

#include "central/requests/item_editing.h"
#include "central/zelmar_model.h"
#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using Purpose = ItemFileSelectionRequest::Purpose;

std::optional<ResolvedItem> resolvedItemIn(const ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                           const std::optional<Uuid>& displayRecordID) {
    const std::shared_ptr<PaletteModel> palette = model.paletteModel(paletteID, displayRecordID);
    if (!palette) {
        return std::nullopt;
    }
    const std::vector<ResolvedItem>& items = palette->resolvedItems();
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const ResolvedItem& item) { return item.item->id == itemID; });
    // Returned as a copy, so the item stays valid after the palette replaces its resolved items.
    return found != items.end() ? std::optional(*found) : std::nullopt;
}

void logRecoveryCancelled(const ResolvedItem& item, const Uuid& paletteID) {
    Loggers::items.info("Authorization recovery cancelled for item %{public}s at %{public}s in palette %{public}s",
                        item.item->id.uuidString(), item.item->path, paletteID.uuidString());
}

// The palette's items resolved again, unless the palette has no model or the task was cancelled.
Task<void> resolvePaletteAgain(ItemAuthorization::Weak weak, Uuid paletteID, ItemResolutionTrigger trigger) {
    // The task is created while the model is locked but awaited after that lock has ended, so this
    // coroutine does not itself keep the model alive during the pass.
    std::optional<Task<void>> pass;
    if (const std::shared_ptr<ZelmarModel> model = weak.lock();
        model && model->paletteModel(paletteID) && !currentTaskIsCancelled()) {
        pass.emplace(model->reresolvePalette(paletteID, std::nullopt, trigger));
    }
    if (pass) {
        co_await std::move(*pass);
    }
}

} // namespace

void ItemAuthorization::requestItemAuthorization(ZelmarModel& model, const ResolvedItem& item, const Uuid& paletteID,
                                                 const std::optional<Uuid>& displayRecordID,
                                                 platform::ModifierFlags modifierFlags) {
    const std::shared_ptr<PaletteModel> palette = model.paletteModel(paletteID, displayRecordID);
    if (!palette) {
        Loggers::items.error("Could not request authorization for %{public}s because its palette is unavailable",
                             item.item->path);
        return;
    }
    // The item passed in is a snapshot that may be older than the palette, so its identifier is
    // looked up in the stored items before anything is requested. An item removed in the meantime
    // ends in the log.
    const std::vector<PaletteItem>& stored = palette->configuration().items;
    if (std::none_of(stored.begin(), stored.end(),
                     [&](const PaletteItem& candidate) { return candidate.id == item.item->id; })) {
        Loggers::items.error("Could not request authorization for item %{public}s at %{public}s in palette %{public}s "
                             "because the saved item is no longer available",
                             item.item->id.uuidString(), item.item->path, paletteID.uuidString());
        return;
    }
    palette->requestAccessRestoration(item, modifierFlags);
}

// Arguments are taken by value because the coroutine can resume after its caller's variables are
// gone. With refreshesFirst the item serves for its identifier and for the log, and the request is
// made with its refreshed state; without it the item is used as given.
Task<void> ItemAuthorization::recoverAfterFailedAction(Weak weak, ResolvedItem item, Uuid paletteID,
                                                       std::optional<Uuid> displayRecordID,
                                                       platform::ModifierFlags modifierFlags, bool refreshesFirst) {
    if (refreshesFirst) {
        std::optional<Task<void>> refresh;
        if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
            refresh.emplace(model->refreshApplicationCustomizationIdentities(ItemResolutionTrigger::primaryAction));
        }
        if (refresh) {
            co_await std::move(*refresh);
        }
    }
    // Checked in both cases, after the refresh if there was one, so a cancelled recovery no longer
    // brings up a request.
    if (currentTaskIsCancelled()) {
        logRecoveryCancelled(item, paletteID);
        co_return;
    }
    const std::shared_ptr<ZelmarModel> model = weak.lock();
    if (!model) {
        co_return;
    }
    if (!refreshesFirst) {
        requestItemAuthorization(*model, item, paletteID, displayRecordID, modifierFlags);
        co_return;
    }
    // The refresh may have changed the item's state or removed it, so it is looked up again by
    // identifier instead of using the copy from before the wait.
    if (const std::optional<ResolvedItem> refreshed =
            resolvedItemIn(*model, item.item->id, paletteID, displayRecordID)) {
        requestItemAuthorization(*model, *refreshed, paletteID, displayRecordID, modifierFlags);
        co_return;
    }
    Loggers::items.error("Could not request authorization for item %{public}s at %{public}s in palette %{public}s "
                         "because it is no longer available after refreshing",
                         item.item->id.uuidString(), item.item->path, paletteID.uuidString());
}

Task<void> ItemAuthorization::completeItemFileSelection(Weak weak, ItemFileSelectionRequest request,
                                                        PaletteInstanceID instance, Url url) {
    // The palette model is held strongly to the end, so a failure can still be recorded on it
    // after the waits; the model itself is locked only for the lookup.
    std::shared_ptr<PaletteModel> palette;
    if (const std::shared_ptr<ZelmarModel> model = weak.lock()) {
        palette = model->paletteModel(instance.paletteID, instance.displayRecordID);
    }
    if (!palette) {
        Loggers::items.error("Could not complete item selection for item %{public}s because palette %{public}s on "
                             "display %{public}s is no longer available",
                             request.itemID.uuidString(), instance.paletteID.uuidString(),
                             instance.displayRecordID.uuidString());
        co_return;
    }
    const Uuid paletteID = palette->id();
    const Uuid displayRecordID = palette->displayRecordID();
    if (request.purpose == Purpose::replaceItem) {
        const bool replaced = co_await replaceItemFromSelection(weak, request.itemID, paletteID, url);
        // A failure that is already showing for the same purpose is not set a second time.
        if (!replaced && palette->requests().itemFileSelectionFailure() != Purpose::replaceItem) {
            palette->requests().setItemFileSelectionFailure(Purpose::replaceItem);
        }
        co_return;
    }
    // Empty covers every way this can fail: no model or editing, a refused reauthorization, or an
    // item that is still not resolved afterwards. All of them are recorded as one restoreAccess
    // failure.
    const std::optional<ResolvedItem> restored =
        co_await reauthorizeItemFromSelection(weak, request.itemID, paletteID, displayRecordID, url);
    if (!restored) {
        if (palette->requests().itemFileSelectionFailure() != Purpose::restoreAccess) {
            palette->requests().setItemFileSelectionFailure(Purpose::restoreAccess);
        }
        co_return;
    }
    // The keys of the click that led to the request, not those held now; no launch request, since
    // the primary action makes its own for an application about to launch.
    std::optional<Task<void>> action;
    // The action is a callable that may be unset; access then stays restored and nothing is
    // opened. The task is built under the lock and awaited outside it, as in resolvePaletteAgain.
    if (const std::shared_ptr<ZelmarModel> model = weak.lock(); model && model->performRestoredPrimaryAction) {
        action.emplace(
            model->performRestoredPrimaryAction(*restored, paletteID, displayRecordID, request.modifierFlags));
    }
    if (action) {
        co_await std::move(*action);
    }
}

Task<bool> ItemAuthorization::replaceItemFromSelection(Weak weak, Uuid itemID, Uuid paletteID, Url url) {
    {
        // The braces end this strong reference before the wait below.
        const std::shared_ptr<ZelmarModel> model = weak.lock();
        ItemEditing* editing = model ? model->itemEditing() : nullptr;
        if (!editing || !editing->replaceItem(itemID, paletteID, url)) {
            co_return false;
        }
        // Reached only once the replacement went through, so a refused one leaves the mount
        // failure and the palette models as they were.
        model->clearMountAttemptFailure(itemID);
        model->synchronizePaletteModels(true, false);
    }
    // The answer is true whatever this pass does, even if it is skipped on cancellation: success
    // means that the item was replaced, not that the new file resolved.
    co_await resolvePaletteAgain(weak, paletteID, ItemResolutionTrigger::configuration);
    co_return true;
}

Task<std::optional<ResolvedItem>> ItemAuthorization::reauthorizeItemFromSelection(Weak weak, Uuid itemID,
                                                                                  Uuid paletteID,
                                                                                  std::optional<Uuid> displayRecordID,
                                                                                  Url url) {
    {
        const std::shared_ptr<ZelmarModel> model = weak.lock();
        ItemEditing* editing = model ? model->itemEditing() : nullptr;
        // A refusal returns before anything is resolved again and is not logged here; the caller
        // records it on the palette.
        if (!editing || !editing->reauthorizeItem(itemID, paletteID, url)) {
            co_return std::nullopt;
        }
    }
    // Has to finish before the item is read, since the status checked below is the outcome of this
    // pass.
    co_await resolvePaletteAgain(weak, paletteID, ItemResolutionTrigger::authorization);
    const std::shared_ptr<ZelmarModel> model = weak.lock();
    if (!model) {
        co_return std::nullopt;
    }
    std::optional<ResolvedItem> item = resolvedItemIn(*model, itemID, paletteID, displayRecordID);
    // Being found is not enough. If the selected file was accepted but the item comes out with any
    // other status, the result is empty and the primary action is not run.
    if (item && item->status == ResolvedItem::Status::resolved) {
        co_return item;
    }
    Loggers::items.error("Item %{public}s in palette %{public}s remained unusable after authorization",
                         itemID.uuidString(), paletteID.uuidString());
    co_return std::nullopt;
}

} // namespace zelmar
