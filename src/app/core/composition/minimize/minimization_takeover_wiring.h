#pragma once

// How the minimization coordinator reaches the Dock's minimize-effect takeover: it has demand while
// a stored palette shows minimized windows and both permissions are granted, asks the Dock settings
// controller for the takeover, and is updated when the stored palettes change or the Dock's
// readiness does. `updateLater` runs the coordinator's update from a job of its own.

#include "app/core/app_components.h"
#include "app/core/stand_ins/system_services.h"
#include "foundation/observation/observation_handle.h"

#include <functional>

namespace zelmar::app {

ObservationHandle wireMinimizationTakeover(stand_in::MinimizationCoordinator& coordinator, AppComponents& components,
                                           MainExecutor& main, std::function<void()> updateLater);

} // namespace zelmar::app
