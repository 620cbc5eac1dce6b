#pragma once

// Stand-ins for the software updater, the minimization coordinator and its hooks, the background-stop
// coordinator, the minimized-windows enable coordinator and the palette accessibility monitor. They
// keep the state and the bound callbacks the application controller relies on.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "model/palettes/palette_configuration.h"

#include "foundation/async/task.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmar::app::stand_in {

class Updater {
public:
    explicit Updater(std::string bundleIdentifier)
        : bundleIdentifier(std::move(bundleIdentifier)), isEnabled(this->bundleIdentifier == "co.orvento.ZelmarVek") {}

    std::string bundleIdentifier;
    bool isEnabled = false;
    std::function<void(bool)> onDockIconRequirementChanged;
    Lifecycle lifecycle;
    void start() { lifecycle.start(); }
};

class MinimizationCoordinator {
public:
    Lifecycle lifecycle;
    int updates = 0;
    int permissionRefreshes = 0;
    bool isActive() const { return lifecycle.isActive(); }
    void start() { lifecycle.start(); }
    void stop() { lifecycle.stop(); }
    void update() { ++updates; }
    void refreshPermissions() { ++permissionRefreshes; }
};

class BackgroundStopCoordinator {
public:
    // Runs an operation while the Dock's menu is concealed.
    std::function<Task<void>(std::function<Task<void>()>)> withDockMenuConcealed;
};

class MinimizedWindowsEnableCoordinator {
public:
    // Imported configurations keep their minimize features only while those are enabled.
    PaletteConfiguration gateImportedConfiguration(PaletteConfiguration configuration) const { return configuration; }
};

class PaletteAccessibilityMonitor {
public:
    std::function<void()> showWarning;
    std::function<void()> accessGranted;
    int updates = 0;
    void update() { ++updates; }
};

// The Accessibility permission windows' process-wide Dock-icon hook.
class AccessibilityPermissionHook {
public:
    std::function<void(bool)> setDockIconRequired;
};

} // namespace zelmar::app::stand_in
