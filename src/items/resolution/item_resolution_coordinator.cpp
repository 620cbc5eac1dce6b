#include "items/resolution/item_resolution_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/continuation.h"
#include "foundation/async/perform_on_queue.h"

#include <algorithm>
#include <utility>

namespace zelmar {

namespace {

using D = ItemResolutionDiagnostics;
using State = ApplicationCustomAppIdentifierCache::Entry::State;

bool isResolvable(const PaletteItem& item) {
    static constexpr std::string_view kSkipped[] = {PaletteItemKind::divider,     PaletteItemKind::spacer,
                                                    PaletteItemKind::smallSpacer, PaletteItemKind::flexibleSpacer,
                                                    PaletteItemKind::trash,       PaletteItemKind::shortcut};
    return std::none_of(std::begin(kSkipped), std::end(kSkipped),
                        [&item](std::string_view kind) { return item.kind == kind; });
}

// Whether the palette's resolvable items are exactly `items`, compared in place.
bool hasResolvableItems(const PaletteConfiguration& palette, const std::vector<PaletteItem>& items) {
    auto expected = items.begin();
    for (const PaletteItem& item : palette.items) {
        if (!isResolvable(item)) {
            continue;
        }
        if (expected == items.end() || !(*expected == item)) {
            return false;
        }
        ++expected;
    }
    return expected == items.end();
}

ApplicationCustomizationOverride overrideOfState(const ApplicationCustomAppIdentifierCache::Entry::Snapshot& snapshot) {
    switch (snapshot.state) {
    case State::completed:
        return ApplicationCustomizationOverride::resolved(snapshot.result ? snapshot.result->identifier : std::nullopt);
    case State::timedOut:
        return ApplicationCustomizationOverride::fallback();
    case State::unread:
    case State::reading:
        break;
    }
    return ApplicationCustomizationOverride::pending();
}

} // namespace

struct ItemResolutionCoordinator::Waiter {
    Trigger trigger;
    Continuation<std::optional<Results>> continuation;
    ResultsCallback onProgress;
    ResultsCallback onCompletion;
};

struct ItemResolutionCoordinator::Pass {
    std::vector<PaletteItem> items;
    std::optional<std::set<Uuid>> itemIDs;
    std::uint64_t generation = 0;
    std::map<Uuid, ResolvedItem> results;
    std::map<Uuid, Uuid> operationIDs;
    std::map<Uuid, Waiter> waiters;
    // Where each of `items` stands: they change only in place.
    IdentifierPositions<PaletteItem> itemPositions;
};

std::shared_ptr<ItemResolutionCoordinator> ItemResolutionCoordinator::create(Dependencies dependencies) {
    auto coordinator =
        std::shared_ptr<ItemResolutionCoordinator>(new ItemResolutionCoordinator(std::move(dependencies)));
    const std::weak_ptr<ItemResolutionCoordinator> weak = coordinator;
    coordinator->customAppIdentifiers_ = CustomAppIdentifierFollower::create(
        coordinator->main_,
        [weak](const Uuid& itemID) {
            const auto strong = weak.lock();
            return strong ? strong->cacheEntry(itemID) : nullptr;
        },
        [weak](const std::optional<std::string>& identifier, const Uuid& itemID) {
            if (const auto strong = weak.lock()) {
                strong->applyCustomAppIdentifier(identifier, itemID);
            }
        });
    return coordinator;
}

ItemResolutionCoordinator::ItemResolutionCoordinator(Dependencies dependencies)
    : store_(*dependencies.store), resolver_(std::move(dependencies.resolver)),
      bookmarks_(std::move(dependencies.bookmarks)),
      saver_(*dependencies.store, std::move(dependencies.resolveCustomization), *dependencies.main, dependencies.clock),
      diagnostics_(std::move(dependencies.diagnostics)), main_(*dependencies.main),
      background_(*dependencies.background), fileReads_(std::move(dependencies.fileReads)),
      operations_(bookmarks_.recordedVolumeInfo), clock_(dependencies.clock) {}

ItemResolutionCoordinator::~ItemResolutionCoordinator() {
    operationTasks_.cancelAll();
    customAppIdentifiers_->cancelAll();
    // No waiter may be left suspended for ever.
    for (auto& [paletteID, pass] : resolutionPasses_) {
        for (auto& [requestID, waiter] : pass.waiters) {
            waiter.continuation.resume(std::nullopt);
        }
    }
}

std::vector<PaletteItem> ItemResolutionCoordinator::resolvableItems(const PaletteConfiguration& palette) {
    std::vector<PaletteItem> items;
    std::copy_if(palette.items.begin(), palette.items.end(), std::back_inserter(items), isResolvable);
    return items;
}

PaletteItem ItemResolutionCoordinator::resolutionIdentity(PaletteItem item) {
    item.savedPosition = 0;
    item.hideWhenNotMounted = false;
    item.folderContentsSettings = {};
    item.folderContentsStyle.reset();
    item.folderIconStyle = FolderIconStyle::automatic;
    return item;
}

const PaletteConfiguration* ItemResolutionCoordinator::storedPalette(const Uuid& paletteID) const {
    return store_.storedPalette(paletteID);
}

std::uint64_t ItemResolutionCoordinator::generation(const Uuid& paletteID) const {
    auto found = resolutionGenerationByPaletteID_.find(paletteID);
    return found == resolutionGenerationByPaletteID_.end() ? 0 : found->second;
}

std::size_t ItemResolutionCoordinator::runningOperationCount() const {
    return operations_.runningCount();
}

std::uint64_t ItemResolutionCoordinator::lookupSteps() const {
    std::uint64_t steps = saver_.lookupSteps() + retiredLookupSteps_;
    for (const auto& [paletteID, pass] : resolutionPasses_) {
        steps += pass.itemPositions.steps();
    }
    return steps;
}

// MARK: Requests and passes

Task<std::optional<ItemResolutionCoordinator::Results>>
ItemResolutionCoordinator::resolveItems(std::weak_ptr<ItemResolutionCoordinator> coordinator, Uuid paletteID,
                                        std::optional<std::set<Uuid>> refreshing, Results reusing, bool forceRefresh,
                                        Trigger trigger, ResultsCallback onProgress, ResultsCallback onCompletion) {
    const Uuid requestID = Uuid::random();
    Executor* main = nullptr;
    if (auto strong = coordinator.lock()) {
        main = &strong->main_;
    } else {
        co_return std::nullopt;
    }
    // The handler may run on any thread: it only asks the main executor to drop the waiter.
    const auto onCancel = [coordinator, paletteID, requestID, main] {
        main->post([coordinator, paletteID, requestID] {
            if (auto strong = coordinator.lock()) {
                strong->cancelResolutionWaiter(paletteID, requestID);
            }
        });
    };
    co_return co_await withCancellationHandler(
        awaitResolutionPass(coordinator, paletteID, std::move(refreshing), std::move(reusing), forceRefresh, trigger,
                            std::move(onProgress), std::move(onCompletion), requestID),
        onCancel);
}

Task<std::optional<ItemResolutionCoordinator::Results>>
ItemResolutionCoordinator::awaitResolutionPass(std::weak_ptr<ItemResolutionCoordinator> coordinator, Uuid paletteID,
                                               std::optional<std::set<Uuid>> refreshing, Results reusing,
                                               bool forceRefresh, Trigger trigger, ResultsCallback onProgress,
                                               ResultsCallback onCompletion, Uuid requestID) {
    co_return co_await withCheckedContinuation<std::optional<Results>>(
        [&](Continuation<std::optional<Results>> continuation) {
            auto strong = coordinator.lock();
            if (!strong || currentTaskIsCancelled() || strong->isStopped_) {
                continuation.resume(std::nullopt);
                return;
            }
            strong->beginResolutionPass(paletteID, refreshing, reusing, forceRefresh, requestID,
                                        Waiter{trigger, continuation, onProgress, onCompletion});
        });
}

void ItemResolutionCoordinator::beginResolutionPass(const Uuid& paletteID,
                                                    const std::optional<std::set<Uuid>>& refreshing,
                                                    const Results& reusing, bool forceRefresh, const Uuid& requestID,
                                                    Waiter waiter) {
    const std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        waiter.continuation.resume(Results{});
        return;
    }
    const std::vector<PaletteItem> items = resolvableItems(*palette);
    // What this pass takes from a running one: its requested items, operations and results (the
    // results are moved out just before it is cancelled; nothing reads them there).
    std::optional<Pass> previous;
    if (auto found = resolutionPasses_.find(paletteID); found != resolutionPasses_.end()) {
        Pass& running = found->second;
        if (!forceRefresh) {
            auto generation = resolutionGenerationByPaletteID_.find(paletteID);
            const bool covers =
                !running.itemIDs || (refreshing && std::includes(running.itemIDs->begin(), running.itemIDs->end(),
                                                                 refreshing->begin(), refreshing->end()));
            if (generation != resolutionGenerationByPaletteID_.end() && generation->second == running.generation &&
                running.items == items && covers) {
                const D::Caller caller{paletteID, requestID, running.generation, waiter.trigger};
                running.waiters.insert_or_assign(requestID, std::move(waiter));
                emitJoinEvents(running, caller);
                return;
            }
        }
        previous = Pass{{}, running.itemIDs, running.generation, {}, running.operationIDs, {}, {}};
        previous->results = std::move(running.results);
    }
    std::optional<std::set<Uuid>> refreshSet = refreshing;
    if (previous) {
        if (!previous->itemIDs || !refreshing) {
            refreshSet.reset();
        } else {
            refreshSet->insert(previous->itemIDs->begin(), previous->itemIDs->end());
        }
    }
    cancelResolution(paletteID);
    const std::uint64_t generation = resolutionGenerationByPaletteID_[paletteID];

