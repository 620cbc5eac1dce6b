#pragma once

// The screenshot coordinator's access in the running program, and the applications it watches: the Dock reservation,
// held weakly, completes the masked Dock timing reload once its own pending and stopping work has settled, and asks for
// a pass afterwards. Capture observation is not part of this build: starting, updating and stopping it changes nothing,
// so protection is staged but no capture conceals the Dock. Main thread only.

#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"
#include "dock/reservation/dock_reservation_coordinator.h"
#include "platform/apps/running_applications.h"

#include <memory>

namespace zelmar::app {

ZelmarVekScreenshotCoordinator::Access
screenshotProtectionAccess(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation);
// Every running application that is not terminated and has a process.
ZelmarVekScreenshotCoordinator::Applications
screenshotRunningApplications(const platform::RunningApplications& applications);

} // namespace zelmar::app
