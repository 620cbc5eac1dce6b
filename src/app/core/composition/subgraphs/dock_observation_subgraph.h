#pragma once

// DockObservationSubgraph: what the composition reads of the Dock before the central model: the
// reservation environment (the screens with a reserved Dock strip given back to the visible
// frame), the reservation's Dock monitor over it, and the Dock badge access (inert in a test host
// or without Accessibility) with the badge monitor that reconciles every 10 seconds.

#include "app/core/app_component_inputs.h"
#include "display/dock_reservation_environment.h"
#include "dock/mirror/zelmar_vek_dock_badge_accessing.h"
#include "dock/mirror/zelmar_vek_dock_badge_monitor.h"

#include <memory>

namespace zelmar::app {

struct DockObservationSubgraph {
    // A test host never observes the Dock.
    bool isTestHost = false;
    std::unique_ptr<ZelmarVekDockReservationEnvironment> reservationEnvironment;
    std::unique_ptr<ZelmarVekReservationDockMonitor> reservationDockMonitor;
    std::shared_ptr<ZelmarVekDockBadgeAccessing> dockBadgeAccess;
    std::shared_ptr<ZelmarVekDockBadgeMonitor> dockBadgeMonitor;

    static DockObservationSubgraph compose(const CompositionRuntime& runtime, AppQueues& queues);
};

} // namespace zelmar::app