    // The results that may be reused, by item; the previous pass's take precedence. Both outlive
    // the loop below, so they are referred to rather than copied.
    std::map<Uuid, const ResolvedItem*> reuse;
    for (const ResolvedItem& result : reusing) {
        reuse.insert_or_assign(result.item->id, &result);
    }
    if (previous) {
        for (const auto& [id, result] : previous->results) {
            reuse.insert_or_assign(id, &result);
        }
    }
    const D::Caller caller{paletteID, requestID, generation, waiter.trigger};
    Pass pass{items, refreshSet, generation, {}, {}, {}, {}};
    pass.waiters.insert_or_assign(requestID, std::move(waiter));
    for (const PaletteItem& stored : items) {
        const PaletteItem identity = resolutionIdentity(stored);
        bool reused = false;
        if (auto found = reuse.find(stored.id);
            found != reuse.end() && resolutionIdentity(found->second->item) == identity) {
            reused = true;
            pass.results.insert_or_assign(stored.id, found->second->withItem(stored));
        }
        if (refreshSet && !refreshSet->contains(stored.id) && reused) {
            continue;
        }
        const bool fresh = forceRefresh && (!refreshing || refreshing->contains(stored.id));
        const bool needsOperation = !previous || previous->operationIDs.contains(stored.id) ||
                                    !previous->results.contains(stored.id) || !reused;
        if (fresh || needsOperation) {
            associateItem(pass, stored, fresh, caller);
        }
    }
    keepPass(paletteID, std::move(pass));
    progressDue_.erase(paletteID);
    publishResolutionProgress(paletteID);
    startQueuedResolutionOperations();
}

