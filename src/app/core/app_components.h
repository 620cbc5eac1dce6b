#pragma once

// AppComponents: every long-lived object of the application, composed in one fixed order over the
// platform (`compose`), each step logged at debug level in the "app" category as
// "Composing <component>". The application controller owns them and binds their callbacks.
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

#include "app/central_item_store.h"
#include "app/core/central_model_link.h"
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
#include "app/core/icon_cache_presentation.h"
#include "app/core/palette_views.h"
#include "app/core/shell/paravel_coordination.h"
#include "dock/permission/zelmar_vek_background_stop_coordinator.h"
#include "minimize/coordination/window_tracking.h"

#include "app/exclusion_identity_failures.h"
#include "app/store_display_records.h"
#include "app/windows/palette_window_composition.h"
#include "display/private_ca_filter.h"
#include "dock/mask/routing/dock_mask_input_router.h"
#include "dock/mask/routing/dock_process_identity.h"
#include "dock/mirror/zelmar_vek_dock_badge_system_access.h"
#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"
#include "dock/presentation/system/game_mode_monitor.h"
#include "dock/presentation/system/icon_appearance_theme_observer.h"
#include "dock/presentation/system/trash_state_operations.h"
#include "dock/presentation/system/zelmar_vek_liquid_glass_settings.h"
#include "dock/reservation/dock_display_selection.h"
#include "dock/reservation/dock_reservation_coordinator.h"
#include "editor/windows/palettes_editor_windows_controller.h"
#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"
#include "settings/updates/zelmar_vek_updater.h"

#include "display/display_change_watcher.h"
#include "display/display_directory.h"
#include "display/dock_position_monitor.h"
#include "display/dock_reservation_environment.h"
#include "icons/cache/item_icon_cache.h"
#include "items/customization/icons/composer/icon_composer_custom_icons.h"
#include "items/customization/icons/custom_icon_asset_store.h"
#include "items/customization/identity/application_custom_app_identifier_cache.h"
#include "items/customization/identity/application_customization_identity_service.h"
#include "items/customization/item_customization_controller.h"
#include "items/customization/palette_template_transfer.h"
#include "items/file_operations/moves/direct_move_directory_policy.h"
#include "items/file_operations/moves/file_move_conflict_presenter.h"
#include "items/interaction/item_interaction_router.h"
#include "items/item_services.h"
#include "items/resolution/item_store.h"
#include "layout/geometry/metrics/name_line_breaker.h"
#include "palette/coordination/coordinator/palette_window_coordinator.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "palette/window/pointer/global_pointer_monitor.h"
#include "palette/window/pointer/space_reservation_pointer_monitor.h"
#include "running/launch/application_launch_feedback.h"
#include "running/monitor/running_application_monitor.h"
#include "running/operations/running_application_operations.h"
#include "running/windows/running_application_window_monitor.h"
#include "store/zelmar_store.h"

#include "app/core/app_component_inputs.h"
#include "platform/host.h"

#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"

#include <memory>
#include <optional>

namespace zelmar::app {

// Each subgraph owns its services and is composed from the inputs and the subgraphs above it, in
// this order; they are destroyed in the reverse order, after the explicit teardown of the
// destructor.
struct AppComponents {
    static std::unique_ptr<AppComponents> compose(AppComponentInputs inputs);
    // What palette windows draw with; made on first use, which needs the Qt application.
    PaletteViews& paletteViews();
    // Releases the central model, first of all at termination.
    void releaseCentralModel();
    ~AppComponents();
    AppComponents(const AppComponents&) = delete;
    AppComponents& operator=(const AppComponents&) = delete;

    std::shared_ptr<AppQueues> queues;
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

} // namespace zelmar::app
