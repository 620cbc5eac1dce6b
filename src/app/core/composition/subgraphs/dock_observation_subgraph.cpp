/*
 * Composes the Dock readings in dependency order: the environment first, then the monitor that
 * refers to it, then the badge access and the badge monitor that refers to that. The results are
 * heap objects, so returning the graph by value leaves those references valid.
 */
#include "app/core/composition/subgraphs/dock_observation_subgraph.h"

#include "app/core/composition/composition_support.h"
#include "app/core/composition/dock_mirror_composition.h"
#include "central/zelmar_model.h"
#include "display/dock_geometry.h"
#include "display/dock_position_monitor.h"
#include "platform/host.h"

namespace zelmar::app {

DockObservationSubgraph DockObservationSubgraph::compose(const CompositionRuntime& runtime, AppQueues& queues) {
    const platform::Host& host = runtime.host;
    MainExecutor& main = runtime.main;
    DockObservationSubgraph graph;
    graph.isTestHost = host.systemInfo->isTestHost();
    logComposing("Dock reservation environment");
    graph.reservationEnvironment = std::make_unique<ZelmarVekDockReservationEnvironment>(
        ScreenSource::live(*host.screens), liveNativeAccess(*host.dockPrivate, *host.screens));
    logComposing("reservation Dock monitor");
    // This monitor gets a position monitor of its own; the Dock subgraph makes another for its
    // display and reservation work.
    graph.reservationDockMonitor = std::make_unique<ZelmarVekReservationDockMonitor>(
        std::make_unique<DockPositionMonitor>(liveNativeAccess(*host.dockPrivate, *host.screens), *host.dockPrivate,
                                              *host.screens, main),
        *graph.reservationEnvironment);
    logComposing("Dock badge access");
    // A test host never observes the Dock; the badge monitor reconciles every 10 seconds.
    graph.dockBadgeAccess =
        graph.isTestHost || !host.accessibility
            ? std::shared_ptr<ZelmarVekDockBadgeAccessing>(ZelmarModel::makeDisabledDockBadgeAccess())
            : dockBadgeSystemAccess(host, main, runtime.clock, runtime.mainThreadTicks, queues);
    // The badge monitor is made over the disabled access too, so the central model's link, which
    // dereferences it, is composed the same way in a test host.
    graph.dockBadgeMonitor = ZelmarVekDockBadgeMonitor::create(
        *graph.dockBadgeAccess, main, 10,
        ZelmarVekDockBadgeMonitor::taskReconciliationScheduler(main, runtime.clock, runtime.mainThreadTicks));
    return graph;
}

} // namespace zelmar::app
