#pragma once

// RunningApplicationSubgraph: the running-application part of the composition: the monitor (the
// one a previous controller hands over, else a new one that does not prefer private monitoring;
// the central model applies the stored preference when it takes it over), the operations on
// running applications (a stop in the background goes through the background-stop coordinator,
// which asks the permission coordinator first), the window monitor and the launch feedback. Each step is logged like
// every other of the composition.

#include <memory>

#include "app/core/app_component_inputs.h"
#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"
#include "items/customization/identity/application_custom_app_identifier_cache.h"
#include "running/launch/application_launch_feedback.h"
#include "running/monitor/running_application_monitor.h"
#include "running/operations/running_application_operations.h"
#include "running/windows/running_application_window_monitor.h"

#include "dock/permission/zelmar_vek_background_stop_coordinator.h"

namespace zelmar::app {

struct RunningApplicationSubgraph {
    std::shared_ptr<RunningApplicationMonitor> runningApplicationMonitor;
    std::unique_ptr<RunningApplicationOperations> runningApplicationOperations;
    std::shared_ptr<RunningApplicationWindowMonitor> windowMonitor;
    std::shared_ptr<ApplicationLaunchFeedback> launchFeedback;
    std::shared_ptr<ZelmarVekBackgroundStopCoordinator> backgroundStopCoordinator;

    static RunningApplicationSubgraph
    compose(const AppComponentInputs& inputs, AppQueues& queues,
            const std::shared_ptr<ApplicationCustomAppIdentifierCache>& customAppIdentifiers,
            const std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>& permissions);
};

} // namespace zelmar::app
