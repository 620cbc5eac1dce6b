#pragma once

// AppComponents: every long-lived object of the application, composed in one fixed order over the
// platform (`compose`), each step logged at debug level in the "app" category as
// "Composing <component>". The application controller owns them and binds their callbacks.
//
// Order: Accessibility permission coordinator; icon appearance theme observer; settings store (0.5 s write coalescing,
// exclusion identities through ExclusionIdentityFailures); display directory; item services with the file-operations
// record, the conflict presenter, the custom-identifier cache and an identity service; item customization controller;
// companion coordination; Trash monitor; direct-move policy; item interaction router; Dock reservation environment;
// reservation Dock monitor; Dock badge access (inert in a test host); running-application monitor (private monitoring
// not preferred; taken over from a previous controller when one is given), operations, window monitor, launch feedback
// and the background-stop coordinator;
// Game Mode monitor; icon caches; central model; palette window coordinator; display change watcher; editor windows;
// Dock preference controller (taken over from a previous controller when one is given); Dock position monitor, display
// selection and pointer monitor; space reservation; screenshot protection; updater (taken over likewise).
//
// - Nothing here starts: the controller's start does. The watcher's screens are the reservation
//   environment's adjusted snapshots.
// Main thread only; the host, executor and clock outlive the components.

#include "app/central_item_store.h"
#include "app/core/central_model_link.h"
#include "app/core/composition/accessibility_permission_composition.h"
#include "app/core/composition/central_model_subgraph.h"
#include "app/core/composition/icon_subgraph.h"
#include "app/core/composition/item_service_subgraph.h"
#include "app/core/composition/minimize/window_tracking_composition.h"
#include "app/core/composition/palette_window_subgraph.h"
#include "app/core/composition/running_application_subgraph.h"
#include "app/core/icon_cache_presentation.h"
#include "app/core/palette_views.h"
#include "app/core/shell/paravel_coordination.h"
#include "dock/permission/zelmar_vek_background_stop_coordinator.h"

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

struct AppComponents {

    static std::unique_ptr<AppComponents> compose(AppComponentInputs inputs);
    // What palette windows draw with; made on first use, which needs the Qt application.
    PaletteViews& paletteViews();
    // Releases the central model, first of all at termination.
    void releaseCentralModel();
    ~AppComponents();
    AppComponents(const AppComponents&) = delete;
    AppComponents& operator=(const AppComponents&) = delete;

    bool isTestHost = false;
    std::shared_ptr<AppQueues> queues;
    // Where our windows register; none in tests.
    platform::qt::QtWindowStack* windowStack = nullptr;
    std::unique_ptr<IconAppearanceThemeObserver> iconAppearanceThemeObserver;
    // The system's glass tint amount, which the palettes' material follows.
    std::unique_ptr<ZelmarVekLiquidGlassSettings> liquidGlassSettings;
    std::shared_ptr<ExclusionIdentityFailures> exclusionIdentityFailures;
    std::unique_ptr<ZelmarStore> store;
    ScopedConnections exclusionIdentityInvalidations;
    ObservationHandle exclusionsObservation;
    std::unique_ptr<StoreDisplayRecords> displayRecords;
    std::unique_ptr<DisplayDirectory> displayDirectory;
    ItemServiceSubgraph items;
    std::unique_ptr<CustomIconAssetStore> assetStore;
    std::shared_ptr<ItemCustomizationController> itemCustomizationController;
    // Palettes out to template documents and back, under the customization controller's gate.
    std::shared_ptr<PaletteTemplateTransfer> paletteTemplateTransfer;
    std::shared_ptr<ParavelCoordination> paravelCoordination;
    std::shared_ptr<TrashStateMonitor> trashStateMonitor;
    std::shared_ptr<DirectMoveDirectoryPolicy> directMovePolicy;
    // What the central model's item actions go through.
    ItemInteractionRouter router;
    std::unique_ptr<ZelmarVekDockReservationEnvironment> reservationEnvironment;
    std::unique_ptr<ZelmarVekReservationDockMonitor> reservationDockMonitor;
    std::shared_ptr<ZelmarVekDockBadgeAccessing> dockBadgeAccess;
    std::shared_ptr<ZelmarVekDockBadgeMonitor> dockBadgeMonitor;
    // The one Accessibility permission coordinator and its window.
    std::unique_ptr<AccessibilityPermission> accessibilityPermission;
    RunningApplicationSubgraph running;
    std::shared_ptr<GameModeMonitor> gameModeMonitor;
    IconSubgraph icons;
    std::shared_ptr<IconComposerCustomIcons> iconComposerCustomIcons;
    std::unique_ptr<PaletteViews> paletteViews_;
    // What the palette views are made over; they outlive the components.
    const platform::Host* host_ = nullptr;
    MainExecutor* mainExecutor_ = nullptr;
    Clock* clock_ = nullptr;
    CentralModelSubgraph central;
    // The other applications' windows, followed through Accessibility; the restoring of all
    // windows of one application ("Unminimize All Windows").
    std::unique_ptr<WindowTracking> windowTracking;
    PaletteWindowSubgraph paletteWindows;
    std::shared_ptr<DisplayChangeWatcher> watcher;
    std::shared_ptr<editor::PalettesEditorWindowsController> editorWindows;
    std::shared_ptr<ZelmarVekDockSettingsController> dockSettings;
    std::shared_ptr<DockPositionMonitor> dockPositionMonitor;
    std::shared_ptr<ZelmarVekDockDisplaySelection> dockDisplaySelection;
    // The reservation's Dock settings, given back at quit whatever the release managed.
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
    std::shared_ptr<ZelmarVekDockReservationCoordinator> spaceReservation;
    std::shared_ptr<ZelmarVekScreenshotCoordinator> screenshotProtection;
    std::shared_ptr<settings::ZelmarVekMinimizedWindowsEnableCoordinator> minimizedWindowsEnableCoordinator;
    // Asks for Accessibility for showing minimized windows: returns once the process is trusted,
    // throws a cancellation when the user abandons the request. Through the Accessibility permission
    // coordinator unless a test sets it first.
    std::function<Task<void>(std::function<void()> proceed)> authorizeAccessibilityForMinimizedWindows;
    std::shared_ptr<settings::ZelmarVekUpdater> updater;
    // The application's own user defaults, for the few values kept outside the store's domains.
    std::shared_ptr<DefaultsBackend> userDefaults;
    // Emitted each time a screen change has settled and reached the display directory.
    Signal<> displaysSettled;
    // Emitted after each look of the wallpaper poll.
    Signal<> wallpaperPolled;

private:
    AppComponents() = default;
    void composeStore(const AppComponentInputs& inputs);
    void composeReservation(const AppComponentInputs& inputs);
    void composeSpaceReservation(const AppComponentInputs& inputs);
};

} // namespace zelmar::app