void ItemResolutionCoordinator::associateItem(Pass& pass, const PaletteItem& stored, bool fresh,
                                              const D::Caller& caller) {
    const ResolutionOperationQueue::Association association =
        operations_.associate(resolutionIdentity(stored), fresh, caller);
    pass.operationIDs.insert_or_assign(stored.id, association.operationID);
    if (diagnostics_.emit) {
        diagnostics_.emit({D::Associated{*operations_.effectiveContext(association.operationID), stored.id, caller,
                                         association.admission}});
    }
}

void ItemResolutionCoordinator::cancelResolution(const Uuid& paletteID) {
    // What the pass resolved is kept, as when it is published.
    (void)saver_.storePending(paletteID);
    ++resolutionGenerationByPaletteID_[paletteID];
    auto found = resolutionPasses_.find(paletteID);
    if (found == resolutionPasses_.end()) {
        return;
    }
    Pass removed = takePass(found);
    for (auto& [requestID, waiter] : removed.waiters) {
        emitWaiterEndEvents(removed, D::Caller{paletteID, requestID, removed.generation, waiter.trigger}, false);
        waiter.continuation.resume(std::nullopt);
    }
}

void ItemResolutionCoordinator::stop() {
    isStopped_ = true;
    progressTimer_.cancel();
    progressDue_.clear();
    saver_.storeAllPending();
    std::vector<Uuid> paletteIDs;
    for (const auto& [paletteID, pass] : resolutionPasses_) {
        paletteIDs.push_back(paletteID);
    }
    for (const Uuid& paletteID : paletteIDs) {
        cancelResolution(paletteID);
    }
}

