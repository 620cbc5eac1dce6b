#pragma once

// The screenshot coordinator's access in the running program, and the applications it watches: the Dock reservation,
// held weakly, completes the masked Dock timing reload once its own pending and stopping work has settled, and asks for
// a pass afterwards. Capture observation is the screenshot monitor, which the access owns: it watches the host's
// processes, shortcuts and screenshot applications, and a capture it finds hides the concealed Dock at once through the
// Dock settings. Main thread only.

#include "dock/preferences/controller/zelmar_vek_dock_settings_controller.h"
#include "dock/presentation/screenshots/zelmar_vek_screenshot_coordinator.h"
#include "dock/presentation/screenshots/zelmar_vek_screenshot_monitor.h"
#include "dock/reservation/dock_reservation_coordinator.h"
#include "platform/apps/running_applications.h"
#include "platform/host.h"

#include <memory>

namespace zelmar::app {

ZelmarVekScreenshotCoordinator::Access
screenshotProtectionAccess(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                           std::shared_ptr<ZelmarVekScreenshotMonitor> monitor);
// The monitor over the host's facilities, reporting to the Dock settings (held weakly).
std::shared_ptr<ZelmarVekScreenshotMonitor>
makeScreenshotMonitor(const platform::Host& host, std::weak_ptr<ZelmarVekDockSettingsController> dockSettings,
                      Clock& clock, Executor& mainExecutor);
// Every running application that is not terminated and has a process.
ZelmarVekScreenshotCoordinator::Applications
screenshotRunningApplications(const platform::RunningApplications& applications);

} // namespace zelmar::app
