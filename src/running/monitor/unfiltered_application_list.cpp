/*
 * Filters ended applications out of a list and keeps two parallel vectors, objects and their
 * observable states, replaced together or not at all.
 */
#include "running/monitor/unfiltered_application_list.h"

#include <utility>

namespace zelmar {

void UnfilteredApplicationList::update(const std::vector<platform::RunningApplicationRef>& applications) {
    std::vector<platform::RunningApplicationRef> kept;
    std::vector<UnfilteredApplicationState> states;
    for (const platform::RunningApplicationRef& application : applications) {
        if (!application->isTerminated) {
            kept.push_back(application);
            states.push_back({objectIdentity(application), application->activationPolicy});
        }
    }
    // Vectors compare element by element, so the same applications in another order count as a
    // change.
    if (states == states_.get()) {
        return;
    }
    // Stored before the states are published, so a reader prompted by the new states finds the
    // matching objects.
    objects_ = std::move(kept);
    states_.set(std::move(states));
}

void UnfilteredApplicationList::clear() {
    objects_.clear();
    states_.set({});
}

const std::vector<platform::RunningApplicationRef>& UnfilteredApplicationList::objects() const {
    // The objects change only together with their states, so observers of the states hear of both.
    states_.get();
    return objects_;
}

} // namespace zelmar
