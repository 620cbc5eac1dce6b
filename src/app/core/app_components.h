#pragma once

// AppComponents: every long-lived object of the application, composed in one fixed order over the
// platform (`compose`), each step logged at debug level in the "app" category as
// "Composing <component>". Each subgraph connects the Signals of the subgraphs before it that it
// answers and gives the ports it implements to those it composes; the application controller owns
// them and connects the requests it answers itself.
//
// Order: the Accessibility permission coordinator; the store (icon appearance theme observer, settings store,
// display directory); the items (item services, customization controller, companion coordination, Trash monitor,
// direct-move policy, item interaction router); what is read of the Dock (reservation environment, reservation Dock
// monitor, badge access); the running applications (monitor, operations, window monitor, launch feedback,
// background-stop coordinator, Game Mode monitor); the icon caches; the central model; window tracking; the palette
// windows (coordinator, display change watcher); the editor windows; the Dock (preference controller, position
// monitor, display selection and pointer monitor, space reservation, screenshot protection); the minimized-windows
// enable coordinator; the updater. The Dock preference controller, the pointer monitor, the running-application
// monitor, the custom-identifier cache and the updater are taken over from a previous controller when one is given.
//
// - Nothing here starts: the controller's start does. The watcher's screens are the reservation
//   environment's adjusted snapshots.
// Main thread only; the host, executor and clock outlive the components.

#include "app/core/app_component_inputs.h"
#include "app/core/composition/accessibility_permission_composition.h"
#include "app/core/composition/subgraphs/central_model_subgraph.h"
#include "app/core/composition/subgraphs/dock_observation_subgraph.h"
#include "app/core/composition/subgraphs/dock_subgraph.h"
#include "app/core/composition/subgraphs/editor_subgraph.h"
#include "app/core/composition/subgraphs/icon_subgraph.h"
#include "app/core/composition/subgraphs/item_service_subgraph.h"
#include "app/core/composition/subgraphs/minimization_subgraph.h"
#include "app/core/composition/subgraphs/palette_window_subgraph.h"
#include "app/core/composition/subgraphs/running_application_subgraph.h"
#include "app/core/composition/subgraphs/store_subgraph.h"
#include "app/core/palette_views.h"
#include "settings/updates/zelmar_vek_updater.h"

#include "foundation/async/clocks/tick_grid.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <memory>

namespace zelmar::app {

// Each subgraph owns its services and is composed from the inputs and the subgraphs above it, in
// this order; they are destroyed in the reverse order, after the explicit teardown of the
// destructor.
struct AppComponents {
    static std::unique_ptr<AppComponents> compose(AppComponentInputs inputs);
    // Composed by `composer`, or by `compose` when there is none.
    static std::shared_ptr<AppComponents>
    composeBy(const std::function<std::shared_ptr<AppComponents>(AppComponentInputs)>& composer,
              AppComponentInputs inputs);
    // What palette windows draw with; made on first use, which needs the Qt application.
    PaletteViews& paletteViews();
    // The quit: every palette window closes at once, with one restack of what stays and one update
    // of the pointer monitoring, and nothing of the palettes is laid out or drawn any more.
    void closePaletteWindowsForQuit();
    // Releases the central model, first of all at termination.
    void releaseCentralModel();
    ~AppComponents();
    AppComponents(const AppComponents&) = delete;
    AppComponents& operator=(const AppComponents&) = delete;

    std::shared_ptr<AppQueues> queues;
    // The main thread's periodic work (the Dock mirror's reconciliations, the wallpaper poll) falls
    // due on one grid of the values' 10 seconds, so that an idle program wakes once for all of it.
    // Before the subgraphs, which schedule on it.
    TickGrid mainThreadTicks{std::chrono::seconds(10)};
    // The one Accessibility permission coordinator and its window.
    std::unique_ptr<AccessibilityPermission> accessibilityPermission;
    StoreSubgraph store;
    ItemServiceSubgraph items;
    DockObservationSubgraph dockObservation;
    RunningApplicationSubgraph running;
    IconSubgraph icons;
    CentralModelSubgraph central;
    // Window tracking here; its enable coordinator after the Dock, its coordinator at the start.
    MinimizationSubgraph minimization;
    PaletteWindowSubgraph paletteWindows;
    EditorSubgraph editor;
    DockSubgraph dock;
    // Taken over from a previous controller; made anew when absent.
    std::shared_ptr<settings::ZelmarVekUpdater> updater;
    // Emitted each time a screen change has settled and reached the display directory.
    Signal<> displaysSettled;
    // Emitted after each look of the wallpaper poll.
    Signal<> wallpaperPolled;

private:
    AppComponents() = default;
};

// Composes the components of one controller. Whoever composes them may keep what it reads of them, for no
// longer than that controller lives: the delegate its shell's sources, tests the components themselves.
using ComponentComposer = std::function<std::shared_ptr<AppComponents>(AppComponentInputs)>;

} // namespace zelmar::app
