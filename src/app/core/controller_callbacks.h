#pragma once

// bindControllerCallbacks: installs, in a fixed order, the callbacks through which the composed
// components reach each other and the controller: the Trash state to the icon cache, the watcher's
// settling to the display directory, palettes and editors, the Dock position, display selection
// and pointer notices, the end of the reservation's initial preparation, the editor requests of
// the central model, folder contents and customization requests, the companion's frames and
// activation notice, and the updater's Dock-icon requirement.
//
// Every callback holds what it uses weakly (the controller through a weak_ptr, components through
// the controller), does nothing when it is gone and answers the neutral value where it must answer.
// The watcher's screen source is fixed at its construction (the reservation environment's
// snapshots).

#include "app/core/app_controller.h"

#include <memory>

namespace zelmar::app {

void bindControllerCallbacks(const std::shared_ptr<AppController>& controller);

} // namespace zelmar::app
