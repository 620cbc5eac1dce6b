#include "app/core/screenshot_protection_access.h"

namespace zelmar::app {

ZelmarVekScreenshotCoordinator::Access
screenshotProtectionAccess(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation) {
    ZelmarVekScreenshotCoordinator::Access access;
    access.prepareTiming = [reservation = std::move(reservation)] {
        return ZelmarVekDockReservationCoordinator::prepareScreenshotTimingWhenSettled(reservation);
    };
    access.start = [](ZelmarVekScreenshotCoordinator::Applications) {};
    access.update = [](ZelmarVekScreenshotCoordinator::Applications) {};
    access.stop = [] {};
    return access;
}

ZelmarVekScreenshotCoordinator::Applications
screenshotRunningApplications(const platform::RunningApplications& applications) {
    ZelmarVekScreenshotCoordinator::Applications running;
    for (const platform::RunningApplicationRef& application : applications.runningApplications()) {
        if (!application->isTerminated && application->processIdentifier >= 1) {
            running.push_back(
                {application->processIdentifier, application->bundleIdentifier,
                 application->executablePath ? std::optional(application->executablePath->string()) : std::nullopt});
        }
    }
    return running;
}

} // namespace zelmar::app
