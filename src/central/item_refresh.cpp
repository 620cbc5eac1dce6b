/*
 * Turns an outside change into forced resolution passes for the palettes it touches. The drivers
 * first build a map from palette to item identifiers, where a null set means the whole palette,
 * and reresolveEach then runs a child task for each entry. Coroutines take a weak reference, lock
 * it only for a block without suspension and let go before they wait, so a pass under way does not
 * keep this object alive. Volume changes pass through a shared queue and one pending task, which
 * lets a burst of them end in a single batch.
 */
#include "central/item_refresh.h"

#include <algorithm>

#include "central/requests/icon_source_changes.h"
#include "foundation/async/cancellation.h"
#include "foundation/async/task_group.h"
#include "palette_model/palette_model.h"

namespace zelmar {

namespace {

// A path as items are compared by it: standardized, without a trailing separator.
std::string normalizedPath(const std::string& path) {
    std::string normalized = Url::fileURL(path).standardized().path();
    // The loop stops at one character so that the root "/" does not turn into an empty string.
    while (normalized.size() > 1 && normalized.back() == '/') {
        normalized.pop_back();
    }
    return normalized;
}

bool liesAt(const std::string& path, const std::string& changed, const std::string& prefix) {
    // The prefix ends in a slash, which keeps neighbours apart: for a change at "/a/b" the path
    // "/a/b/c" matches and "/a/bc" does not.
    return path == changed || path.starts_with(prefix);
}

bool hasNoStoredLocation(const PaletteItemKind& kind) {
    // The stored paths of these kinds are left out of the comparison. Such an item can still match
    // through its resolved URL or its icon path in itemsAtPath.
    return kind == PaletteItemKind::divider || kind == PaletteItemKind::spacer ||
           kind == PaletteItemKind::smallSpacer || kind == PaletteItemKind::flexibleSpacer ||
           kind == PaletteItemKind::trash || kind == PaletteItemKind::shortcut;
}

std::shared_ptr<PaletteModel> firstModel(const ItemRefresh::Models& models, const Uuid& paletteID) {
    // Several displays can show the same palette, each with its own model; the first one in the
    // list speaks for all of them.
    const auto found =
        std::find_if(models.begin(), models.end(), [&](const auto& model) { return model->id() == paletteID; });
    return found != models.end() ? *found : nullptr;
}

} // namespace

ItemRefresh::ItemRefresh(Executor& mainExecutor, std::shared_ptr<ItemResolving> itemStore, Context context)
    : mainExecutor_(mainExecutor), itemStore_(std::move(itemStore)), context_(std::move(context)) {}

ItemRefresh::~ItemRefresh() {
    // The handle is set from the moment the task is spawned until its body clears it, so what is
    // cancelled here is a batch still waiting to begin.
    if (volumeRefreshTask_) {
        volumeRefreshTask_->cancel();
    }
}

Task<void> ItemRefresh::reresolvePalette(std::weak_ptr<ItemRefresh> weak, Uuid paletteID,
                                         std::optional<std::set<Uuid>> itemIDs, ItemResolutionTrigger trigger,
                                         Refresh refresh) {
    std::shared_ptr<ItemResolving> itemStore;
    ItemResolutionRequest request;
    {
        // The strong reference lives only in this block. The item store is copied out of it,
        // because the wait below needs the store even if this object goes away meanwhile.
        const std::shared_ptr<ItemRefresh> self = weak.lock();
        if (!self || !self->itemStore_) {
            co_return;
        }
        const std::shared_ptr<PaletteModel> model = firstModel(self->context_.paletteModels(), paletteID);
        // Checked just before the request is made, since the palette may have been closed or the
        // task cancelled between its creation and its start.
        if (!model || currentTaskIsCancelled()) {
            co_return;
        }
        itemStore = self->itemStore_;
        request.paletteID = paletteID;
        request.itemIDs = std::move(itemIDs);
        // The first model's resolutions are the ones offered for reuse, also when further displays
        // show the palette.
        request.reusableItems = model->resolvedItems();
        request.trigger = trigger;
        request.forcesRefresh = refresh == Refresh::forced;
        request.onProgress = self->context_.resultHandler(paletteID, false);
        request.onCompletion = self->context_.resultHandler(paletteID, true);
    }
    // The results travel through the handlers, which drop them once the central model is gone.
    co_await itemStore->resolveItems(std::move(request));
}

Task<void> ItemRefresh::reresolveEach(std::weak_ptr<ItemRefresh> weak,
                                      std::map<Uuid, std::optional<std::set<Uuid>>> palettes,
                                      ItemResolutionTrigger trigger) {
    TaskGroup<void> group;
    for (auto& [paletteID, itemIDs] : palettes) {
        // The map has one entry per palette, so no palette gets two passes from one call. Each
        // child locks the weak reference anew.
        group.add(reresolvePalette(weak, paletteID, std::move(itemIDs), trigger, Refresh::forced));
    }
    // The caller resumes only after the passes of all palettes have ended.
    co_await group.waitForAll();
}

Task<void> ItemRefresh::refreshApplicationCustomizationIdentities(std::weak_ptr<ItemRefresh> weak,
                                                                  ItemResolutionTrigger trigger) {
    std::map<Uuid, std::optional<std::set<Uuid>>> palettes;
    if (const std::shared_ptr<ItemRefresh> self = weak.lock()) {
        // The identities are forgotten before any pass is requested; a pass begun earlier could
        // still pick up the old ones.
        if (self->context_.invalidateApplicationIdentities) {
            self->context_.invalidateApplicationIdentities();
        }
        for (const auto& model : self->context_.paletteModels()) {
            // emplace ignores a palette identifier it already has, so a palette on two displays is
            // resolved once.
            palettes.emplace(model->id(), std::nullopt);
        }
    }
    co_await reresolveEach(weak, std::move(palettes), trigger);
}

std::map<Uuid, std::set<Uuid>> ItemRefresh::itemsAtPath(const std::string& path) const {
    const std::string changed = normalizedPath(path);
    // The root needs its own case: adding a slash would give "//", which no normalized path starts
    // with, whereas "/" covers every absolute path.
    const std::string prefix = changed == "/" ? changed : changed + "/";
    std::map<Uuid, std::set<Uuid>> matches;
    for (const auto& model : context_.paletteModels()) {
        std::set<Uuid> items;
        for (const PaletteItem& item : model->configuration().items) {
            // The stored path is compared as well as the resolved one below, so an item is found
            // even if it has no resolution yet or its resolution points elsewhere.
            if (!hasNoStoredLocation(item.kind) && liesAt(normalizedPath(item.path), changed, prefix)) {
                items.insert(item.id);
            }
        }
        for (const ResolvedItem& resolved : model->resolvedItems()) {
            // The icon source may hold something other than a path; get_if gives null then, and
            // only the item's URL is compared.
            const std::string* iconPath =
                resolved.iconSource ? std::get_if<std::string>(&*resolved.iconSource) : nullptr;
            if (liesAt(normalizedPath(resolved.url.path()), changed, prefix) ||
                (iconPath && liesAt(normalizedPath(*iconPath), changed, prefix))) {
                items.insert(resolved.item->id);
            }
        }
        if (!items.empty()) {
            // Results are merged rather than replaced, since the models of one palette on
            // different displays may hold different resolutions. Palettes without a match get no
            // entry, so refreshItemsAtPath resolves nothing for them.
            matches[model->id()].insert(items.begin(), items.end());
        }
    }
    return matches;
}

Task<void> ItemRefresh::refreshItemsAtPath(std::weak_ptr<ItemRefresh> weak, std::string path) {
    std::map<Uuid, std::optional<std::set<Uuid>>> palettes;
    if (const std::shared_ptr<ItemRefresh> self = weak.lock()) {
        for (auto& [paletteID, items] : self->itemsAtPath(path)) {
            palettes.emplace(paletteID, std::move(items));
        }
    }
    if (palettes.empty()) {
        co_return;
    }
    co_await reresolveEach(weak, std::move(palettes), ItemResolutionTrigger::directoryChange);
}

Task<void> ItemRefresh::handleVolumeChange(std::weak_ptr<ItemRefresh> weak, VolumeChange change) {
    TaskHandle<void> task;
    {
        const std::shared_ptr<ItemRefresh> self = weak.lock();
        if (!self) {
            co_return;
        }
        // A change equal to one already waiting is not queued twice, but its caller still waits
        // for the batch below.
        if (std::find(self->pendingVolumeChanges_.begin(), self->pendingVolumeChanges_.end(), change) ==
            self->pendingVolumeChanges_.end()) {
            self->pendingVolumeChanges_.push_back(std::move(change));
        }
        if (!self->volumeRefreshTask_) {
            self->volumeRefreshTask_ = spawn(self->mainExecutor_, processPendingVolumeChanges(weak));
        }
        // The handle is copied before `self` is released, because the task clears the member when
        // it begins. If changes A and B arrive before that, both callers wait on the same task; a
        // change C arriving afterwards spawns the next one.
        task = *self->volumeRefreshTask_;
    }
    co_await task;
}

Task<void> ItemRefresh::processPendingVolumeChanges(std::weak_ptr<ItemRefresh> weak) {
    std::map<Uuid, std::optional<std::set<Uuid>>> palettes;
    if (const std::shared_ptr<ItemRefresh> self = weak.lock()) {
        // Changes reported from now on start the next task.
        const std::vector<VolumeChange> changes = std::exchange(self->pendingVolumeChanges_, {});
        self->volumeRefreshTask_.reset();
        const Models models = self->context_.paletteModels();
        std::set<Uuid> seen;
        for (const auto& model : models) {
            // The first model of each palette decides which items are affected; further displays
            // of that palette are skipped. Without an item store no palette is collected.
            if (!seen.insert(model->id()).second || !self->itemStore_) {
                continue;
            }
            const std::set<Uuid> affected =
                self->itemStore_->itemIDsAffectedByVolumeChanges(changes, model->id(), model->resolvedItems());
            if (affected.empty()) {
                continue;
            }
            std::set<std::string> paths;
            for (const ResolvedItem& resolved : model->resolvedItems()) {
                if (affected.contains(resolved.item->id)) {
                    // Only affected items with an effective icon path contribute. The set joins
                    // items that share an icon file, so its path is announced once.
                    if (std::optional<std::string> path = ItemIconSourceChanges::effectiveIconPath(resolved)) {
                        paths.insert(ItemIconSourceChanges::normalizedPath(*path));
                    }
                }
            }
            // The changed icon paths are announced before the new passes are requested.
            if (!paths.empty() && self->context_.onItemIconSourcesChanged) {
                self->context_.onItemIconSourcesChanged(paths);
            }
            palettes.emplace(model->id(), affected);
        }
    }
    co_await reresolveEach(weak, std::move(palettes), ItemResolutionTrigger::volumeChange);
}

} // namespace zelmar
