#pragma once

// MinimizationSubgraph: the minimized windows' part of the composition, composed in three steps of
// the written order:
// - after the central model, window tracking, whose restoring of all windows of an application is
//   the model's native part of showing them (ApplicationWindowsRestorationAdapter);
// - after the Dock, the minimized-windows enable coordinator: its permissions model over the
//   platform's permissions, the running applications and the workspace (reads on the permission
//   status queue), its queue kept in the user's defaults, and its Accessibility step through the
//   program's Accessibility permission coordinator;
// - when the controller starts outside a test host, the minimization coordinator and its engine:
//   the engine reaches window tracking through its port and flies window images in Qt panels over
//   the palette views when the application has a window stack (none in tests: windows then go into
//   palettes without a flight); tracking's windows, failures and keyboard-type requests reach the
//   engine only within the monitoring period of the monitor that sent them, its gestures always.
// Members go in reverse order: the coordinator and its engine, which use tracking, before tracking.
// Main thread only; what each step reads outlives the subgraph.

#include "app/core/app_component_inputs.h"
#include "app/core/composition/accessibility_permission_composition.h"
#include "app/core/composition/minimize/application_windows_restoration_adapter.h"
#include "app/core/composition/minimize/zelmar_vek_minimization_coordinator.h"
#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/dock_subgraph.h"
#include "app/core/composition/subgraphs/icon_subgraph.h"
#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "app/core/composition/subgraphs/running_application_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"
#include "minimize/coordination/window_tracking.h"
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"

#include "foundation/observation/signal.h"

#include <memory>

namespace zelmar::app {

struct MinimizationSubgraph {
    // The other applications' windows, followed through Accessibility; the restoring of all
    // windows of one application ("Unminimize All Windows").
    std::unique_ptr<WindowTracking> windowTracking;
    // Held here and weakly by the central model; over window tracking's restoration, so declared
    // after it, to go first.
    std::shared_ptr<ApplicationWindowsRestorationAdapter> windowsRestoration;
    std::shared_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator> minimizedWindowsEnableCoordinator;
    std::shared_ptr<ZelmarVekMinimizationCoordinator> coordinator;
    // Tracking's hand-over to the coordinator's engine.
    ScopedConnections trackingToEngine;

    static MinimizationSubgraph compose(const CompositionRuntime& runtime, AppQueues& queues,
                                        const AccessibilityPermission& accessibility, ZelmarModel& model);
    void composeEnableCoordinator(const CompositionRuntime& runtime, AppQueues& queues, const StoreSubgraph& store,
                                  const AccessibilityPermission& accessibility);
    void composeCoordinator(const CompositionRuntime& runtime, AppQueues& queues, const StoreSubgraph& store,
                            const RunningApplicationSubgraph& running, const IconSubgraph& icons,
                            const CentralModelSubgraph& central, PaletteWindowSubgraph& paletteWindows,
                            const DockSubgraph& dock);
    // Stops the coordinator, if any, and lets it and its engine go.
    void stopCoordinator();
    // Lets the coordinator and its engine go as they are.
    void releaseCoordinator();
};

} // namespace zelmar::app
