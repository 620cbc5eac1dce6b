#pragma once

// EventTaps: taps on the window server's event stream (the platform's CGEventTap), for the session,
// the annotated session (after window targeting) or one process.
//
// - `createTap` answers a tap, or nothing when it cannot be made (no Accessibility or listen
//   permission). `addToRunLoop` installs its source in the common modes of a thread's run loop
//   (the tap thread); a null loop is the main thread. Until then the tap hears nothing.
// - The callback runs on that loop's thread, with the event type (or a disabled notice) and the
//   event. An active filter may change the event or swallow it; a listen-only tap's answer is
//   ignored. Results a tap wants on the main thread hop there through the main executor.
// - A tap is disabled by a slow callback (notice kTapDisabledByTimeout) or by user input
//   (kTapDisabledByUserInput); the notice reaches its callback, and `enable` may bring it back.
//   `enable` answers whether the tap is enabled afterwards, since re-enabling can fail.
// - `postToPid` hands an event to one process, as if typed there; the taps of that process see it.
// Any thread, except where said.

#include "platform/identifiers.h"
#include "platform/windows/input_event.h"

#include "foundation/async/executors/run_loop.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zelmar::platform {

inline constexpr std::uint32_t kTapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr std::uint32_t kTapDisabledByUserInput = 0xFFFFFFFF;

enum class TapLocation : std::uint8_t { session, annotatedSession, process };
enum class TapPlacement : std::uint8_t { head, tail };
enum class TapOption : std::uint8_t { activeFilter, listenOnly };
enum class TapVerdict : std::uint8_t { pass, swallow };

// The integer fields the system code reads and writes.
enum class TapEventField : std::uint32_t {
    clickState = 1,
    button = 3,
    autorepeat = 8,
    keyCode = 9,
    keyboardType = 10,
    targetPid = 40,
    userData = 42,
    windowNumber = 51,
    windowUnderPointer = 91,
    windowUnderPointerThatCanHandle = 92,
};

// One event as a tap sees it: window-server locations, flags, uptime and integer fields.
class TapEvent {
public:
    TapEvent(InputEvent event, double primaryHeight) : event_(std::move(event)), primaryHeight_(primaryHeight) {}

    // Window-server space.
    Point location() const { return windowServerPointFromAppKit(event_.location, primaryHeight_); }
    // AppKit space.
    Point unflippedLocation() const { return event_.location; }
    ModifierFlags flags() const { return event_.modifierFlags; }
    double timestamp() const { return event_.timestamp; }
    std::int64_t integerField(TapEventField field) const;
    void setIntegerField(TapEventField field, std::int64_t value);
    void setLocation(Point windowServerLocation) {
        event_.location = appKitPointFromWindowServer(windowServerLocation, primaryHeight_);
    }

    const InputEvent& event() const { return event_; }
    InputEvent& event() { return event_; }

private:
    struct Extra {
        TapEventField field = TapEventField::userData;
        std::int64_t value = 0;
    };
    // The fields with no place in the event that a tap can set.
    static constexpr std::size_t kExtraFields = 5;

    InputEvent event_;
    double primaryHeight_;
    // Fields with no place in the event (user data, keyboard type, target pid, the windows under
    // the pointer), in the order they were first set: a tap sees every event, so no allocation.
    std::array<Extra, kExtraFields> extra_{};
    std::size_t extraCount_ = 0;
};

struct TapOptions {
    TapLocation location = TapLocation::session;
    // The process of a process tap.
    Pid pid = 0;
    TapPlacement placement = TapPlacement::head;
    TapOption option = TapOption::listenOnly;
    EventMask mask = 0;
};

// A tap's handle; the facility that made it reads and changes it.
class EventTap {
public:
    virtual ~EventTap() = default;
};

class EventTaps {
public:
    using Callback = std::function<TapVerdict(std::uint32_t type, TapEvent& event)>;

    virtual ~EventTaps() = default;

    virtual std::shared_ptr<EventTap> createTap(TapOptions options, Callback callback) = 0;
    // False when the source could not be made.
    virtual bool addToRunLoop(const std::shared_ptr<EventTap>& tap, std::shared_ptr<RunLoop> loop) = 0;
    virtual bool enable(const std::shared_ptr<EventTap>& tap, bool enabled) = 0;
    virtual bool isEnabled(const std::shared_ptr<EventTap>& tap) const = 0;
    virtual void invalidate(const std::shared_ptr<EventTap>& tap) = 0;
    virtual bool postToPid(const InputEvent& event, Pid pid) = 0;
    virtual bool isSecureEventInputEnabled() const = 0;
};

} // namespace zelmar::platform
