#pragma once

// The screenshot coordinator's access in the running program: the Dock reservation, held weakly,
// completes the masked Dock timing reload once its own pending and stopping work has settled, and
// asks for a pass afterwards. Capture observation is not part of this build: starting, updating
// and stopping it changes nothing, so protection is staged but no capture conceals the Dock.
// Main thread only.

#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"
#include "dock/reservation/dock_reservation_coordinator.h"

#include <memory>

namespace zelmar::app {

ZelmarVekScreenshotCoordinator::Access
screenshotProtectionAccess(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation);

} // namespace zelmar::app
