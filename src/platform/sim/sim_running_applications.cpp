/*
 * Answers each query straight from the World's process table and keeps no list of its own, so a
 * result shows the table as it stands at the call.
 */
#include "platform/sim/sim_running_applications.h"

#include "platform/sim/world.h"
#include "platform/sim/world_apps.h"

namespace zelmar::platform::sim {

std::vector<RunningApplicationRef> SimRunningApplications::runningApplications() const {
    const auto& running = world_.apps().running();
    // Copies the references into a list the caller owns, which later changes to the table neither
    // grow nor shrink.
    return std::vector<RunningApplicationRef>(running.begin(), running.end());
}

RunningApplicationRef SimRunningApplications::runningApplication(Pid pid) const {
    return world_.apps().process(pid);
}

RunningApplicationRef SimRunningApplications::frontmostApplication() const {
    return world_.apps().frontmost();
}

Signal<>& SimRunningApplications::runningApplicationsChanged() {
    return world_.apps().changed();
}

} // namespace zelmar::platform::sim
