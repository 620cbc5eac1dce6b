/*
 * Adapts the platform's event taps to the pointer-tap interface: createTap registers a callback
 * with the shared facility and wraps the handle it gets back, and the wrapper forwards the later
 * calls for that handle. Each event passes through capture first, so the callback receives plain
 * values and not the platform's event object.
 */
#include "app/pointer/event_tap_pointer_taps.h"

#include <cmath>

namespace zelmar::app {

namespace {

class EventTapPointerTap final : public PassivePointerTap {
public:
    EventTapPointerTap(std::shared_ptr<platform::EventTaps> taps, std::shared_ptr<platform::EventTap> tap)
        : taps_(std::move(taps)), tap_(std::move(tap)) {}
    // Dropping the wrapper ends the tap, so its owner decides how long it lives. After an explicit
    // invalidate() the facility is asked again for the same handle.
    ~EventTapPointerTap() override { taps_->invalidate(tap_); }

    // The loop must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    bool addToRunLoop(RunLoop& loop) override { return taps_->addToRunLoop(tap_, loop.shared_from_this()); }
    void setEnabled(bool enabled) override { taps_->enable(tap_, enabled); }
    bool isEnabled() const override { return taps_->isEnabled(tap_); }
    void invalidate() override { taps_->invalidate(tap_); }

private:
    std::shared_ptr<platform::EventTaps> taps_;
    std::shared_ptr<platform::EventTap> tap_;
};

} // namespace

BackgroundPointerEvent EventTapPointerTaps::capture(std::uint32_t type, const platform::TapEvent& event) {
    BackgroundPointerEvent captured;
    captured.type = type;
    captured.location = event.location();
    captured.flags = event.flags().rawValue;
    const double nanoseconds = event.timestamp() * 1e9;
    // Seconds become whole nanoseconds: 1.5 gives 1500000000. Zero, negative, NaN and infinite
    // times give 0, because casting NaN, infinity or, say, -2.0 to an unsigned integer is
    // undefined.
    captured.timestamp = std::isfinite(nanoseconds) && nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds) : 0;
    captured.buttonNumber = event.integerField(platform::TapEventField::button);
    captured.clickCount = event.integerField(platform::TapEventField::clickState);
    captured.targetPID = static_cast<std::int32_t>(event.integerField(platform::TapEventField::targetPid));
    return captured;
}

std::unique_ptr<PassivePointerTap> EventTapPointerTaps::createTap(std::uint64_t mask, Callback callback) {
    platform::TapOptions options;
    options.location = platform::TapLocation::annotatedSession;
    options.placement = platform::TapPlacement::tail;
    options.option = platform::TapOption::listenOnly;
    options.mask = mask;
    std::shared_ptr<platform::EventTap> tap =
        taps_->createTap(options, [callback = std::move(callback)](std::uint32_t type, platform::TapEvent& event) {
            callback(type, capture(type, event));
            return platform::TapVerdict::pass;
        });
    // A tap the platform did not make is passed on as null, which the caller must check for.
    if (!tap) {
        return nullptr;
    }
    return std::make_unique<EventTapPointerTap>(taps_, std::move(tap));
}

} // namespace zelmar::app
