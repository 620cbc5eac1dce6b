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

} // namespace zelmar::app
