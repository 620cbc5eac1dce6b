#include "palette/window/pointer/space_reservation_pointer_monitor.h"

#include "foundation/logging/loggers.h"

#include <string>

namespace zelmar {

std::shared_ptr<ZelmarVekSpaceReservationPointerMonitor>
ZelmarVekSpaceReservationPointerMonitor::create(GlobalPointerMonitor& globalMonitor, Environment environment) {
    return std::shared_ptr<ZelmarVekSpaceReservationPointerMonitor>(
        new ZelmarVekSpaceReservationPointerMonitor(globalMonitor, std::move(environment)));
}

ZelmarVekSpaceReservationPointerMonitor::ZelmarVekSpaceReservationPointerMonitor(GlobalPointerMonitor& globalMonitor,
                                                                                 Environment environment)
    : globalMonitor_(globalMonitor), environment_(std::move(environment)) {}

ZelmarVekSpaceReservationPointerMonitor::~ZelmarVekSpaceReservationPointerMonitor() {
    setEnabled(false);
}

void ZelmarVekSpaceReservationPointerMonitor::setEnabled(bool enabled) {
    if (enabled == isEnabled_) {
        return;
    }
    isEnabled_ = enabled;
    Loggers::dock.debug("%{public}s observing the pointer's display for Dock reservation",
                        std::string(enabled ? "Started" : "Stopped"));
    const std::uint64_t generation = ++generation_;
    if (enabled) {
        startObserving(generation);
    } else {
        stopObserving();
    }
}

void ZelmarVekSpaceReservationPointerMonitor::stopObserving() {
    locationObservation_.reset();
    if (globalSubscription_) {
        globalMonitor_.unsubscribe(*globalSubscription_);
        globalSubscription_.reset();
    }
    if (localMonitor_) {
        if (environment_.removeLocalMonitor) {
            environment_.removeLocalMonitor(std::move(localMonitor_));
        }
        localMonitor_.reset();
    }
}

void ZelmarVekSpaceReservationPointerMonitor::startObserving(std::uint64_t generation) {
    const std::weak_ptr<ZelmarVekSpaceReservationPointerMonitor> weakSelf = weak_from_this();
    globalSubscription_ = globalMonitor_.subscribe(kEventMask, std::nullopt, std::nullopt,
                                                   [weakSelf, generation](GlobalPointerSample& sample) {
                                                       if (const auto self = weakSelf.lock()) {
                                                           self->handleGlobalSample(generation, sample);
                                                       }
                                                   });
    if (environment_.addLocalMonitor) {
        localMonitor_ =
            environment_.addLocalMonitor(kEventMask, [weakSelf, generation](const platform::InputEvent& event) {
                if (const auto self = weakSelf.lock()) {
                    self->handleLocalEvent(generation);
                }
                return std::optional<platform::InputEvent>(event);
            });
    }
    if (!localMonitor_) {
        Loggers::windows.error(
            "Unable to monitor local pointer events for macOS palette space reservation, event mask %{public}llu",
            kEventMask);
    }
    if (environment_.observeTrackingLocationChanges) {
        locationObservation_ = environment_.observeTrackingLocationChanges([weakSelf] {
            if (const auto self = weakSelf.lock()) {
                self->trackingLocationChanged();
            }
        });
    }
    if (isHeard() && environment_.pointerLocation) {
        pointerLocationChanged_.emit(environment_.pointerLocation());
    }
}

void ZelmarVekSpaceReservationPointerMonitor::handleGlobalSample(std::uint64_t generation,
                                                                 const GlobalPointerSample& sample) {
    if (isCurrent(generation)) {
        pointerLocationChanged_.emit(sample.point());
    }
}

void ZelmarVekSpaceReservationPointerMonitor::handleLocalEvent(std::uint64_t generation) {
    if (isCurrent(generation) && environment_.pointerLocation) {
        pointerLocationChanged_.emit(environment_.pointerLocation());
    }
}

void ZelmarVekSpaceReservationPointerMonitor::trackingLocationChanged() {
    if (isEnabled_ && isHeard() && environment_.pointerLocation) {
        pointerLocationChanged_.emit(environment_.pointerLocation());
    }
}

} // namespace zelmar
