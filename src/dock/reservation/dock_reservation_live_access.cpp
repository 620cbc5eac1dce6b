#include "dock/reservation/dock_reservation_live_access.h"

#include "dock/reservation/dock_visibility.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

Task<void> sleepContinuously(Clock& clock, Duration duration) {
    co_await sleepUntil(clock, clock.continuousNow() + duration);
}

Task<void> sleepUntilInstant(Clock& clock, ContinuousInstant instant) {
    co_await sleepUntil(clock, instant);
}

Task<void> moveWith(std::shared_ptr<ZelmarVekDockDisplayMover> mover, platform::DisplayID display, Duration timeout) {
    co_await mover->move(display, timeout);
}

Task<void> showOn(std::shared_ptr<ZelmarVekDockMask> mask, std::vector<MaskPlacement> placements,
                  std::function<void()> committed) {
    for (const MaskPlacement& placement : placements) {
        const Expected<void, Error> shown = mask->show(placement.edge, placement.frame, placement.displayFrame);
        if (!shown) {
            throw shown.error();
        }
    }
    if (committed) {
        committed();
    }
    co_return;
}

} // namespace

std::optional<ZelmarVekDockReservationCoordinator::DockPlace> liveDockPlace(const DockNativeAccess& nativeAccess,
                                                                            const ScreenSource& screens) {
    const std::optional<DockNativeSnapshot> reading = nativeAccess.read ? nativeAccess.read() : std::nullopt;
    if (!reading || !isUsableDockFrame(reading->frame)) {
        return std::nullopt;
    }
    for (const DisplaySnapshot& display : screens.snapshots()) {
        if (const auto position = nativePosition(reading->orientation, reading->frame, display.frame)) {
            return ZelmarVekDockReservationCoordinator::DockPlace{display, DockGeometry{*position, reading->frame}};
        }
    }
    return std::nullopt;
}

ZelmarVekDockDisplayMover::Access liveMoverAccess(const DockReservationLiveInputs& inputs) {
    ZelmarVekDockDisplayMover::Access access;
    access.send = [service = inputs.dockService](platform::DisplayID display,
                                                 std::function<void(std::string)> onError) {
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

ZelmarVekDockReservationCoordinator::Access makeLiveAccess(DockReservationLiveInputs inputs) {
    Clock& clock = *inputs.clock;
    ZelmarVekDockReservationCoordinator::Access access;
    access.geometry = [native = inputs.nativeAccess, screens = inputs.screens] {
        return liveDockPlace(native, screens);
    };
    access.nativeDisplayID = liveMoverAccess(inputs).displayID;
    access.moveDock = [mover = inputs.mover](platform::DisplayID display, Duration timeout) {
        return moveWith(mover, display, timeout);
    };
    access.show = [mask = inputs.mask](std::vector<MaskPlacement> placements, std::function<void()> committed) {
        return showOn(mask, std::move(placements), std::move(committed));
    };
    access.hide = [mask = inputs.mask] { mask->hide(); };
    access.submitMaskGeometry = [mask = inputs.mask] { mask->commitGeometry(); };
    access.pointer = inputs.pointer;
    access.waitForHidden = [&clock, service = inputs.dockService] {
        return ZelmarVekDockVisibility::waitUntilHidden(clock, [service]() -> Expected<bool, Error> {
            if (!service) {
                return unexpected(
                    ZelmarVekDockVisibility::error(ZelmarVekDockVisibility::Failure::windowListUnavailable));
            }
            return service->windowsOnScreen();
        });
    };
    access.waitForGeometryRecovery = [&clock] { return sleepContinuously(clock, std::chrono::seconds(3)); };
    access.waitForSizeCorrection = [&clock] { return sleepContinuously(clock, std::chrono::seconds(1)); };
    access.logDepthWarning = [](std::string text) { Loggers::dock.notice("%{public}s", text); };
    access.waitForCleanupRetry = [&clock](Duration duration) { return sleepContinuously(clock, duration); };
    access.waitForCleanupCooldown = [&clock](ContinuousInstant instant) { return sleepUntilInstant(clock, instant); };
    access.now = [&clock] { return clock.continuousNow(); };
    return access;
}

} // namespace zelmar
