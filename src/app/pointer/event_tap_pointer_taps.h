#pragma once

// EventTapPointerTaps: the passive pointer taps of the global pointer monitor on the platform's
// event taps: listen-only taps on the annotated session, appended at the tail, whose events are
// captured as plain values on the tap thread.
// Any thread, as the platform's event taps; the facility outlives every tap made here.

#include "palette/window/pointer/passive_pointer_taps.h"

#include "platform/input/event_taps.h"

#include <memory>

namespace zelmar::app {

class EventTapPointerTaps final : public PassivePointerTaps {
public:
    explicit EventTapPointerTaps(std::shared_ptr<platform::EventTaps> taps) : taps_(std::move(taps)) {}

    std::unique_ptr<PassivePointerTap> createTap(std::uint64_t mask, Callback callback) override;

    // The tap's view of one event as the pointer thread keeps it.
    static BackgroundPointerEvent capture(std::uint32_t type, const platform::TapEvent& event);

private:
    std::shared_ptr<platform::EventTaps> taps_;
};

} // namespace zelmar::app
