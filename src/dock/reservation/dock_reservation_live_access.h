#pragma once

// The coordinator's operations on the real Dock: its geometry through the window server's private
// calls, its move through the Dock's move service and the display mover, its visibility and its
// menus through the window list, the reservation mask and the record's own screenshot, menu and
// hidden-Dock masks, the input routing over the reservation masks, the pointer and the continuous
// clock (recovery waits of 3 s, size corrections of 1 s).

#include "dock/reservation/dock_display_mover.h"
#include "dock/reservation/dock_reservation_coordinator.h"

#include "dock/mask/dock_mask.h"
#include "dock/mask/routing/dock_mask_input_router.h"

#include "display/dock_geometry.h"
#include "display/screen_source.h"

#include "platform/dock/dock_service.h"

#include "foundation/async/clocks/clock.h"

#include <functional>
#include <memory>

namespace zelmar {

struct DockReservationLiveInputs {
    Executor* mainExecutor = nullptr;
    Clock* clock = nullptr;
    DockNativeAccess nativeAccess;
    ScreenSource screens;
    std::shared_ptr<platform::DockService> dockService;
    std::shared_ptr<ZelmarVekDockDisplayMover> mover;
    std::function<Point()> pointer;
    // What the masks are made of, and the Dock's window level they stand around.
    ZelmarVekDockMask::Facilities maskFacilities;
    std::int32_t dockWindowLevel = 0;
    // The process's one input router, which the reservation masks route the Dock's input through.
    std::shared_ptr<ZelmarVekDockMaskInputRouter> inputRouter;
};

// The display the Dock's published rectangle touches on its edge; none when it can't be told or
// the rectangle is empty.
std::optional<ZelmarVekDockReservationCoordinator::DockPlace> liveDockPlace(const DockNativeAccess& nativeAccess,
                                                                            const ScreenSource& screens);
// The Dock's geometry on the display `displayID` names, an empty rectangle accepted.
std::optional<ZelmarVekDockReservationCoordinator::DockPlace>
liveScreenshotDockPlace(const DockNativeAccess& nativeAccess, const ScreenSource& screens,
                        std::optional<platform::DisplayID> displayID);
// The mover's operations on the Dock's move service, its published place and the clock.
ZelmarVekDockDisplayMover::Access liveMoverAccess(const DockReservationLiveInputs& inputs);
ZelmarVekDockReservationCoordinator::Access makeLiveAccess(DockReservationLiveInputs inputs);

} // namespace zelmar
