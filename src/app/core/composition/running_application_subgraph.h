#pragma once

// RunningApplicationSubgraph: the running-application part of the composition: the monitor (the
// one a previous controller hands over, else a new one that does not prefer private monitoring;
// the central model applies the stored preference when it takes it over), the operations on
// running applications (a stop in the background goes through the background-stop coordinator,
// which asks the permission coordinator first), the window monitor and the launch feedback. Each step is logged like
// every other of the composition.

#include <memory>

#include "app/core/app_components.h"

#include "dock/permission/zelmar_vek_background_stop_coordinator.h"

namespace zelmar::app {

struct RunningApplicationSubgraph {
    std::shared_ptr<RunningApplicationMonitor> runningApplicationMonitor;
    std::unique_ptr<RunningApplicationOperations> runningApplicationOperations;
    std::shared_ptr<RunningApplicationWindowMonitor> windowMonitor;
    std::shared_ptr<ApplicationLaunchFeedback> launchFeedback;
    std::shared_ptr<ZelmarVekBackgroundStopCoordinator> backgroundStopCoordinator;

    static RunningApplicationSubgraph
    compose(const AppComponents::Inputs& inputs, AppQueues& queues,
            const std::shared_ptr<ApplicationCustomAppIdentifierCache>& customAppIdentifiers,
            const std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>& permissions);
};

} // namespace zelmar::app