void ItemResolutionCoordinator::cancelResolutionWaiter(const Uuid& paletteID, const Uuid& requestID) {
    auto found = resolutionPasses_.find(paletteID);
    if (found == resolutionPasses_.end()) {
        return;
    }
    auto waiter = found->second.waiters.find(requestID);
    if (waiter == found->second.waiters.end()) {
        return;
    }
    Waiter removed = std::move(waiter->second);
    found->second.waiters.erase(waiter);
    emitWaiterEndEvents(found->second, D::Caller{paletteID, requestID, found->second.generation, removed.trigger},
                        true);
    removed.continuation.resume(std::nullopt);
    if (found->second.waiters.empty()) {
        cancelResolution(paletteID);
    }
    startQueuedResolutionOperations();
}

void ItemResolutionCoordinator::publishResolutionProgress(const Uuid& paletteID) {
    // The results published now are stored first, in one update: the store's checks may drop one.
    if (!saver_.storePending(paletteID)) {
        cancelResolution(paletteID);
        return;
    }
    auto found = resolutionPasses_.find(paletteID);
    if (found == resolutionPasses_.end() || !resolutionGenerationByPaletteID_.contains(paletteID) ||
        generation(paletteID) != found->second.generation) {
        return;
    }
    // Only what the callbacks may change is copied: a pass holds every item and result.
    const std::uint64_t passGeneration = found->second.generation;
    const bool inProgress = !found->second.operationIDs.empty();
    const std::vector<std::pair<Uuid, Waiter>> waiters(found->second.waiters.begin(), found->second.waiters.end());
    const bool anyCallback = std::any_of(waiters.begin(), waiters.end(), [inProgress](const auto& entry) {
        return static_cast<bool>(inProgress ? entry.second.onProgress : entry.second.onCompletion);
    });
    const auto orderedResults = [this, &paletteID] {
        const Pass& pass = resolutionPasses_.at(paletteID);
        Results ordered;
        ordered.reserve(pass.results.size());
        for (const PaletteItem& item : pass.items) {
            if (auto result = pass.results.find(item.id); result != pass.results.end()) {
                ordered.push_back(result->second);
            }
        }
        return ordered;
    };
    const Results ordered = anyCallback || !inProgress ? orderedResults() : Results{};
    for (const auto& [requestID, waiter] : waiters) {
        auto current = resolutionPasses_.find(paletteID);
        if (current == resolutionPasses_.end() || current->second.generation != passGeneration ||
            !current->second.waiters.contains(requestID)) {
            continue;
        }
        // Within one generation the pass's items change only to the stored items themselves.
        const PaletteConfiguration* palette = storedPalette(paletteID);
        if (!palette || !hasResolvableItems(*palette, current->second.items)) {
            cancelResolution(paletteID);
            return;
        }
        if (const ResultsCallback& callback = inProgress ? waiter.onProgress : waiter.onCompletion) {
            callback(ordered);
        }
    }
    if (inProgress) {
        return;
    }
    auto current = resolutionPasses_.find(paletteID);
    if (current == resolutionPasses_.end() || current->second.generation != passGeneration) {
        return;
    }
    Pass done = takePass(current);
    for (auto& [requestID, waiter] : done.waiters) {
        waiter.continuation.resume(ordered);
    }
}

