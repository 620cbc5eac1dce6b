#pragma once

// What the settings window reaches through: the stored global settings, the application's Dock
// icon, the login items, the Dock preference controller's last failure and retry, whether a palette
// reserves space, the updater, the help pages and what its application lists reach. The composition root fills it;
// reads of observed values (the global settings, the reservation's inputs) redraw the window when they change. Main
// thread only.

#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"
#include "settings/updates/zelmar_vek_updater.h"
#include "settings/window/settings_tab.h"

#include "editor/lists/application_list_services.h"

#include "model/palettes/global_settings.h"
#include "platform/system/login_items.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar::settings {

struct SettingsServices {
    std::function<const GlobalSettings&()> global;
    std::function<void(GlobalSettings)> setGlobal;
    std::function<void(bool)> setShowDockIcon;
    platform::LoginItems* loginItems = nullptr;
    // Development builds cannot open at login: their bundle is not the one the user keeps.
    bool isDevelopmentBuild = true;
    std::function<std::optional<std::string>()> dockSettingsError;
    // Tells that the Dock preference controller's state (its last failure among it) changed.
    Signal<>* dockSettingsChanged = nullptr;
    std::function<void()> retryDockSettings;
    std::function<bool()> reservationRequiresConcealment;
    // The application's updater; none where there is no updater at all.
    std::function<ZelmarVekUpdater*()> updater;
    std::function<void(std::string_view anchor)> openHelp;
    // The applications' names and icons, the chooser and the drops of the Apps tab's list and of the
    // Command-M passthrough sheet, as the palettes editor's lists have them.
    editor::ApplicationListServices applications;
    // The permissions row: the enable coordinator's permissions model, details flag and resumption;
    // the row's tasks run on the main executor and clock. No coordinator: no row.
    std::function<ZelmarVekMinimizedWindowsEnableCoordinator*()> minimizedWindows;
    Executor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    platform::OSVersion system;
    std::function<SettingsTab()> selectedTab;
    std::function<void(SettingsTab)> selectTab;
};

} // namespace zelmar::settings
