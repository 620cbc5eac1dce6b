/*
 * Moves each operation through one life: `associate` records and queues it, `takeStartable` turns
 * its queue place into a running mark, and `requeueFollowUp` or `complete` ends the run. Between
 * these calls an operation in `operations_` is either queued or running, not both. The other maps
 * are indexes over that table, so `enqueue`, `dequeue` and `forget` change them together. When a
 * run ends, `requeueFollowUp` has to be asked before `complete`, which removes the record holding
 * the follow-up.
 */
#include "items/resolution/resolution_operation_queue.h"

#include <algorithm>
#include <set>

namespace zelmar {

namespace {

constexpr std::size_t kRunningPerClass = 2;

// Keeps the operation's identifier and raises the attempt by one, so a follow-up to attempt 1
// reports as attempt 2. Both users check first that a follow-up caller is set.
ItemResolutionContext followUpContext(const Uuid& operationID, const ResolutionOperationQueue::Operation& operation) {
    return ItemResolutionContext{operationID, operation.context.attempt + 1, ItemResolutionPurpose::background,
                                 operation.followUpCaller};
}

} // namespace

ResolutionOperationQueue::Association ResolutionOperationQueue::associate(const PaletteItem& identity, bool fresh,
                                                                          const ItemResolutionCaller& caller) {
    const auto [first, last] = operationsByItem_.equal_range(identity.id);
    // The identifier only narrows the search. The whole identity must match, so an item edited
    // while its older form is still resolving gets an operation of its own.
    const auto byItem =
        std::find_if(first, last, [&](const auto& entry) { return operations_.at(entry.second).item == identity; });
    if (byItem == last) {
        const Uuid operationID = Uuid::random();
        Operation operation{identity, ResolutionAdmission::of(identity, recordedVolumeInfo_), false,
                            ItemResolutionContext{operationID, 1, ItemResolutionPurpose::background, caller},
                            std::nullopt};
        // Queued before the move below, because `enqueue` reads the admission's class and groups.
        enqueue(operationID, operation);
        operations_.insert_or_assign(operationID, std::move(operation));
        operationsByItem_.emplace(identity.id, operationID);
        return {operationID, ItemResolutionAdmission::new_};
    }
    const auto found = operations_.find(byItem->second);
    Association association{found->first, ItemResolutionAdmission::shared};
    // A queued operation has yet to look at the item, so its coming run already serves a fresh
    // request and it is simply shared.
    if (fresh && found->second.isRunning) {
        association.admission = ItemResolutionAdmission::followUp;
        // The first fresh caller is kept. Later ones are also told `followUp`, but a single extra
        // run serves them all.
        if (!found->second.followUpCaller) {
            found->second.followUpCaller = caller;
        }
    }
    return association;
}

std::optional<ItemResolutionContext> ResolutionOperationQueue::effectiveContext(const Uuid& operationID) const {
    auto found = operations_.find(operationID);
    if (found == operations_.end()) {
        return std::nullopt;
    }
    const Operation& operation = found->second;
    // The stored context still describes the current run until `requeueFollowUp` replaces it, so
    // the next attempt is worked out here without changing anything.
    if (operation.followUpCaller) {
        return followUpContext(operationID, operation);
    }
    return operation.context;
}

std::optional<ItemResolutionContext> ResolutionOperationQueue::completingContext(const Uuid& operationID) const {
    auto found = completingContexts_.find(operationID);
    return found == completingContexts_.end() ? std::nullopt : std::optional(found->second);
}

void ResolutionOperationQueue::drop(const Uuid& operationID) {
    // Only queued operations have a place, so this leaves running ones alone and also ensures that
    // the lookup below finds an entry.
    if (!places_.contains(operationID)) {
        return;
    }
    (void)forget(operations_.find(operationID));
}

std::vector<Uuid> ResolutionOperationQueue::takeStartable() {
    std::vector<Uuid> started;
    for (const bool local : {true, false}) {
        std::map<std::uint64_t, Uuid>& queued = queued_[local ? 0 : 1];
        std::size_t running = 0;
        std::set<ResolutionNetworkGroup> busy;
        for (const Uuid& id : running_) {
            // Running counts and busy groups are gathered afresh for each class, so a full network
            // class does not hold back local operations.
            const Operation& operation = operations_.at(id);
            if (operation.admission.isLocal() == local) {
                ++running;
                busy.insert(operation.admission.networkGroups.begin(), operation.admission.networkGroups.end());
            }
        }
        while (running < kRunningPerClass && !queued.empty()) {
            // Shortcut before the walk below: with 5000 operations queued and one busy group
            // counted 5000 times, every candidate is blocked, so the search would visit them all
            // in vain.
            if (std::any_of(busy.begin(), busy.end(), [&](const ResolutionNetworkGroup& group) {
                    const auto held = queuedInGroup_.find(group);
                    return held != queuedInGroup_.end() && held->second == queued.size();
                })) {
                break;
            }
            // Takes the earliest place whose groups are all free. Blocked operations are passed
            // over but keep their places, so a later one may start before them.
            auto next = std::find_if(queued.begin(), queued.end(), [&](const auto& entry) {
                const auto& groups = operations_.at(entry.second).admission.networkGroups;
                return std::none_of(groups.begin(), groups.end(),
                                    [&busy](const ResolutionNetworkGroup& group) { return busy.contains(group); });
            });
            if (next == queued.end()) {
                break;
            }
            // Copied, since `dequeue` erases the queue entry that `next` points to.
            const Uuid operationID = next->second;
            Operation& operation = operations_.at(operationID);
            dequeue(operationID, operation);
            operation.isRunning = true;
            running_.insert(operationID);
            // Marked busy at once, so the next pick in this same call cannot share a group with
            // this one.
            busy.insert(operation.admission.networkGroups.begin(), operation.admission.networkGroups.end());
            started.push_back(operationID);
            ++running;
        }
    }
    return started;
}

bool ResolutionOperationQueue::requeueFollowUp(const Uuid& operationID, bool awaited) {
    Operation& operation = operations_.at(operationID);
    // On false nothing has changed: the operation still counts as running and holds its slot until
    // `complete`.
    if (!operation.followUpCaller || !awaited) {
        return false;
    }
    // Must come before the reset below, which clears the caller this context is built from.
    operation.context = followUpContext(operationID, operation);
    operation.isRunning = false;
    running_.erase(operationID);
    operation.followUpCaller.reset();
    enqueue(operationID, operation);
    return true;
}

ResolutionOperationQueue::Operation ResolutionOperationQueue::complete(const Uuid& operationID) {
    // The identifier must still be in the books, as `forget` uses the iterator without checking
    // it.
    Operation completed = forget(operations_.find(operationID));
    completingContexts_.insert_or_assign(operationID, completed.context);
    return completed;
}

void ResolutionOperationQueue::enqueue(const Uuid& operationID, const Operation& operation) {
    // Places only grow, so the order of the map's keys is the queue order, and a requeued
    // operation goes behind those already waiting.
    const std::uint64_t place = nextPlace_++;
    queued_[operation.admission.isLocal() ? 0 : 1].emplace(place, operationID);
    places_.insert_or_assign(operationID, place);
    for (const ResolutionNetworkGroup& group : operation.admission.networkGroups) {
        ++queuedInGroup_[group];
    }
}

void ResolutionOperationQueue::dequeue(const Uuid& operationID, const Operation& operation) {
    // `forget` also comes here for running operations, which have no place. Skipping them keeps
    // the group counts from being lowered twice.
    if (const auto place = places_.find(operationID); place != places_.end()) {
        queued_[operation.admission.isLocal() ? 0 : 1].erase(place->second);
        places_.erase(place);
        for (const ResolutionNetworkGroup& group : operation.admission.networkGroups) {
            if (const auto held = queuedInGroup_.find(group); held != queuedInGroup_.end() && --held->second == 0) {
                queuedInGroup_.erase(held);
            }
        }
    }
}

ResolutionOperationQueue::Operation ResolutionOperationQueue::forget(std::map<Uuid, Operation>::iterator operation) {
    const Uuid operationID = operation->first;
    dequeue(operationID, operation->second);
    running_.erase(operationID);
    // Reads the item's identifier, so it must precede the move below. Only this operation's entry
    // goes, as others may share the identifier.
    const auto [first, last] = operationsByItem_.equal_range(operation->second.item.id);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == operationID) {
            operationsByItem_.erase(entry);
            break;
        }
    }
    Operation forgotten = std::move(operation->second);
    operations_.erase(operation);
    return forgotten;
}

} // namespace zelmar
