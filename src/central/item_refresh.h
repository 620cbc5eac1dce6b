#pragma once

// ItemRefresh: pinned items resolved again when something outside the palettes changed what they
// point at: a path, a volume, or the identities of running applications. Each driver decides which
// palettes (and items) are affected and runs one child task per palette; each child asks the item
// store for a pass, whose results reach the palette models through the central model's handlers.
// The drivers' passes are forced: what changed outside may not show in a pass already running.
//
// - A palette shown on several displays gets one request; a palette whose model is gone by the
//   time its child runs, or whose child was cancelled, makes none.
// - Volume changes are batched: every change reported before the refresh task's body begins is
//   handled by that task, and every caller of that batch returns when it ends.
// - Destroying the refresh cancels its tasks; a task that wakes afterwards does nothing.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "central/item_resolving.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"

namespace zelmar {

class PaletteModel;

class ItemRefresh : public std::enable_shared_from_this<ItemRefresh> {
public:
    using Models = std::vector<std::shared_ptr<PaletteModel>>;
    using Handler = std::function<void(std::vector<ResolvedItem>)>;

    struct Context {
        std::function<Models()> paletteModels;
        // The progress (`isFinal` false) and completion handlers of a palette's pass.
        std::function<Handler(const Uuid& paletteID, bool isFinal)> resultHandler;
        std::function<void(const std::set<std::string>&)> onItemIconSourcesChanged;
        // Empties the saved-application cache and forgets every process's application identity.
        std::function<void()> invalidateApplicationIdentities;
    };

    ItemRefresh(Executor& mainExecutor, std::shared_ptr<ItemResolving> itemStore, Context context);
    ~ItemRefresh();
    ItemRefresh(const ItemRefresh&) = delete;
    ItemRefresh& operator=(const ItemRefresh&) = delete;

    // Whether a request needs results newer than any pass already under way. A forced one never
    // joins a running pass and resolves its items again; otherwise it joins a pass that covers it,
    // and items whose inputs did not change keep their last resolution.
    enum class Refresh { joinsRunningPass, forced };
    static Task<void> reresolvePalette(std::weak_ptr<ItemRefresh> weak, Uuid paletteID,
                                       std::optional<std::set<Uuid>> itemIDs, ItemResolutionTrigger trigger,
                                       Refresh refresh);
    static Task<void> refreshApplicationCustomizationIdentities(std::weak_ptr<ItemRefresh> weak,
                                                                ItemResolutionTrigger trigger);
    static Task<void> refreshItemsAtPath(std::weak_ptr<ItemRefresh> weak, std::string path);
    static Task<void> handleVolumeChange(std::weak_ptr<ItemRefresh> weak, VolumeChange change);

    const std::vector<VolumeChange>& pendingVolumeChanges() const { return pendingVolumeChanges_; }

    // The palettes' items that lie at or under `path`, by palette.
    std::map<Uuid, std::set<Uuid>> itemsAtPath(const std::string& path) const;

private:
    static Task<void> processPendingVolumeChanges(std::weak_ptr<ItemRefresh> weak);
    static Task<void> reresolveEach(std::weak_ptr<ItemRefresh> weak,
                                    std::map<Uuid, std::optional<std::set<Uuid>>> palettes,
                                    ItemResolutionTrigger trigger);

    Executor& mainExecutor_;
    std::shared_ptr<ItemResolving> itemStore_;
    Context context_;
    std::vector<VolumeChange> pendingVolumeChanges_;
    std::optional<TaskHandle<void>> volumeRefreshTask_;
};

} // namespace zelmar
