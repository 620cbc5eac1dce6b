#pragma once

// bindControllerCallbacks: installs, in a fixed order, the callbacks through which the composed
// components reach each other and the controller: the Trash state to the icon cache, the watcher's
// settling to the display directory, palettes, the first launch and editors, the Dock-menu
// concealment, the central model's customization requests, the companion's activation notice, and
// the updater's Dock-icon requirement.
//
// Every callback holds what it uses weakly (the controller through a weak_ptr, components through
// the controller), does nothing when it is gone and answers the neutral value where it must answer.
// The connections it makes are answered; the controller holds them and drops them when it goes.

#include "app/core/app_controller.h"

#include <memory>

namespace zelmar::app {

ScopedConnections bindControllerCallbacks(const std::shared_ptr<AppController>& controller);

} // namespace zelmar::app
