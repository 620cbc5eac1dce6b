#pragma once

// ItemResolutionCoordinator: the resolution side of the item store. Turns requests for a
// palette's resolved items into generation-numbered passes (one per palette) that later requests
// join or supersede, reusing results the caller or a superseded pass already hold; hands single
// items to shared operations that run at most two local and two network resolutions at once
// (never two for one server group) on the background executor; and publishes each finished
// resolution into the passes that wait for it, saving what it changed in the stored item (in one
// store update with the other results of its publication). The operations' books are kept by a
// ResolutionOperationQueue and their tasks by ResolutionOperationTasks, a ResolvedItemSaver writes
// changes back, and identifier reads that outlast an
// item's resolution are followed by a CustomAppIdentifierFollower.
//
// - Main thread only, except the resolver call of a running operation, which runs on the
//   background executor with copies of its inputs; its result comes back on the main executor.
// - A palette's generation rises by one with every cancellation and every new pass; every step
//   after a callback or a completion checks that its pass still carries the current generation.
// - Every waiter is resumed exactly once: with the results on completion, with nothing on
//   cancellation, supersession or the coordinator's destruction. Callbacks run synchronously on
//   the main thread and may start or cancel resolutions.
// - Operation and identifier tasks hold the coordinator weakly; destroying it cancels them, and a
//   resolution still running on the background executor finishes without publishing anything.
// - The custom identifier cache's lock is taken only around finding an entry, an entry's lock only
//   around reading its state, never both.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/identifier_positions.h"
#include "items/resolution/custom_app_identifier_follower.h"
#include "items/resolution/item_file_reads.h"
#include "items/resolution/item_resolver.h"
#include "items/resolution/resolution_admission.h"
#include "items/resolution/resolution_operation_queue.h"
#include "items/resolution/resolution_operation_tasks.h"
#include "items/resolution/resolved_item_saver.h"
#include "items/volumes/volume_change.h"
#include "store/zelmar_store.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

class ItemResolutionCoordinator : public std::enable_shared_from_this<ItemResolutionCoordinator> {
public:
    // How long a running pass of `items` items gathers results between publications: the longer
    // the palette, the longer its layout and drawing of each, so a pass publishes about as often
    // whatever its length, and what its publications cost grows with its items, not their square.
    static constexpr Duration progressInterval(std::size_t items) {
        return std::chrono::milliseconds(250) + std::chrono::microseconds(100) * static_cast<std::int64_t>(items);
    }
    using Results = std::vector<ResolvedItem>;
    using ResultsCallback = std::function<void(const Results&)>;
    using Trigger = ItemResolutionDiagnostics::Trigger;
    using Evidence = ResolvedItemSaver::Evidence;
    using ResolveCustomization = ResolvedItemSaver::ResolveCustomization;
    using OverrideChanged = std::function<void(const Uuid& itemID, const ApplicationCustomizationOverride&)>;

    struct Dependencies {
        ZelmarStore* store = nullptr;
        ItemResolver resolver;
        // Its `recordedVolumeInfo` decides admissions and volume-change refreshes.
        BookmarkServices bookmarks;
        ResolveCustomization resolveCustomization;
        ItemResolutionDiagnostics diagnostics;
        Executor* main = nullptr;
        // Paces the flushes of saved resolutions; without one they wait for no rest.
        Clock* clock = nullptr;
        Executor* background = nullptr;
        // How a running resolution reads the item's files; each read handed off when none.
        std::shared_ptr<const ItemFileReads> fileReads;
    };

    // The store and both executors must outlive the coordinator.
    static std::shared_ptr<ItemResolutionCoordinator> create(Dependencies dependencies);
    ~ItemResolutionCoordinator();
    ItemResolutionCoordinator(const ItemResolutionCoordinator&) = delete;
    ItemResolutionCoordinator& operator=(const ItemResolutionCoordinator&) = delete;

    // The palette's resolvable items resolved, in palette order: nothing when the request was
    // cancelled or superseded (or the coordinator is gone), empty for an unknown palette.
    static Task<std::optional<Results>> resolveItems(std::weak_ptr<ItemResolutionCoordinator> coordinator,
                                                     Uuid paletteID, std::optional<std::set<Uuid>> refreshing,
                                                     Results reusing, bool forceRefresh, Trigger trigger,
                                                     ResultsCallback onProgress, ResultsCallback onCompletion);
    void cancelResolution(const Uuid& paletteID);
    // The program quits: every pass ends now (its waiters get nothing), its queued operations leave
    // with it, and no pass begins any more. Running operations end as they are, unsaved. What they
    // would have learnt is learnt again at the next start; a quit after a start of thousands of
    // palettes otherwise waited seconds for a loop busy resolving.
    void stop();
    bool isStopped() const { return isStopped_; }
    std::set<Uuid> itemIDsAffectedByVolumeChanges(const std::vector<VolumeChange>& changes, const Uuid& paletteID,
                                                  const Results& resolvedItems) const;

    std::uint64_t generation(const Uuid& paletteID) const;
    const ItemResolver& resolver() const { return resolver_; }
    void setOnApplicationCustomizationOverrideChanged(OverrideChanged callback) {
        onOverrideChanged_ = std::move(callback);
    }