void ItemResolutionCoordinator::emitJoinEvents(const Pass& pass, const D::Caller& caller) const {
    if (!diagnostics_.emit) {
        return;
    }
    for (const auto& [itemID, operationID] : pass.operationIDs) {
        if (std::optional<D::Context> context = operations_.effectiveContext(operationID)) {
            diagnostics_.emit({D::Associated{*context, itemID, caller, D::Admission::shared}});
        }
    }
}

void ItemResolutionCoordinator::emitWaiterEndEvents(const Pass& pass, const D::Caller& caller, bool cancelled) const {
    if (!diagnostics_.emit) {
        return;
    }
    for (const auto& [itemID, operationID] : pass.operationIDs) {
        std::optional<D::Context> context = operations_.effectiveContext(operationID);
        if (!context) {
            context = operations_.completingContext(operationID);
        }
        if (!context) {
            continue;
        }
        if (cancelled) {
            diagnostics_.emit({D::Cancelled{*context, itemID, caller}});
        } else {
            diagnostics_.emit({D::Discarded{*context, itemID, caller}});
        }
    }
}

std::set<Uuid> ItemResolutionCoordinator::itemIDsAffectedByVolumeChanges(const std::vector<VolumeChange>& changes,
                                                                         const Uuid& paletteID,
                                                                         const Results& resolvedItems) const {
    std::map<Uuid, ResolvedItem> byID;
    for (const ResolvedItem& resolved : resolvedItems) {
        byID.insert_or_assign(resolved.item->id, resolved);
    }
    const std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        return {};
    }
    std::set<Uuid> affected;
    for (const PaletteItem& item : resolvableItems(*palette)) {
        auto found = byID.find(item.id);
        const std::optional<ResolvedItem> resolution =
            found == byID.end() ? std::nullopt : std::optional<ResolvedItem>(found->second);
        if (std::any_of(changes.begin(), changes.end(), [&](const VolumeChange& change) {
                return change.affectsItem(item, resolution, bookmarks_.recordedVolumeInfo);
            })) {
            affected.insert(item.id);
        }
    }
    return affected;
}

// MARK: Operations

void ItemResolutionCoordinator::keepPass(const Uuid& paletteID, Pass pass) {
    if (auto replaced = resolutionPasses_.find(paletteID); replaced != resolutionPasses_.end()) {
        (void)takePass(replaced);
    }
    for (const auto& [itemID, operationID] : pass.operationIDs) {
        ++awaitingPalettes_[operationID][paletteID];
    }
    resolutionPasses_.insert_or_assign(paletteID, std::move(pass));
}

ItemResolutionCoordinator::Pass ItemResolutionCoordinator::takePass(std::map<Uuid, Pass>::iterator pass) {
    const Uuid paletteID = pass->first;
    Pass taken = std::move(pass->second);
    retiredLookupSteps_ += taken.itemPositions.steps();
    resolutionPasses_.erase(pass);
    for (const auto& [itemID, operationID] : taken.operationIDs) {
        releaseOperation(paletteID, operationID);
    }
    return taken;
}

void ItemResolutionCoordinator::releaseOperation(const Uuid& paletteID, const Uuid& operationID) {
    const auto awaiting = awaitingPalettes_.find(operationID);
    if (awaiting == awaitingPalettes_.end()) {
        return;
    }
    if (const auto palette = awaiting->second.find(paletteID);
        palette != awaiting->second.end() && --palette->second == 0) {
        awaiting->second.erase(palette);
    }
    if (awaiting->second.empty()) {
        awaitingPalettes_.erase(awaiting);
        operations_.drop(operationID);
    }
}

