#pragma once

// SimRunningApplications: the RunningApplications facility of the simulated Mac, a view of the
// World's process table (WorldApps). Calls are not logged.

#include "platform/running_applications.h"

namespace zelmar::platform::sim {

class World;

class SimRunningApplications final : public RunningApplications {
public:
    explicit SimRunningApplications(World& world) : world_(world) {}

    std::vector<RunningApplicationRef> runningApplications() const override;
    RunningApplicationRef runningApplication(Pid pid) const override;
    RunningApplicationRef frontmostApplication() const override;
    Signal<>& runningApplicationsChanged() override;

    using RunningApplications::runningApplications;

private:
    World& world_;
};

} // namespace zelmar::platform::sim
