#pragma once

// PaletteWindowSubgraph: the palette-window part of the composition: where palette windows are
// made (Qt panels hosting the palette views when there is a window stack, registry-only windows
// otherwise), the side of the icon cache that a palette's first presentation waits on, and the
// palette window coordinator over the central model. The palette views' context menus ask what is
// read of the Dock and the stored displays for the Dock position the reservation takes on a
// display; with palette views, the ends of their drag sessions make the coordinator look at the
// pointer again; the display change watcher, which measures the screens as palettes will see them
// (with a reserved Dock strip given back to the visible frame).

#include <memory>

#include "app/core/app_component_inputs.h"
#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/dock_observation_subgraph.h"
#include "app/core/composition/subgraphs/icon_subgraph.h"
#include "app/core/composition/subgraphs/item_service_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"
#include "app/core/palette_views.h"
#include "app/windows/palette_window_composition.h"
#include "display/display_change_watcher.h"
#include "foundation/observation/signal.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/coordination/presentation/item_icon_preparing.h"

namespace zelmar::app {

// What palette windows draw with, made on first use (which needs the Qt application) over the icon
// cache, the wallpaper sampler and the central model as they are then, with the system's glass tint.
class PaletteViewsOnDemand {
public:
    PaletteViewsOnDemand() = default;
    PaletteViewsOnDemand(const CompositionRuntime& runtime, const StoreSubgraph& store, const IconSubgraph& icons,
                         const CentralModelSubgraph& central,
                         std::shared_ptr<const ReservationDockPositions> reservationDock);

    PaletteViews& views();
    // What the views' context menus ask for the reserved Dock's position.
    const std::shared_ptr<const ReservationDockPositions>& reservationDock() const { return reservationDock_; }

private:
    const platform::Host* host_ = nullptr;
    MainExecutor* mainExecutor_ = nullptr;
    Clock* clock_ = nullptr;
    const StoreSubgraph* store_ = nullptr;
    const IconSubgraph* icons_ = nullptr;
    const CentralModelSubgraph* central_ = nullptr;
    std::shared_ptr<const ReservationDockPositions> reservationDock_;
    std::unique_ptr<PaletteViews> views_;
};

struct PaletteWindowSubgraph {
    // Where our windows register; none in tests.
    platform::qt::QtWindowStack* windowStack = nullptr;
    PaletteViewsOnDemand views;
    // Where palette windows are made: Qt panels in the application, registry-only windows in tests;
    // composed with the first window.
    std::unique_ptr<PaletteWindowComposition> windows;
    // The icon cache's side that palettes' first presentation waits on.
    std::shared_ptr<ItemIconPreparing> iconPreparation;
    std::shared_ptr<PaletteWindowCoordinator> coordinator;
    // The end of every native drag session of our drag sources reaches the coordinator.
    Connection dragSessionEnds;
    // The central model's context-menu tracking and folder-contents requests reach the windows.
    ScopedConnections centralRequests;
    // The presented palettes' frames reach the companion switcher; the windows' editing requests go
    // where the central model's go.
    Connection companionFrames;
    ScopedConnections editingRequests;
    // The displays without a stored record, which the watcher confirms; it holds them weakly.
    std::shared_ptr<DisplayPersistenceCandidates> persistenceCandidates;
    std::shared_ptr<DisplayChangeWatcher> watcher;
    // The reservation's mask frames reach the windows; a reservation that starts or ends makes the
    // watcher measure the screens again, then the reservation's Dock monitor tell its listeners.
    Connection dockMaskFrames;
    Connection reservationChanges;

    // The subgraphs it reads stay where they are for as long as it lives: the palette views are
    // made over them when first needed.
    static PaletteWindowSubgraph compose(const CompositionRuntime& runtime, platform::qt::QtWindowStack* windows,
                                         const StoreSubgraph& store, const ItemServiceSubgraph& items,
                                         const DockObservationSubgraph& dockObservation, const IconSubgraph& icons,
                                         const CentralModelSubgraph& central,
                                         std::shared_ptr<const PaletteWindowDockPort> dock);
};

} // namespace zelmar::app