void ItemResolutionCoordinator::startQueuedResolutionOperations() {
    for (const Uuid& operationID : operations_.takeStartable()) {
        const ResolutionOperationQueue::Operation& operation = operations_.operation(operationID);
        std::shared_ptr<Entry> entry =
            operation.item.kind == PaletteItemKind::app ? cacheEntry(operation.item.id) : nullptr;
        operationTasks_.hold(
            operationID, spawn(main_,
                               runResolutionOperation(weak_from_this(), operationID, operation.item, operation.context,
                                                      resolver_, std::move(entry), &background_, fileReads_),
                               TaskPriority::utility));
    }
}

Task<void> ItemResolutionCoordinator::runResolutionOperation(std::weak_ptr<ItemResolutionCoordinator> coordinator,
                                                             Uuid operationID, PaletteItem item, D::Context context,
                                                             ItemResolver resolver, std::shared_ptr<Entry> entry,
                                                             Executor* background,
                                                             std::shared_ptr<const ItemFileReads> fileReads) {
    std::function<ItemResolution()> work = [item, context, resolver, entry, fileReads] {
        const auto resolve = [&] { return resolver.resolve(item, context, entry, true); };
        return fileReads ? fileReads->resolving(item, resolve) : resolve();
    };
    ItemResolution resolution = co_await performOnQueue<ItemResolution>(background, std::move(work));
    if (entry &&
        resolution.resolvedItem.applicationCustomizationOverride == ApplicationCustomizationOverride::pending()) {
        if (co_await entry->resultIfStarted()) {
            resolution.resolvedItem.applicationCustomizationOverride = overrideOfState(entry->snapshot());
        }
    }
    if (auto strong = coordinator.lock()) {
        strong->completeResolutionOperation(operationID, std::move(resolution), entry);
    }
    if (auto strong = coordinator.lock(); strong && entry) {
        strong->customAppIdentifiers_->follow(item.id, entry);
    }
    if (auto strong = coordinator.lock()) {
        strong->operationTasks_.forget(operationID);
    }
}

// MARK: Completion

void ItemResolutionCoordinator::completeResolutionOperation(const Uuid& operationID, ItemResolution resolution,
                                                            const std::shared_ptr<Entry>& entry) {
    if (!operations_.contains(operationID)) {
        return;
    }
    std::vector<Uuid> collected;
    if (const auto awaiting = awaitingPalettes_.find(operationID); awaiting != awaitingPalettes_.end()) {
        for (const auto& [paletteID, count] : awaiting->second) {
            collected.push_back(paletteID);
        }
    }
    if (operations_.requeueFollowUp(operationID, !collected.empty())) {
        startQueuedResolutionOperations();
        return;
    }
    const ResolutionOperationQueue::Operation completed = operations_.complete(operationID);
    for (const Uuid& paletteID : collected) {
        publish(paletteID, completed, resolution, entry);
    }
    startQueuedResolutionOperations();
    operations_.finishCompleting(operationID);
}