    // For tests and diagnostics: how many operations run, how many wait, and how many operation
    // tasks are held (one per operation task that has not ended).
    std::size_t runningOperationCount() const;
    std::size_t queuedOperationCount() const { return operations_.queuedCount(); }
    std::size_t operationTaskCount() const { return operationTasks_.count(); }
    // For tests and diagnostics: the work of finding palettes and items by identifier so far, in
    // the store, the saves and the passes.
    std::uint64_t lookupSteps() const;

    // Items that take part in resolution: all but dividers, spacers, the Trash and Shortcuts.
    static std::vector<PaletteItem> resolvableItems(const PaletteConfiguration& palette);
    // The item with its five presentation-only fields reset.
    static PaletteItem resolutionIdentity(PaletteItem item);

private:
    using Entry = ApplicationCustomAppIdentifierCache::Entry;
    struct Waiter;
    struct Pass;

    explicit ItemResolutionCoordinator(Dependencies dependencies);

    static Task<std::optional<Results>> awaitResolutionPass(std::weak_ptr<ItemResolutionCoordinator> coordinator,
                                                            Uuid paletteID, std::optional<std::set<Uuid>> refreshing,
                                                            Results reusing, bool forceRefresh, Trigger trigger,
                                                            ResultsCallback onProgress, ResultsCallback onCompletion,
                                                            Uuid requestID);
    void beginResolutionPass(const Uuid& paletteID, const std::optional<std::set<Uuid>>& refreshing,
                             const Results& reusing, bool forceRefresh, const Uuid& requestID, Waiter waiter);
    void associateItem(Pass& pass, const PaletteItem& stored, bool fresh,
                       const ItemResolutionDiagnostics::Caller& caller);
    void cancelResolutionWaiter(const Uuid& paletteID, const Uuid& requestID);
    void publishResolutionProgress(const Uuid& paletteID);
    // The progress of every palette whose pass gained results since its last publication.
    void publishDueProgress();
    void emitJoinEvents(const Pass& pass, const ItemResolutionDiagnostics::Caller& caller) const;
    void emitWaiterEndEvents(const Pass& pass, const ItemResolutionDiagnostics::Caller& caller, bool cancelled) const;

    void startQueuedResolutionOperations();
    // Keeps the pass in `resolutionPasses_`, counting the operations it awaits.
    void keepPass(const Uuid& paletteID, Pass pass);
    // Takes the pass out, with the operations it awaits: those no pass awaits any more leave the queue.
    Pass takePass(std::map<Uuid, Pass>::iterator pass);
    // The pass of `paletteID` no longer awaits the operation.
    void releaseOperation(const Uuid& paletteID, const Uuid& operationID);
    static Task<void> runResolutionOperation(std::weak_ptr<ItemResolutionCoordinator> coordinator, Uuid operationID,
                                             PaletteItem item, ItemResolutionDiagnostics::Context context,
                                             ItemResolver resolver, std::shared_ptr<Entry> entry, Executor* background,
                                             std::shared_ptr<const ItemFileReads> fileReads);

    void completeResolutionOperation(const Uuid& operationID, ItemResolution resolution,
                                     const std::shared_ptr<Entry>& entry);
    void publish(const Uuid& paletteID, const ResolutionOperationQueue::Operation& operation,
                 const ItemResolution& resolution, const std::shared_ptr<Entry>& entry);
    void applyCustomAppIdentifier(const std::optional<std::string>& identifier, const Uuid& itemID);
    std::shared_ptr<Entry> cacheEntry(const Uuid& itemID) const;
    // The stored palette, read in place; valid until the store changes.
    const PaletteConfiguration* storedPalette(const Uuid& paletteID) const;

    ZelmarStore& store_;
    ItemResolver resolver_;
    BookmarkServices bookmarks_;
    ResolvedItemSaver saver_;
    ItemResolutionDiagnostics diagnostics_;
    Executor& main_;
    Executor& background_;
    std::shared_ptr<const ItemFileReads> fileReads_;
    OverrideChanged onOverrideChanged_;

    std::map<Uuid, std::uint64_t> resolutionGenerationByPaletteID_;
    std::map<Uuid, Pass> resolutionPasses_;
    bool isStopped_ = false;
    // The lookup steps of passes that ended.
    std::uint64_t retiredLookupSteps_ = 0;
    // The palettes whose passes await each operation, with how many of their items do: a
    // completion finds its passes, and a cancelled pass's operations leave, without walking every
    // pass's items.
    std::map<Uuid, std::map<Uuid, std::size_t>> awaitingPalettes_;
    ResolutionOperationQueue operations_;
    // Set by `create`, so that it holds the coordinator weakly.
    std::shared_ptr<CustomAppIdentifierFollower> customAppIdentifiers_;
    // Cancelled when the coordinator goes away.
    ResolutionOperationTasks operationTasks_;
    // Results that arrive while a pass runs are published together, at most once a
    // `progressInterval` (on the clock, when one is given; else once a turn): each publication
    // hands the whole list to the palette, which lays out and draws it again, and results come one
    // a turn, so one per result made a start of thousands of items quadratic. A pass's last result
    // is published at once.
    void scheduleProgressPublication(std::size_t items);
    Clock* clock_ = nullptr;
    std::set<Uuid> progressDue_;
    std::optional<Instant> lastProgressPublication_;
    bool progressPublicationScheduled_ = false;
    Timer progressTimer_;
};

} // namespace zelmar
