#pragma once

// DockSubgraph: the Dock's part of the composition after the palette windows: the Dock preference
// controller (the one a previous controller hands over, else a new one), the Dock position monitor
// and display selection (the pointer rests a second on a display before the Dock is asked to serve
// it), the one global pointer monitor of the run (handed over likewise) that the palette windows
// and the space reservation's pointer monitor follow, the Dock's processes and the router of the
// concealed Dock's pointer input (which the palette windows share), the private compositing filter
// of the Dock masks, the space reservation over the sources it reads of the palettes, and the
// screenshot protection over it.

#include "app/core/app_component_inputs.h"
#include "app/core/composition/reservation_sources_adapter.h"
#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/dock_observation_subgraph.h"
#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"
#include "display/dock_position_monitor.h"
#include "display/private_ca_filter.h"
#include "dock/mask/routing/dock_mask_input_router.h"
#include "dock/mask/routing/dock_process_identity.h"
#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"
#include "dock/reservation/dock_display_selection.h"
#include "dock/reservation/dock_reservation_coordinator.h"
#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette/window/pointer/space_reservation_pointer_monitor.h"

#include "foundation/observation/signal.h"

#include <memory>

namespace zelmar::app {

struct DockSubgraph {
    std::shared_ptr<ZelmarVekDockSettingsController> dockSettings;
    std::shared_ptr<DockPositionMonitor> dockPositionMonitor;
    std::shared_ptr<ZelmarVekDockDisplaySelection> dockDisplaySelection;
    // The one monitor of pointer events outside our windows, shared by every controller of the run;
    // the palette windows and the space reservation subscribe to it.
    std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor;
    Connection globalPointerScreenChanges;
    ScopedConnections globalPointerMenuTracking;
    std::shared_ptr<ZelmarVekSpaceReservationPointerMonitor> pointerMonitor;
    // The Dock's processes, and the one router of the concealed Dock's pointer input.
    std::shared_ptr<ZelmarVekDockProcessIdentity> dockProcessIdentity;
    std::shared_ptr<ZelmarVekDockMaskInputRouter> dockMaskInputRouter;
    // The private compositing filter the Dock masks are drawn with.
    std::unique_ptr<PrivateCAFilter> privateCAFilter;
    // What the space reservation reads of the palettes; it holds them weakly.
    std::shared_ptr<ReservationSourcesAdapter> reservationSources;
    // The reservation switches the pointer monitor on and off, also as it goes.
    Connection pointerTracking;
    std::shared_ptr<ZelmarVekDockReservationCoordinator> spaceReservation;
    // The end of the reservation's initial preparation lets the palette windows present.
    Connection initialPreparationEnd;
    // A change of the Dock's geometry, or a display the pointer rested on, brings a reservation
    // pass that reads the Dock anew; the pointer's moves reach the display selection.
    Connection dockPositionChanges;
    Connection displaySelectionChanges;
    Connection pointerMoves;
    // A palette that moved or changed size brings a reservation pass; so do screens that begin to
    // change, which hold the palette windows back until they settle.
    Connection paletteGeometryChanges;
    Connection screensUnsettling;
    std::shared_ptr<ZelmarVekScreenshotCoordinator> screenshotProtection;

    static DockSubgraph compose(const CompositionRuntime& runtime,
                                std::shared_ptr<ZelmarVekDockSettingsController> dockSettings,
                                const std::shared_ptr<DefaultsBackend>& dockSettingsBackend,
                                std::shared_ptr<GlobalPointerMonitor> globalPointerMonitor,
                                const DockObservationSubgraph& dockObservation, const StoreSubgraph& store,
                                const CentralModelSubgraph& central, const PaletteWindowSubgraph& paletteWindows);

private:
    void composeSpaceReservation(const CompositionRuntime& runtime, const DockObservationSubgraph& dockObservation);
};

} // namespace zelmar::app
