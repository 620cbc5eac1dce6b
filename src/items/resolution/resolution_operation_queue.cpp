#include "items/resolution/resolution_operation_queue.h"

#include <algorithm>
#include <set>

namespace zelmar {

namespace {

constexpr std::size_t kRunningPerClass = 2;

ItemResolutionContext followUpContext(const Uuid& operationID, const ResolutionOperationQueue::Operation& operation) {
    return ItemResolutionContext{operationID, operation.context.attempt + 1, ItemResolutionPurpose::background,
                                 operation.followUpCaller};
}

} // namespace

ResolutionOperationQueue::Association ResolutionOperationQueue::associate(const PaletteItem& identity, bool fresh,
                                                                          const ItemResolutionCaller& caller) {
    auto found = std::find_if(operations_.begin(), operations_.end(),
                              [&identity](const auto& entry) { return entry.second.item == identity; });
    if (found == operations_.end()) {
        const Uuid operationID = Uuid::random();
        Operation operation{identity, ResolutionAdmission::of(identity, recordedVolumeInfo_), false,
                            ItemResolutionContext{operationID, 1, ItemResolutionPurpose::background, caller},
                            std::nullopt};
        operations_.insert_or_assign(operationID, std::move(operation));
        queued_.push_back(operationID);
        return {operationID, ItemResolutionAdmission::new_};
    }
    Association association{found->first, ItemResolutionAdmission::shared};
    if (fresh && found->second.isRunning) {
        association.admission = ItemResolutionAdmission::followUp;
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
    if (operation.followUpCaller) {
        return followUpContext(operationID, operation);
    }
    return operation.context;
}

std::optional<ItemResolutionContext> ResolutionOperationQueue::completingContext(const Uuid& operationID) const {
    auto found = completingContexts_.find(operationID);
    return found == completingContexts_.end() ? std::nullopt : std::optional(found->second);
}

void ResolutionOperationQueue::prune(const std::vector<Uuid>& wanted) {
    std::erase_if(queued_, [&](const Uuid& id) {
        if (std::ranges::binary_search(wanted, id)) {
            return false;
        }
        auto found = operations_.find(id);
        if (found != operations_.end() && !found->second.isRunning) {
            operations_.erase(found);
        }
        return true;
    });
}

std::vector<Uuid> ResolutionOperationQueue::takeStartable() {
    std::vector<Uuid> started;
    for (const bool local : {true, false}) {
        std::size_t running = 0;
        std::set<ResolutionNetworkGroup> busy;
        for (const auto& [id, operation] : operations_) {
            if (operation.isRunning && operation.admission.isLocal() == local) {
                ++running;
                busy.insert(operation.admission.networkGroups.begin(), operation.admission.networkGroups.end());
            }
        }
        while (running < kRunningPerClass) {
            auto next = std::find_if(queued_.begin(), queued_.end(), [&](const Uuid& id) {
                auto found = operations_.find(id);
                if (found == operations_.end() || found->second.admission.isLocal() != local) {
                    return false;
                }
                const auto& groups = found->second.admission.networkGroups;
                return std::none_of(groups.begin(), groups.end(),
                                    [&busy](const ResolutionNetworkGroup& group) { return busy.contains(group); });
            });
            if (next == queued_.end()) {
                break;
            }
            const Uuid operationID = *next;
            queued_.erase(next);
            Operation& operation = operations_.at(operationID);
            operation.isRunning = true;
            busy.insert(operation.admission.networkGroups.begin(), operation.admission.networkGroups.end());
            started.push_back(operationID);
            ++running;
        }
    }
    return started;
}

bool ResolutionOperationQueue::requeueFollowUp(const Uuid& operationID, bool awaited) {
    Operation& operation = operations_.at(operationID);
    if (!operation.followUpCaller || !awaited) {
        return false;
    }
    operation.context = followUpContext(operationID, operation);
    operation.isRunning = false;
    operation.followUpCaller.reset();
    queued_.push_back(operationID);
    return true;
}

ResolutionOperationQueue::Operation ResolutionOperationQueue::complete(const Uuid& operationID) {
    auto found = operations_.find(operationID);
    Operation completed = std::move(found->second);
    operations_.erase(found);
    completingContexts_.insert_or_assign(operationID, completed.context);
    return completed;
}

std::size_t ResolutionOperationQueue::runningCount() const {
    return static_cast<std::size_t>(std::count_if(operations_.begin(), operations_.end(),
                                                  [](const auto& entry) { return entry.second.isRunning; }));
}

} // namespace zelmar
