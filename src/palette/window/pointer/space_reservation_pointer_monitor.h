#pragma once

// ZelmarVekSpaceReservationPointerMonitor: reports where the pointer is whenever that may have
// changed, so that the Dock reservation can follow the display the pointer dwells on: on every
// pointer button or motion event anywhere (global subscription) and in our own windows (local
// monitor), when one of our menus closes or one of our windows moves, and once when switched on.
// It only reports; its owner decides what the location means.
//
// - `setEnabled` with the current value does nothing at all.
// - Every switch starts a new generation; callbacks of an earlier one do nothing.
// - Local events are always passed on unchanged.
// Main thread only. Going away switches it off.

#include "palette/window/pointer/global_pointer_monitor.h"

#include "platform/windows/input_event.h"

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar {

class ZelmarVekSpaceReservationPointerMonitor
    : public std::enable_shared_from_this<ZelmarVekSpaceReservationPointerMonitor> {
public:
    // Buttons and motion: event types 1 to 7 and 25 to 27.
    static constexpr std::uint64_t kEventMask = 0xE0000FE;

    struct Environment {
        using Token = std::shared_ptr<void>;
        // The platform's local monitor of our own windows' events; a null token when none was made.
        std::function<Token(std::uint64_t mask,
                            std::function<std::optional<platform::InputEvent>(const platform::InputEvent&)>)>
            addLocalMonitor;
        std::function<void(Token)> removeLocalMonitor;
        // Global screen space, y up.
        std::function<Point()> pointerLocation;
        // Calls the callback when one of our menus ends tracking or one of our windows moves, until
        // the returned handle is dropped.
        std::function<Token(std::function<void()>)> observeTrackingLocationChanges;
    };

    static std::shared_ptr<ZelmarVekSpaceReservationPointerMonitor> create(GlobalPointerMonitor& globalMonitor,
                                                                           Environment environment);
    ~ZelmarVekSpaceReservationPointerMonitor();
    ZelmarVekSpaceReservationPointerMonitor(const ZelmarVekSpaceReservationPointerMonitor&) = delete;
    ZelmarVekSpaceReservationPointerMonitor& operator=(const ZelmarVekSpaceReservationPointerMonitor&) = delete;

    // Where the pointer is, whenever that may have changed; nothing is asked of the pointer while
    // nobody listens.
    Signal<Point>& pointerLocationChanged() { return pointerLocationChanged_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return isEnabled_; }
    void trackingLocationChanged();

private:
    ZelmarVekSpaceReservationPointerMonitor(GlobalPointerMonitor& globalMonitor, Environment environment);

    void stopObserving();
    void startObserving(std::uint64_t generation);
    void handleGlobalSample(std::uint64_t generation, const GlobalPointerSample& sample);
    void handleLocalEvent(std::uint64_t generation);
    bool isCurrent(std::uint64_t generation) const { return isEnabled_ && generation_ == generation && isHeard(); }
    bool isHeard() const { return pointerLocationChanged_.connectionCount() > 0; }

    Signal<Point> pointerLocationChanged_;
    bool isEnabled_ = false;
    GlobalPointerMonitor& globalMonitor_;
    Environment environment_;
    std::optional<Uuid> globalSubscription_;
    Environment::Token localMonitor_;
    Environment::Token locationObservation_;
    std::uint64_t generation_ = 0;
};

} // namespace zelmar
