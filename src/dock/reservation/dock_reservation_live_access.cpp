/*
 * Builds the callables through which the reservation coordinator and the display mover reach the
 * Dock. Each is a closure over the given inputs, and the Dock's place is read afresh on each call.
 * The show, hide and geometry-flush closures for the reservation share one record of masks and
 * input frames. The screenshot, menu and hidden-Dock masks are instead made once and captured by
 * their own closures. The clock and main executor are held by reference or pointer, so both must
 * outlive the closures and their tasks.
 */
#include "dock/reservation/dock_reservation_live_access.h"

#include "dock/reservation/dock_visibility.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <map>
#include <set>
#include <utility>

namespace zelmar {

namespace {

// Turns the length into one fixed deadline on the continuous clock. The clock is a reference kept
// in the coroutine, so it must live until the task ends.
Task<void> sleepContinuously(Clock& clock, Duration duration) {
    co_await sleepUntil(clock, clock.continuousNow() + duration);
}

Task<void> sleepUntilInstant(Clock& clock, ContinuousInstant instant) {
    co_await sleepUntil(clock, instant);
}

// Taking the pointer by value puts a share of the mover in the coroutine frame, so the mover stays
// alive while the move is suspended even if the closure that started it is gone.
Task<void> moveWith(std::shared_ptr<ZelmarVekDockDisplayMover> mover, platform::DisplayID display, Duration timeout) {
    co_await mover->move(display, timeout);
}

// Flushes the mask's geometry itself once the show has finished; if the show throws, the flush is
// skipped. Reservation masks are not flushed in `showOn` but through `submitMaskGeometry`.
Task<void> showSingle(std::shared_ptr<ZelmarVekDockMask> mask, PaletteEdge edge, Rect frame, Rect displayFrame) {
    Task<void> shown = mask->show(edge, frame, displayFrame);
    co_await std::move(shown);
    mask->flushPendingGeometry();
}

// A missing service comes back as an error, not as `false`, so a caller can tell "can't be read"
// from "no windows on screen".
Expected<bool, Error> readWindows(const std::shared_ptr<platform::DockService>& service, bool menu) {
    if (!service) {
        return unexpected(ZelmarVekDockVisibility::error(ZelmarVekDockVisibility::Failure::windowListUnavailable));
    }
    return menu ? service->menuWindowsOnScreen() : service->windowsOnScreen();
}

// The reservation's masks, one per display, made when a display is first listed, and the input
// frames last given to the router.
struct MainMasks {
    ZelmarVekDockMask::Facilities facilities;
    // Dereferenced when `showOn` makes a mask, so it must be set before the first show.
    Executor* mainExecutor = nullptr;
    std::int32_t dockLevel = 0;
    std::shared_ptr<ZelmarVekDockMaskInputRouter> router;
    std::map<platform::DisplayID, std::shared_ptr<ZelmarVekDockMask>> byDisplay;
    // Replaced only after the listed masks have been shown. A show that fails earlier leaves the
    // old frames here, and the next show still covers them.
    std::vector<Rect> inputFrames;
};

// Turns the router's error value into an exception, which ends `showOn` at that point. Without a
// router nothing is routed and masks are still shown.
void routeOver(const MainMasks& masks, std::vector<Rect> frames) {
    if (!masks.router) {
        return;
    }
    if (const auto routed = masks.router->route(std::move(frames)); !routed) {
        throw routed.error();
    }
}

// While masks move, the Dock's input stays routed over both the old and the new areas.
Task<void> showOn(std::shared_ptr<MainMasks> masks, std::vector<MaskPlacement> placements,
                  std::function<void()> committed) {
    std::vector<Rect> inputFrames;
    for (const MaskPlacement& placement : placements) {
        inputFrames.push_back(placement.inputFrame);
    }
    // With old frames {A} and new frames {B}, the router first gets {A, B} and, once the masks are
    // in place, only {B}. An unchanged frame simply appears twice in the first list.
    std::vector<Rect> covering = masks->inputFrames;
    covering.insert(covering.end(), inputFrames.begin(), inputFrames.end());
    routeOver(*masks, std::move(covering));
    std::set<platform::DisplayID> listed;
    for (const MaskPlacement& placement : placements) {
        // Looking up a new display inserts an empty slot, which is filled right away so that no
        // null mask stays in the map.
        std::shared_ptr<ZelmarVekDockMask>& slot = masks->byDisplay[placement.displayID];
        if (!slot) {
            slot = std::make_shared<ZelmarVekDockMask>(masks->facilities, *masks->mainExecutor,
                                                       ZelmarVekDockMask::sourceLevel(masks->dockLevel),
                                                       ZelmarVekDockMask::receiverLevel(masks->dockLevel));
        }
        // The copy keeps the mask alive across the suspension below. `access.hide` can empty the
        // map meanwhile, after which the reference `slot` would dangle.
        const std::shared_ptr<ZelmarVekDockMask> mask = slot;
        Task<void> shown = mask->show(placement.edge, placement.frame, placement.displayFrame);
        co_await std::move(shown);
        // Checked after each display. If it throws, the masks shown so far stay in the map, and
        // dropping old masks, narrowing the input frames and calling `committed` are all skipped.
        checkCancellation();
        listed.insert(placement.displayID);
    }
    // Runs after the listed masks are up, so old masks go last. With masks on displays 1 and 2 and
    // a placement for 2 alone, the mask on 1 is hidden and dropped; an empty list drops them all.
    std::erase_if(masks->byDisplay, [&](auto& entry) {
        if (listed.contains(entry.first)) {
            return false;
        }
        entry.second->hide();
        return true;
    });
    // Copied, not moved, because the next line gives the vector itself to the router.
    masks->inputFrames = inputFrames;
    routeOver(*masks, std::move(inputFrames));
    if (committed) {
        committed();
    }
}

} // namespace

// The first display in snapshot order for which `nativePosition` finds an edge wins. An unset
// `read` function counts as no reading.
std::optional<ZelmarVekDockReservationCoordinator::DockPlace> liveDockPlace(const DockNativeAccess& nativeAccess,
                                                                            const ScreenSource& screens) {
    const std::optional<DockNativeSnapshot> reading = nativeAccess.read ? nativeAccess.read() : std::nullopt;
    if (!reading || !isUsableDockFrame(reading->frame) || reading->frame.isEmpty()) {
        return std::nullopt;
    }
    for (const DisplaySnapshot& display : screens.snapshots()) {
        if (const auto position = nativePosition(reading->orientation, reading->frame, display.frame)) {
            return ZelmarVekDockReservationCoordinator::DockPlace{display, DockGeometry{*position, reading->frame}};
        }
    }
    return std::nullopt;
}

// Tries only the named display: if the Dock's frame has no position on it, the result is none and
// the other displays are not searched.
std::optional<ZelmarVekDockReservationCoordinator::DockPlace>
liveScreenshotDockPlace(const DockNativeAccess& nativeAccess, const ScreenSource& screens,
                        std::optional<platform::DisplayID> displayID) {
    const std::optional<DockNativeSnapshot> reading = nativeAccess.read ? nativeAccess.read() : std::nullopt;
    if (!reading || !displayID) {
        return std::nullopt;
    }
    for (const DisplaySnapshot& display : screens.snapshots()) {
        if (display.directDisplayID != *displayID) {
            continue;
        }
        if (!isUsableDockFrame(reading->frame)) {
            return std::nullopt;
        }
        if (const auto position = nativePosition(reading->orientation, reading->frame, display.frame)) {
            return ZelmarVekDockReservationCoordinator::DockPlace{display, DockGeometry{*position, reading->frame}};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

ZelmarVekDockDisplayMover::Access liveMoverAccess(const DockReservationLiveInputs& inputs) {
    ZelmarVekDockDisplayMover::Access access;
    access.send = [service = inputs.dockService](platform::DisplayID display,
                                                 std::function<void(std::string)> onError) {
        // The error is reported before `send` returns, and the returned function is empty. Calling
        // an empty `std::function` throws, so a caller has to test it first.
        if (!service) {
            onError("The macOS Dock's display service is unavailable.");
            return std::function<void()>();
        }
        return service->sendDisplayMove(display, std::move(onError));
    };
    access.displayID = [native = inputs.nativeAccess,
                        screens = inputs.screens]() -> std::optional<platform::DisplayID> {
        const auto place = liveDockPlace(native, screens);
        return place ? std::optional(place->first.directDisplayID) : std::nullopt;
    };
    access.wait = [clock = inputs.clock](Duration duration) { return sleepContinuously(*clock, duration); };
    return access;
}

// `clock` and `mainExecutor` must be non-null, as both are dereferenced here. The service, mover
// and router are shared pointers whose closures keep them alive.
ZelmarVekDockReservationCoordinator::Access makeLiveAccess(DockReservationLiveInputs inputs) {
    Clock& clock = *inputs.clock;
    ZelmarVekDockReservationCoordinator::Access access;
    access.geometry = [native = inputs.nativeAccess, screens = inputs.screens] {
        return liveDockPlace(native, screens);
    };
    access.nativeDisplayID = liveMoverAccess(inputs).displayID;
    // Reads the Dock twice: `displayID()` takes one reading to name the display, then the geometry
    // comes from a second. If the first names no display, the result is none.
    access.screenshotGeometry = [native = inputs.nativeAccess, screens = inputs.screens,
                                 displayID = access.nativeDisplayID] {
        return liveScreenshotDockPlace(native, screens, displayID());
    };
    Executor& main = *inputs.mainExecutor;
    const std::int32_t dockLevel = inputs.dockWindowLevel;
    const auto makeMask = [&](std::int32_t source, std::int32_t receiver) {
        return std::make_shared<ZelmarVekDockMask>(inputs.maskFacilities, main, source, receiver);
    };
    // Uses the same levels as the reservation masks but is a separate object, so hiding either
    // leaves the other alone.
    const auto screenshotMask =
        makeMask(ZelmarVekDockMask::sourceLevel(dockLevel), ZelmarVekDockMask::receiverLevel(dockLevel));
    access.showScreenshotMask = [screenshotMask](Rect frame, PaletteEdge edge, Rect displayFrame) {
        return showSingle(screenshotMask, edge, frame, displayFrame);
    };
    access.hideScreenshotMask = [screenshotMask] { screenshotMask->hide(); };
    access.moveDock = [mover = inputs.mover](platform::DisplayID display, Duration timeout) {
        return moveWith(mover, display, timeout);
    };
    // Shared by `show`, `hide` and `submitMaskGeometry`, which therefore see the same masks. It
    // starts without masks; `showOn` adds them per display.
    const auto masks = std::make_shared<MainMasks>();
    masks->facilities = inputs.maskFacilities;
    masks->mainExecutor = &main;
    masks->dockLevel = dockLevel;
    masks->router = inputs.inputRouter;
    access.show = [masks](std::vector<MaskPlacement> placements, std::function<void()> committed) {
        return showOn(masks, std::move(placements), std::move(committed));
    };
    access.hide = [masks] {
        // The exchange empties the shared map before any mask is hidden, so the loop walks its own
        // detached map and can't be upset by changes to the shared one.
        for (const auto& [display, mask] : std::exchange(masks->byDisplay, {})) {
            mask->hide();
        }
        // Without this the next show would route input over areas whose masks are gone.
        masks->inputFrames.clear();
        if (masks->router) {
            masks->router->stop();
        }
    };
    access.observeInputRoutingFailure =
        [router = inputs.inputRouter](std::function<void(ZelmarVekDockMaskInputRouter::Failure)> handler) {
            return router ? router->observeRoutingFailure(std::move(handler)) : std::function<void()>();
        };
    access.submitMaskGeometry = [masks] {
        for (const auto& [display, mask] : masks->byDisplay) {
            if (mask->hasPendingGeometry()) {
                mask->flushPendingGeometry();
            }
        }
    };
    access.pointer = inputs.pointer;
    // The flag given to `waitUntilHidden` and the one given to `readWindows` must agree: `false`
    // for the Dock's windows here, `true` for its menus below.
    access.waitForHidden = [&clock, service = inputs.dockService] {
        return ZelmarVekDockVisibility::waitUntilHidden(clock, false,
                                                        [service] { return readWindows(service, false); });
    };
    access.waitForMenuHidden = [&clock, service = inputs.dockService] {
        return ZelmarVekDockVisibility::waitUntilHidden(clock, true, [service] { return readWindows(service, true); });
    };
    // A Dock menu is shown above the Dock and its mask, so its mask lies above both.
    const auto menuMask = makeMask(100, 102);
    // The edge is fixed to bottom, since the callable takes none from its caller.
    access.showMenuMask = [menuMask](Rect frame, Rect displayFrame) {
        return showSingle(menuMask, PaletteEdge::bottom, frame, displayFrame);
    };
    access.hideMenuMask = [menuMask] { menuMask->hide(); };
    // Without a service, auto-hide reads as unknown, the window check as an error and the frames
    // as an empty list. None of these claims that the Dock is hidden.
    access.hiddenDockDisplay = [service = inputs.dockService, screens = inputs.screens] {
        ZelmarVekDockVisibility::HiddenDockReading reading;
        reading.autoHideEnabled = [service] { return service ? service->autoHideEnabled() : std::nullopt; };
        reading.windowsOnScreen = [service] { return readWindows(service, false); };
        reading.windowFrames = [service] { return service ? service->windowFrames() : std::vector<Rect>(); };
        return ZelmarVekDockVisibility::hiddenDockDisplay(reading, screens.snapshots());
    };
    const auto hiddenDockMask =
        makeMask(ZelmarVekDockMask::sourceLevel(dockLevel), ZelmarVekDockMask::receiverLevel(dockLevel));
    access.showHiddenDockMask = [hiddenDockMask](Rect frame, Rect displayFrame) {
        return showSingle(hiddenDockMask, PaletteEdge::bottom, frame, displayFrame);
    };
    access.hideHiddenDockMask = [hiddenDockMask] { hiddenDockMask->hide(); };
    access.waitForGeometryRecovery = [&clock] { return sleepContinuously(clock, std::chrono::seconds(3)); };
    access.waitForSizeCorrection = [&clock] { return sleepContinuously(clock, std::chrono::seconds(1)); };
    access.waitForEditingSizeToSettle = [&clock](Duration duration) { return sleepContinuously(clock, duration); };
    access.logDepthWarning = [](std::string text) { Loggers::dock.error("%{public}s", text); };
    access.waitForCleanupRetry = [&clock](Duration duration) { return sleepContinuously(clock, duration); };
    // Takes a deadline, not a length, so time already spent counts towards the cooldown. The
    // instant must come from the same clock that `now` reads.
    access.waitForCleanupCooldown = [&clock](ContinuousInstant instant) { return sleepUntilInstant(clock, instant); };
    access.now = [&clock] { return clock.continuousNow(); };
    return access;
}

} // namespace zelmar