void ItemResolutionCoordinator::publish(const Uuid& paletteID, const ResolutionOperationQueue::Operation& operation,
                                        const ItemResolution& resolution, const std::shared_ptr<Entry>& entry) {
    auto pass = resolutionPasses_.find(paletteID);
    if (pass == resolutionPasses_.end() || !resolutionGenerationByPaletteID_.contains(paletteID) ||
        generation(paletteID) != pass->second.generation) {
        cancelResolution(paletteID);
        return;
    }
    const std::uint64_t passGeneration = pass->second.generation;
    const PaletteItem* found = store_.storedItem(paletteID, operation.item.id);
    if (!found || !(resolutionIdentity(*found) == operation.item)) {
        cancelResolution(paletteID);
        return;
    }
    // The store may replace its palettes while saving: keep the stored item itself.
    const PaletteItem storedItem = *found;
    const PaletteItem* stored = &storedItem;
    ResolvedItem resolved = resolution.resolvedItem;
    if (entry) {
        const auto first = entry->snapshot();
        if (first.state != State::unread && first.state != State::reading) {
            resolved.applicationCustomizationOverride = overrideOfState(entry->snapshot());
        }
    }
    // Stored with the pass's next publication, together with the other results published then.
    const std::optional<PaletteItem> savedItem = saver_.save(paletteID, *stored, resolution);
    if (!savedItem) {
        cancelResolution(paletteID);
        return;
    }
    const PaletteItem* refreshed = &*savedItem;
    pass = resolutionPasses_.find(paletteID);
    if (pass == resolutionPasses_.end() || pass->second.generation != passGeneration) {
        return;
    }
    // Waiters that joined while the item was saved stay with the pass.
    Pass& current = pass->second;
    current.results.insert_or_assign(refreshed->id, resolved.withItem(*refreshed));
    if (const auto awaited = current.operationIDs.find(refreshed->id); awaited != current.operationIDs.end()) {
        const Uuid awaitedOperation = awaited->second;
        current.operationIDs.erase(awaited);
        releaseOperation(paletteID, awaitedOperation);
    }
    if (const std::optional<std::size_t> element = current.itemPositions.find(current.items, refreshed->id, 0)) {
        current.items[*element] = *refreshed;
    }
    if (current.operationIDs.empty()) {
        progressDue_.erase(paletteID);
        publishResolutionProgress(paletteID);
        return;
    }
    progressDue_.insert(paletteID);
    scheduleProgressPublication(current.items.size());
}

void ItemResolutionCoordinator::scheduleProgressPublication(std::size_t items) {
    if (progressPublicationScheduled_) {
        return;
    }
    progressPublicationScheduled_ = true;
    Job job = [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->publishDueProgress();
        }
    };
    if (clock_ && lastProgressPublication_ && *lastProgressPublication_ + progressInterval(items) > clock_->now()) {
        progressTimer_ = clock_->schedule(*lastProgressPublication_ + progressInterval(items), main_, std::move(job));
    } else {
        main_.post(std::move(job));
    }
}

void ItemResolutionCoordinator::publishDueProgress() {
    progressPublicationScheduled_ = false;
    if (isStopped_ || progressDue_.empty()) {
        return;
    }
    if (clock_) {
        lastProgressPublication_ = clock_->now();
    }
    // Taken first: a publication's callbacks may begin, end or join passes, which marks more due.
    const std::set<Uuid> due = std::exchange(progressDue_, {});
    for (const Uuid& paletteID : due) {
        publishResolutionProgress(paletteID);
    }
}

// MARK: Custom application identifiers

std::shared_ptr<ItemResolutionCoordinator::Entry> ItemResolutionCoordinator::cacheEntry(const Uuid& itemID) const {
    return resolver_.customAppIdentifiers
               ? resolver_.customAppIdentifiers->findOrCreateEntry(ApplicationCustomAppIdentifierCache::ItemKey{itemID})
               : nullptr;
}

void ItemResolutionCoordinator::applyCustomAppIdentifier(const std::optional<std::string>& identifier,
                                                         const Uuid& itemID) {
    const auto& palettes = store_.palettes();
    const bool known = std::any_of(palettes.begin(), palettes.end(), [&](const PaletteConfiguration& palette) {
        const PaletteItem* item = store_.storedItem(palette.id, itemID);
        return item && item->kind == PaletteItemKind::app;
    });
    if (!known) {
        return;
    }
    const ApplicationCustomizationOverride resolved = ApplicationCustomizationOverride::resolved(identifier);
    std::vector<Uuid> paletteIDs;
    for (const auto& [paletteID, pass] : resolutionPasses_) {
        paletteIDs.push_back(paletteID);
    }
    for (const Uuid& paletteID : paletteIDs) {
        auto pass = resolutionPasses_.find(paletteID);
        if (pass == resolutionPasses_.end()) {
            continue;
        }
        if (auto result = pass->second.results.find(itemID); result != pass->second.results.end()) {
            result->second.applicationCustomizationOverride = resolved;
        }
    }
    if (onOverrideChanged_) {
        onOverrideChanged_(itemID, resolved);
    }
}

} // namespace zelmar
