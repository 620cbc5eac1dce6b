#pragma once

// Stand-ins for the minimization coordinator and its hooks. They keep the state and the bound
// callbacks the application controller relies on.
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

} // namespace zelmar::app::stand_in
