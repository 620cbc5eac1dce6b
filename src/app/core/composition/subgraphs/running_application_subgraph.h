#pragma once

// RunningApplicationSubgraph: the running-application part of the composition: the monitor (the
// one a previous controller hands over, else a new one that does not prefer private monitoring;
// the central model applies the stored preference when it takes it over), the operations on
// running applications (a stop in the background goes through the background-stop coordinator,
// which asks the permission coordinator first), the window monitor, the launch feedback and the
// Game Mode monitor. Each step is logged like every other of the composition.

#include <memory>

#include "app/core/app_component_inputs.h"
#include "app/core/composition/reservation_dock_menu_concealment.h"
#include "dock/permission/zelmar_vek_accessibility_permission_coordinator.h"
#include "dock/presentation/system/game_mode_monitor.h"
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
    // Which application bundles were just asked to open, so their cells animate until they run.
    std::shared_ptr<ApplicationLaunchFeedback> launchFeedback;
    // One stop of a background application at a time, through the Dock's menu.
    // Dock-menu stops run behind the Dock reservation's masks once the Dock's part, composed later,
    // binds its reservation here.
    std::shared_ptr<ReservationDockMenuConcealment> dockMenuConcealment;
    std::shared_ptr<ZelmarVekBackgroundStopCoordinator> backgroundStopCoordinator;
    std::shared_ptr<GameModeMonitor> gameModeMonitor;

    static RunningApplicationSubgraph
    compose(const CompositionRuntime& runtime, AppQueues& queues,
            std::shared_ptr<RunningApplicationMonitor> runningApplicationMonitor,
            const std::shared_ptr<ApplicationCustomAppIdentifierCache>& customAppIdentifiers,
            const std::shared_ptr<ZelmarVekAccessibilityPermissionCoordinator>& permissions);
};

} // namespace zelmar::app
