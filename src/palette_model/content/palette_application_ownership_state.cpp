/*
 * Keeps the inputs of the ownership pass and decides when it has to run again. A pass stamps its
 * result with `revision_` in `resolvedAtRevision_`; `snapshot` and `refreshSnapshot` hand the work
 * to `runPass` only when the two differ, and otherwise the result in `policy_` stands. Until a
 * configuration is set, no pass runs at all. Remembered resolutions and assigned bundles give
 * application items an identity for the pass, and a new configuration weeds out those that no
 * longer fit. After each pass or assignment the sleeping deadline task is matched to the earliest
 * reservation, and that task alone starts a releasing pass.
 */
#include "palette_model/content/palette_application_ownership_state.h"

#include <algorithm>
#include <ranges>
#include <utility>

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"
#include "model/applications/application_identity_matching.h"
#include "model/ownership/pinned_application_item.h"

namespace zelmar {

namespace {

using Items = std::vector<std::pair<Uuid, const PaletteItem*>>;

// The items of `configuration`, which must outlive the result, by identifier. The first item of
// each identifier wins, so repeated identifiers cannot fail anything. A sorted list: it is made
// on every configuration change and only looked up.
Items itemsByIdentifier(const std::optional<PaletteConfiguration>& configuration) {
    Items items;
    if (configuration) {
        items.reserve(configuration->items.size());
        for (const PaletteItem& item : configuration->items) {
            // The address is that of the element in the configuration's own list, so an index has
            // to be replaced together with the configuration it was built from.
            items.emplace_back(item.id, &item);
        }
        // The stable sort leaves repeated identifiers in their configured order, so `unique` keeps
        // the one that came first: identifiers 2, 1, 1 sort to 1, 1, 2, and the later 1 is erased.
        std::ranges::stable_sort(items, {}, &Items::value_type::first);
        const auto repeated = std::ranges::unique(items, {}, &Items::value_type::first);
        items.erase(repeated.begin(), repeated.end());
    }
    return items;
}

// A binary search, so `items` must be sorted as `itemsByIdentifier` leaves it. The lower bound may
// be the next larger identifier, hence the second check; an unknown identifier gives null.
const PaletteItem* find(const Items& items, const Uuid& id) {
    const auto found = std::ranges::lower_bound(items, id, {}, &Items::value_type::first);
    return found == items.end() || found->first != id ? nullptr : found->second;
}

// Whether a pass over `next` reads what a pass over `last` read: the application items in their
// order, with their identifiers unique (`lastItems` and `nextItems` index them), the claim keys and
// the saved application of each. Any other setting of a palette leaves ownership as it was.
bool passReadsSame(const PaletteConfiguration& last, const Items& lastItems, const PaletteConfiguration& next,
                   const Items& nextItems) {
    // An index shorter than its item list means that a repeated identifier was dropped, and then
    // the answer is no. Of the claim positions only the keys are compared: moving a claim from
    // position 1 to 5 reads the same, adding or removing one does not.
    if (lastItems.size() != last.items.size() || nextItems.size() != next.items.size() ||
        last.runningApplicationClaimMetadata != next.runningApplicationClaimMetadata ||
        !std::ranges::equal(
            last.runningApplicationPositions, next.runningApplicationPositions, {},
            [](const auto& entry) -> const std::string& { return entry.first; },
            [](const auto& entry) -> const std::string& { return entry.first; })) {
        return false;
    }
    const auto isApplication = [](const PaletteItem& item) { return item.kind == PaletteItemKind::app; };
    // Items of other kinds may come, go or move between the application items without forcing a
    // pass; two application items that swap places do force one.
    return std::ranges::equal(last.items | std::views::filter(isApplication),
                              next.items | std::views::filter(isApplication));
}

bool isBundleIdentifierKind(const std::optional<ApplicationCustomizationIdentifier>& identifier) {
    return identifier && identifier->kind() == ApplicationCustomizationIdentifier::Kind::bundleIdentifier;
}

std::string describe(MonotonicInstant instant) {
    return std::to_string(std::chrono::duration<double>(instant).count()) + " s";
}

} // namespace

std::shared_ptr<PaletteApplicationOwnershipState> PaletteApplicationOwnershipState::create(Executor& main, Now now,
                                                                                           SleepUntil sleepUntil) {
    // `make_shared` cannot reach the private constructor. A shared pointer must own the state from
    // the start, because the deadline task gets its reference from `weak_from_this`.
    return std::shared_ptr<PaletteApplicationOwnershipState>(
        new PaletteApplicationOwnershipState(main, std::move(now), std::move(sleepUntil)));
}

std::shared_ptr<PaletteApplicationOwnershipState> PaletteApplicationOwnershipState::create(Executor& main,
                                                                                           Clock& clock) {
    // Reading and sleeping use the same timeline, so a deadline computed from `now_` can be handed
    // to the sleep unchanged. Both functions refer to the clock without owning it.
    return create(
        main, [&clock] { return clock.continuousNow().time_since_epoch(); },
        [&clock](MonotonicInstant deadline) { return sleepUntil(clock, ContinuousInstant(deadline)); });
}

PaletteApplicationOwnershipState::PaletteApplicationOwnershipState(Executor& main, Now now, SleepUntil sleepUntil)
    : main_(main), now_(std::move(now)), sleepUntil_(std::move(sleepUntil)) {}

PaletteApplicationOwnershipState::~PaletteApplicationOwnershipState() {
    deadlineTask_.cancel();
}

PaletteApplicationOwnershipSnapshot
PaletteApplicationOwnershipState::snapshot(std::optional<MonotonicInstant> releaseAt) {
    dropGoneObservers();
    if (!configuration_) {
        return policy_.snapshot;
    }
    // Nothing the pass reads changed since it last ran: its result stands. Reservations expire
    // only through the deadline task, which passes `releaseAt`.
    if (!releaseAt && resolvedAtRevision_ == revision_) {
        return policy_.snapshot;
    }
    // Copied before rescheduling, since `runPass` returns a reference to the policy's own
    // snapshot.
    PaletteApplicationOwnershipSnapshot result = runPass(releaseAt);
    rescheduleReplacementDeadline();
    return result;
}

void PaletteApplicationOwnershipState::refreshSnapshot() {
    dropGoneObservers();
    if (!configuration_ || resolvedAtRevision_ == revision_) {
        return;
    }
    runPass(std::nullopt);
    rescheduleReplacementDeadline();
}

const PaletteApplicationOwnershipSnapshot&
PaletteApplicationOwnershipState::runPass(std::optional<MonotonicInstant> releaseAt) {
    std::vector<ResolvedItem> applications;
    applications.reserve(configuration_->items.size());
    // Goes through the configured list rather than the index, so the policy gets the application
    // items in palette order.
    for (const PaletteItem& item : configuration_->items) {
        if (item.kind == PaletteItemKind::app) {
            applications.push_back(resolvedApplication(item, PlaceholderName::unnamed));
        }
    }
    const MonotonicInstant instant = releaseAt ? *releaseAt : now_();
    const PaletteApplicationOwnershipSnapshot& result =
        policy_.resolve(*configuration_, applications, runningApplications_, instant, releaseAt.has_value());
    // A releasing pass leaves no stamp, so the next plain `snapshot` runs an ordinary pass instead
    // of reusing this result.
    resolvedAtRevision_ = releaseAt ? std::nullopt : std::optional(revision_);
    return result;
}

void PaletteApplicationOwnershipState::applyConfiguration(const PaletteConfiguration& configuration) {
    // Read before the count goes up; afterwards the stamp of an earlier pass can no longer match.
    const bool resolved = resolvedAtRevision_ == revision_;
    ++revision_;
    // The outgoing configuration is kept until its items were compared with the new ones.
    PaletteConfiguration incoming = configuration; // copied first: it may be this state's own
    const std::optional<PaletteConfiguration> outgoing = std::exchange(configuration_, std::move(incoming));
    // The old index now points at items held by `outgoing`, as moving the list keeps its elements
    // in place. The new index is built from the member and not from the parameter, so its pointers
    // last as long as `configuration_` does.
    const Items oldItems = std::exchange(items_, itemsByIdentifier(configuration_));
    const Items& newItems = items_;
    // A pass whose result still stood, over a configuration that changed nothing it reads, would
    // give the same result again.
    if (resolved && outgoing && passReadsSame(*outgoing, oldItems, *configuration_, newItems)) {
        // Carries the old result over to the new count: stamped 7 with `revision_` now 8, the
        // stamp becomes 8 and `refreshSnapshot` below returns without a pass. Readers still see
        // the count change.
        resolvedAtRevision_ = revision_;
    }
    forgetChangedItems(oldItems, newItems);
    for (auto entry = resolvedApplications_.begin(); entry != resolvedApplications_.end();) {
        const PaletteItem* item = find(newItems, entry->first);
        RecordedApplication& record = entry->second;
        // A record without an item of its own was made for the outgoing configuration's item.
        const PaletteItem* recorded = record.item ? &*record.item : find(oldItems, entry->first);
        if (!item || !recorded || !isSameApplicationItem(*recorded, *item)) {
            entry = resolvedApplications_.erase(entry);
            continue;
        }
        // The record keeps the version of the item it was made for only while the configured one
        // is another.
        if (*recorded == *item) {
            record.item.reset();
        } else if (!record.item) {
            // A copy is needed because `recorded` points into the outgoing configuration, which
            // ends with this call. Going from version A to B stores A, going on to C leaves A in
            // place, and returning to A clears it above.
            record.item = *recorded;
        }
        ++entry;
    }
    // An item without an old counterpart has nothing to differ from, so a bundle assigned before
    // its item entered the configuration outlives the item's arrival.
    std::erase_if(assignedItemBundles_, [&](const auto& entry) {
        const PaletteItem* item = find(newItems, entry.first);
        const PaletteItem* old = find(oldItems, entry.first);
        return !item || item->kind != PaletteItemKind::app || (old && !isSameApplicationItem(*old, *item));
    });
    // Comes last so that a pass meets neither the policy's entries for changed items nor their
    // outdated resolutions and bundles.
    refreshSnapshot();
}

// Works in two degrees. An item that is gone or has another application identity loses everything
// the policy knows under its identifier, including its current holder. One that keeps its identity
// but no longer counts as the same application item loses only its pending replacement. New items
// need nothing here, as only the old ones are walked.
void PaletteApplicationOwnershipState::forgetChangedItems(const Items& oldItems, const Items& newItems) {
    for (const auto& [id, old] : oldItems) {
        const PaletteItem* item = find(newItems, id);
        const auto placement = PaletteApplicationOwnership::Placement::item(id);
        if (!item || applicationIdentityDiffers(*old, *item)) {
            policy_.pendingReplacements.erase(placement);
            policy_.snapshot.applicationItemHolders.erase(id);
            policy_.knownItems.erase(id);
            policy_.knownItemGroups.erase(id);
            policy_.knownItemBundlePaths.erase(id);
        } else if (!isSameApplicationItem(*old, *item)) {
            policy_.pendingReplacements.erase(placement);
        }
    }
}

void PaletteApplicationOwnershipState::adoptConfigurationIfNeeded(const PaletteConfiguration& configuration) {
    if (!configuration_) {
        applyConfiguration(configuration);
    }
}

PaletteApplicationOwnershipSnapshot
PaletteApplicationOwnershipState::updateRunningApplications(std::vector<RunningApplicationDescriptor> running) {
    // The list is not compared with the previous one, so once a configuration is set each call
    // runs a pass, even for an unchanged list.
    ++revision_;
    runningApplications_ = std::move(running);
    return snapshot();
}

// Runs no pass itself: the raised count makes the next `snapshot` do so. The bundle is also kept
// in `assignedItemBundles_`, where `bundleIdentifier` looks first; a recorded resolution that has
// a bundle identifier still comes before it.
void PaletteApplicationOwnershipState::assignApplicationToItem(const RunningApplicationDescriptor& application,
                                                               const Uuid& itemID) {
    ++revision_;
    if (application.id.bundleIdentifier) {
        assignedItemBundles_.insert_or_assign(itemID, *application.id.bundleIdentifier);
    }
    policy_.assignApplicationToItem(application, itemID);
    rescheduleReplacementDeadline();
}

void PaletteApplicationOwnershipState::assignApplicationToClaim(const RunningApplicationDescriptor& application,
                                                                const std::string& claimKey) {
    ++revision_;
    policy_.assignApplicationToClaim(application, claimKey);
    // The pass that would otherwise adjust the deadline comes only with the next `snapshot`, so
    // the task is matched to the policy's reservations here.
    rescheduleReplacementDeadline();
}

PaletteApplicationOwnershipSnapshot
PaletteApplicationOwnershipState::recordResolvedItems(const PaletteConfiguration& configuration,
                                                      const std::vector<ResolvedItem>& resolvedItems) {
    // Takes effect only while the state has no configuration. The items are then matched against
    // the configuration held, not the parameter, so resolutions of items it lacks or has changed
    // to another application are passed over.
    adoptConfigurationIfNeeded(configuration);
    bool cacheChanged = false;
    for (const ResolvedItem& resolved : resolvedItems) {
        const PaletteItem* item = find(items_, resolved.item->id);
        if (resolved.item->kind != PaletteItemKind::app || !item || !isSameApplicationItem(resolved.item, *item)) {
            continue;
        }
        const auto cached = resolvedApplications_.find(item->id);
        if (!resolved.applicationBundleIdentifier && cached != resolvedApplications_.end() &&
            cached->second.state.applicationBundleIdentifier) {
            continue; // a resolution without a bundle identifier never replaces one that had it
        }
        // Already recorded: the same findings for the configured version of the item.
        if (cached != resolvedApplications_.end() && cached->second.state == resolved.state() &&
            (!cached->second.item || *cached->second.item == *item)) {
            continue;
        }
        // Stored without an item, so the findings count as made for the configured version, even
        // when they came from another version of the same application.
        resolvedApplications_.insert_or_assign(item->id, RecordedApplication{resolved.state(), std::nullopt});
        cacheChanged = true;
    }
    if (cacheChanged) {
        // The count has not moved yet, so the stamp is cleared instead; otherwise `snapshot` would
        // take the result made without these findings for current.
        resolvedAtRevision_.reset();
    }
    // Without a pass the snapshot stays as it is.
    std::optional<PaletteApplicationOwnershipSnapshot> before;
    if (resolvedAtRevision_ != revision_) {
        before = policy_.snapshot;
    }
    PaletteApplicationOwnershipSnapshot result = snapshot();
    if (cacheChanged || (before && result != *before)) {
        // The pass already used the new findings, so the stamp moves along with the count: both at
        // 4 become 5. Recording the same findings again then runs no pass and leaves the count at
        // 5.
        const bool resolvedNow = resolvedAtRevision_ == revision_;
        ++revision_;
        if (resolvedNow) {
            resolvedAtRevision_ = revision_;
        }
    }
    return result;
}

// Works on its own copy and changes neither the cache nor the revision. An item that already has a
// bundle identifier, is not configured or no longer matches its configured version is returned
// untouched; without a configuration the whole list is.
std::vector<ResolvedItem>
PaletteApplicationOwnershipState::completeResolvedItems(std::vector<ResolvedItem> resolvedItems) const {
    if (!configuration_) {
        return resolvedItems;
    }
    for (ResolvedItem& resolved : resolvedItems) {
        const PaletteItem* item = find(items_, resolved.item->id);
        if (resolved.item->kind != PaletteItemKind::app || resolved.applicationBundleIdentifier || !item ||
            !isSameApplicationItem(resolved.item, *item)) {
            continue;
        }
        const auto cached = resolvedApplications_.find(item->id);
        const ResolvedState* cache = cached == resolvedApplications_.end() ? nullptr : &cached->second.state;
        if (cache && cache->applicationBundleIdentifier) {
            resolved.applicationBundleIdentifier = cache->applicationBundleIdentifier;
        } else {
            resolved.applicationBundleIdentifier = bundleIdentifier(*item);
        }
        // Only a pending override is filled in, and only from a settled one, so an override found
        // by the new resolution is kept.
        if (cache && resolved.applicationCustomizationOverride == ApplicationCustomizationOverride::pending() &&
            cache->applicationCustomizationOverride != ApplicationCustomizationOverride::pending()) {
            resolved.applicationCustomizationOverride = cache->applicationCustomizationOverride;
        }
    }
    return resolvedItems;
}

ResolvedItem PaletteApplicationOwnershipState::resolvedApplication(const PaletteItem& item) const {
    return resolvedApplication(item, PlaceholderName::named);
}

ResolvedItem PaletteApplicationOwnershipState::resolvedApplication(const PaletteItem& item,
                                                                   PlaceholderName name) const {
    // The placeholder is made only for an item without a remembered resolution.
    const auto cached = resolvedApplications_.find(item.id);
    // Remembered findings are joined to the item passed in, so a newer version of an item shows
    // its own settings with what was found for the earlier one.
    ResolvedItem result =
        cached != resolvedApplications_.end() ? ResolvedItem(item, cached->second.state) : placeholder(item, name);
    if (!result.applicationBundleIdentifier) {
        result.applicationBundleIdentifier = bundleIdentifier(item);
    }
    return result;
}

// Stands in for a resolution not yet recorded: marked missing, with its override pending so that
// it cannot pass for a settled one. A volume's stored name needs no lookup and is therefore set
// even for `unnamed`.
ResolvedItem PaletteApplicationOwnershipState::placeholder(const PaletteItem& item, PlaceholderName name) const {
    ResolvedItem result{item, Url::fileURL(item.path)};
    result.status = ResolvedItem::Status::missing;
    if (item.volume) {
        result.displayName = item.volume->name;
    } else if (name == PlaceholderName::named) {
        result.displayName = displayName_ ? displayName_(result.url.path()) : result.url.lastPathComponent();
    }
    result.applicationCustomizationOverride = ApplicationCustomizationOverride::pending();
    return result;
}

// Tries the sources in a fixed order: the explicit assignment, then the item's own identifier in
// the spelling of a running application, then in that of a claim, then as the item has it.
std::optional<std::string> PaletteApplicationOwnershipState::bundleIdentifier(const PaletteItem& item) const {
    if (const auto assigned = assignedItemBundles_.find(item.id); assigned != assignedItemBundles_.end()) {
        return assigned->second;
    }
    // Such an item names no bundle itself, so the application that holds it in the last result
    // answers for it. With no holder the result is empty.
    if (!isBundleIdentifierKind(item.applicationCustomizationIdentifier)) {
        const auto& holders = policy_.snapshot.applicationItemHolders;
        const auto holder = holders.find(item.id);
        return holder == holders.end() ? std::nullopt : holder->second.identity.bundleIdentifier;
    }
    const std::string& bundle = item.applicationCustomizationIdentifier->value();
    for (const RunningApplicationDescriptor& application : runningApplications_) {
        // Matching ignores case but the running application's spelling is returned: an item with
        // "com.Example.App" yields "com.example.app" when that is what runs.
        if (application.id.bundleIdentifier && equalsLowercased(*application.id.bundleIdentifier, bundle)) {
            return application.id.bundleIdentifier;
        }
    }
    if (!configuration_) {
        return bundle;
    }
    std::vector<std::string> keys;
    for (const auto& [key, position] : configuration_->runningApplicationPositions) {
        keys.push_back(key);
    }
    // Several keys may match when they differ only in case; sorting makes the choice independent
    // of the order in which the container lists them.
    std::stable_sort(keys.begin(), keys.end(), plainStringLess);
    for (const std::string& key : keys) {
        std::optional<std::string> candidate = key;
        // A custom key is not itself a bundle identifier, so the saved application behind it
        // supplies one; without a saved application the key is skipped.
        if (ApplicationGroupingIdentifier::fromClaimKey(key).isCustom()) {
            const auto saved = configuration_->savedApplicationDescriptor(key);
            candidate = saved ? std::optional(saved->bundleIdentifier) : std::nullopt;
        }
        if (candidate && equalsLowercased(*candidate, bundle)) {
            return candidate;
        }
    }
    return bundle;
}

void PaletteApplicationOwnershipState::addReplacementExpiryObserver(std::weak_ptr<const void> owner,
                                                                    std::function<void()> notify) {
    dropGoneObservers();
    // The address serves only as a key and is never dereferenced. Registering the same owner again
    // replaces its callback, and an owner already gone is not entered.
    const void* identity = owner.lock().get();
    if (identity) {
        expiryObservers_.insert_or_assign(identity, ExpiryObserver{std::move(owner), std::move(notify)});
    }
}

void PaletteApplicationOwnershipState::dropGoneObservers() {
    std::erase_if(expiryObservers_, [](const auto& entry) { return entry.second.observer.expired(); });
}

void PaletteApplicationOwnershipState::rescheduleReplacementDeadline() {
    const auto earliest = policy_.earliestReservationDeadline();
    // Also covers the case of no reservation and no task, where both are empty. An unchanged
    // deadline keeps its sleeping task, so frequent passes do not restart it.
    if (earliest == scheduledDeadline_) {
        return;
    }
    std::exchange(deadlineTask_, {}).cancel();
    scheduledDeadline_ = earliest;
    if (!earliest) {
        return;
    }
    std::string label = configuration_ ? configuration_->id.uuidString() : "unknown";
    // The coroutine takes its parameters by value, the sleep function included, so it can go on
    // sleeping without touching the state or keeping it alive.
    deadlineTask_ =
        spawn(main_, waitForReplacementDeadline(weak_from_this(), sleepUntil_, *earliest, std::move(label)));
}

Task<void>
PaletteApplicationOwnershipState::waitForReplacementDeadline(std::weak_ptr<PaletteApplicationOwnershipState> weak,
                                                             SleepUntil sleepUntil, MonotonicInstant deadline,
                                                             std::string label) {
    try {
        co_await sleepUntil(deadline);
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& failure) {
        // A failed sleep does not end the task: it goes on to release the reservations now, since
        // ordinary passes would leave them in place.
        Loggers::app.error("Failed to wait for application replacement metadata in palette %{public}s until "
                           "%{public}s: %{public}@. Releasing expired reservations",
                           label, describe(deadline), std::string(failure.what()));
    }
    // Catches a cancellation that arrives after the sleep has ended normally and so raised no
    // error.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    // The strong reference keeps the state alive through `expire`, even if a callback drops the
    // last other one.
    if (const auto self = weak.lock()) {
        self->expire(deadline);
    }
}

void PaletteApplicationOwnershipState::expire(MonotonicInstant deadline) {
    if (scheduledDeadline_ != deadline) {
        return;
    }
    // Both are cleared before the pass. Otherwise rescheduling would cancel the very task that is
    // running, or take an unchanged deadline for one still being waited for.
    deadlineTask_ = {};
    scheduledDeadline_.reset();
    const PaletteApplicationOwnershipSnapshot before = policy_.snapshot;
    const MonotonicInstant reading = now_();
    // After a failed sleep the clock may still be short of the deadline. With a deadline of 25 and
    // a reading of 10 the pass runs as of 25; with a late reading of 31 it runs as of 31.
    const PaletteApplicationOwnershipSnapshot after = snapshot(std::max(deadline, reading));
    if (after == before) {
        return;
    }
    ++revision_;
    // The callbacks are copied out first because one may call back into the state, where adding an
    // observer or taking a snapshot changes `expiryObservers_` and would disturb the loop over it.
    // The count is already raised, so they see the new revision.
    std::vector<std::function<void()>> notifications;
    for (const auto& [identity, observer] : expiryObservers_) {
        if (!observer.observer.expired()) {
            notifications.push_back(observer.notify);
        }
    }
    for (const auto& notify : notifications) {
        notify();
    }
}

} // namespace zelmar
