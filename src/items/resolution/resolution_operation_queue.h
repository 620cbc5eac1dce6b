#pragma once

// ResolutionOperationQueue: the single-item resolution operations that passes share, in the order
// they were queued, and the rule of which may run: at most two of the local class and two of the
// network class at once, never two whose network groups meet (ResolutionAdmission). It only keeps
// the books; the item resolution coordinator runs what it hands out and reports each end.
//
// - One operation per resolution identity: a pass that asks for an item already queued or running
//   shares that operation; a fresh request for a running one marks a follow-up, which runs again
//   (as the next attempt) when the first run ends and a pass still awaits it.
// - An operation leaves when it completes, or when it is queued and no pass awaits it any more.
// - Main thread only.

#include "foundation/uuid.h"
#include "items/resolution/item_resolution_diagnostics.h"
#include "items/resolution/resolution_admission.h"
#include "model/items/palette_item.h"

#include <cstddef>
#include <map>
#include <optional>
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

    bool hasQueued() const { return !queued_.empty(); }
    // Drops the queued operations whose identifiers `wanted` (sorted) lacks; running ones stay.
    void prune(const std::vector<Uuid>& wanted);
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

    std::size_t runningCount() const;
    std::size_t queuedCount() const { return queued_.size(); }

private:
    ResolutionAdmission::RecordedVolumeInfo recordedVolumeInfo_;
    std::map<Uuid, Operation> operations_;
    std::vector<Uuid> queued_;
    std::map<Uuid, ItemResolutionContext> completingContexts_;
};

} // namespace zelmar
