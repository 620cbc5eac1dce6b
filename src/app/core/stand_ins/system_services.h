#pragma once

// Stand-ins for the minimization coordinator and its hooks, the background-stop coordinator and the
// minimized-windows enable coordinator. They keep the state and the bound callbacks the
// application controller relies on.
// Main thread only.

#include "app/core/stand_ins/lifecycle.h"

#include "model/palettes/palette_configuration.h"

#include "platform/system/permissions.h"

#include "foundation/async/task.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::app::stand_in {

// Asks for the takeover of the Dock's minimize effect while there is demand for minimized windows
// (`hasDemand`) and keeps whether the Dock is ready for interception.
class MinimizationCoordinator {
public:
    Lifecycle lifecycle;
    int updates = 0;
    int permissionRefreshes = 0;
    std::function<bool()> hasDemand;
    // Answers whether the takeover is in force.
    std::function<bool(bool requested)> requestTakeover;
    bool dockIsReady = false;
    bool isActive() const { return lifecycle.isActive(); }
    void start() { lifecycle.start(); }
    void stop() { lifecycle.stop(); }
    void update() {
        ++updates;
        if (isActive() && requestTakeover) {
            dockIsReady = requestTakeover(hasDemand && hasDemand());
        }
    }
    void refreshPermissions() { ++permissionRefreshes; }
};

class BackgroundStopCoordinator {
public:
    // Runs an operation while the Dock's menu is concealed.
    std::function<Task<void>(std::function<Task<void>()>)> withDockMenuConcealed;
};

// Minimized windows need Screen Recording and Accessibility. An imported or template configuration
// that shows them while either is missing is made without them, and its palette is queued to get
// them back once both permissions are there (`refreshPermissions`, on activation and on a grant).
class MinimizedWindowsEnableCoordinator {
public:
    explicit MinimizedWindowsEnableCoordinator(std::shared_ptr<const platform::Permissions> permissions)
        : permissions_(std::move(permissions)) {}

    PaletteConfiguration gateImportedConfiguration(PaletteConfiguration configuration) {
        refreshPermissions();
        if (configuration.showsMinimizedWindows && !hasPermissions()) {
            configuration.showsMinimizedWindows = false;
            if (std::find(queued_.begin(), queued_.end(), configuration.id) == queued_.end()) {
                queued_.push_back(configuration.id);
            }
        }
        return configuration;
    }
    // Hands the queued palettes to `enableMinimizedWindows` once both permissions are granted.
    void refreshPermissions() {
        screenRecording_ = permissions_->preflightScreenCapture();
        accessibility_ = permissions_->isAccessibilityTrusted();
        if (!hasPermissions() || queued_.empty() || !enableMinimizedWindows) {
            return;
        }
        for (const Uuid& paletteID : std::exchange(queued_, {})) {
            enableMinimizedWindows(paletteID);
        }
    }
    bool hasPermissions() const { return screenRecording_ && accessibility_; }
    const std::vector<Uuid>& queuedEnableRequests() const { return queued_; }

    // Turns a palette's minimized windows on; a palette that is gone is skipped.
    std::function<void(const Uuid&)> enableMinimizedWindows;

private:
    std::shared_ptr<const platform::Permissions> permissions_;
    bool screenRecording_ = false;
    bool accessibility_ = false;
    std::vector<Uuid> queued_;
};

} // namespace zelmar::app::stand_in
