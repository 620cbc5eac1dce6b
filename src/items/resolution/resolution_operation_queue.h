#pragma once

// ResolutionOperationQueue: the single-item resolution operations that passes share, in the order
// they were queued, and the rule of which may run: at most two of the local class and two of the
// network class at once, never two whose network groups meet (ResolutionAdmission). It only keeps
// the books; the item resolution coordinator runs what it hands out and reports each end.
//
// - One operation per resolution identity: a pass that asks for an item already queued or running
//   shares that operation; a fresh request for a running one marks a follow-up, which runs again
//   (as the next attempt) when the first run ends and a pass still awaits it.
// - An operation leaves when it completes, or when it is queued and dropped because no pass awaits
//   it any more.
// - A start of thousands of items queues thousands of operations: associating an item, starting,
//   dropping and completing an operation each look up what they need by index, never walking all
//   the operations.
// - Main thread only.

#include "foundation/uuid.h"
#include "items/resolution/item_resolution_diagnostics.h"
#include "items/resolution/resolution_admission.h"
#include "model/items/palette_item.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zelmar {

class ResolutionOperationQueue {
public:
    struct Operation {
        // The item's resolution identity (presentation-only fields reset).
        PaletteItem item;
        ResolutionAdmission admission;
        bool isRunning = false;
        ItemResolutionContext context;
        // The caller of a fresh request that came while the operation ran.
        std::optional<ItemResolutionCaller> followUpCaller;
    };

    struct Association {
        Uuid operationID;
        ItemResolutionAdmission admission = ItemResolutionAdmission::new_;
    };

    explicit ResolutionOperationQueue(ResolutionAdmission::RecordedVolumeInfo recordedVolumeInfo)
        : recordedVolumeInfo_(std::move(recordedVolumeInfo)) {}

    // The operation that resolves `identity` for `caller`: a new one queued last, or the one already
    // there, shared (with a follow-up when `fresh` asks for a new look at a running one).
    Association associate(const PaletteItem& identity, bool fresh, const ItemResolutionCaller& caller);
    // The context the operation's next run reports under: a pending follow-up is the next attempt.
    std::optional<ItemResolutionContext> effectiveContext(const Uuid& operationID) const;
    // The context of an operation taken by `complete` while its results are being published.
    std::optional<ItemResolutionContext> completingContext(const Uuid& operationID) const;

    bool hasQueued() const { return !places_.empty(); }
    // Drops the operation when it is queued; a running one stays.
    void drop(const Uuid& operationID);
    // The queued operations that may start now, in queue order; each is marked running.
    std::vector<Uuid> takeStartable();
    const Operation& operation(const Uuid& operationID) const { return operations_.at(operationID); }
    bool contains(const Uuid& operationID) const { return operations_.contains(operationID); }

    // After a run of the operation ended: when it has a follow-up and a pass still `awaited` it,
    // queues it again last as the next attempt and answers true.
    bool requeueFollowUp(const Uuid& operationID, bool awaited);
    // Takes the operation out; its context stays the completing one until `finishCompleting`.
    Operation complete(const Uuid& operationID);
    void finishCompleting(const Uuid& operationID) { completingContexts_.erase(operationID); }

    std::size_t runningCount() const { return running_.size(); }
    std::size_t queuedCount() const { return places_.size(); }

private:
    // Queues the operation last in its class.
    void enqueue(const Uuid& operationID, const Operation& operation);
    // Takes the operation out of its class's queue, when it is there.
    void dequeue(const Uuid& operationID, const Operation& operation);
    // Takes the operation out of the books and answers it.
    Operation forget(std::map<Uuid, Operation>::iterator operation);

    ResolutionAdmission::RecordedVolumeInfo recordedVolumeInfo_;
    std::map<Uuid, Operation> operations_;
    // The queued operations of each class (local first), by the order they were queued in, and
    // each one's place there.
    std::array<std::map<std::uint64_t, Uuid>, 2> queued_;
    std::map<Uuid, std::uint64_t> places_;
    std::uint64_t nextPlace_ = 0;
    // How many queued operations each network group holds: when a busy group holds all of them
    // (the items of one server, or of unknown volumes), none may start and none is looked at.
    std::map<ResolutionNetworkGroup, std::size_t> queuedInGroup_;
    std::set<Uuid> running_;
    // The operations by the identifier of the item they resolve.
    std::multimap<Uuid, Uuid> operationsByItem_;
    std::map<Uuid, ItemResolutionContext> completingContexts_;
};

} // namespace zelmar
