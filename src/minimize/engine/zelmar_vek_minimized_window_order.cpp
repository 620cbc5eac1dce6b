/*
 * Compares, sorts and filters window descriptors. The filter copies the descriptors that match a
 * process launch, orders the copies with the same comparison as the public sort, and returns their
 * ids alone.
 */
#include "minimize/engine/zelmar_vek_minimized_window_order.h"

#include <algorithm>

namespace zelmar::ZelmarVekMinimizedWindowOrder {

bool precedes(const ZelmarVekMinimizedWindowDescriptor& lhs, const ZelmarVekMinimizedWindowDescriptor& rhs) {
    if (lhs.sequence != rhs.sequence) {
        return lhs.sequence < rhs.sequence;
    }
    // Reached with equal sequences only. When the texts are equal too, the answer is false both
    // ways, which keeps this a strict ordering as std::stable_sort requires.
    return lhs.id.generation.uuidString() < rhs.id.generation.uuidString();
}

void sort(std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors) {
    std::stable_sort(descriptors.begin(), descriptors.end(), precedes);
}

std::vector<ZelmarVekMinimizedWindowID>
minimizedWindowIDs(platform::Pid pid, const std::optional<std::chrono::system_clock::time_point>& launchDate,
                   const std::vector<ZelmarVekMinimizedWindowDescriptor>& descriptors) {
    if (pid <= 0) {
        return {};
    }
    std::vector<ZelmarVekMinimizedWindowDescriptor> kept;
    std::copy_if(descriptors.begin(), descriptors.end(), std::back_inserter(kept),
                 [&](const ZelmarVekMinimizedWindowDescriptor& descriptor) {
                     // Sequences 7, 3 and 5 of one launch, with 3 not minimized, give the ids of 5
                     // and 7.
                     return descriptor.isMinimized && descriptor.id.processIdentifier == pid &&
                            descriptor.id.processLaunchDate == launchDate;
                 });
    sort(kept);
    std::vector<ZelmarVekMinimizedWindowID> ids;
    for (const ZelmarVekMinimizedWindowDescriptor& descriptor : kept) {
        ids.push_back(descriptor.id);
    }
    return ids;
}

} // namespace zelmar::ZelmarVekMinimizedWindowOrder
