#pragma once

// InputEvent: one input event as our application receives it (the platform's NSEvent), and the
// vocabulary around it: event types with their numbers, event masks, modifier flags, mouse buttons
// and the key codes the system code names.
//
// - Type numbers, mask bits and flag bits are the platform's own, so masks written as numbers
//   (4164: left mouse up, left mouse dragged and flags changed) mean what they mean there.
// - Modifier flags: Shift 1<<17, Control 1<<18, Option 1<<19, Command 1<<20. On Linux keyboards
//   Ctrl is Control, Alt is Option and Super (Meta) is Command; a Control-click arrives as a
//   secondary (right) click that still carries the Control flag.
// - Timestamps are seconds on the uptime clock (the injected Clock's `now()`), so a test's manual
//   clock sets them.
// - Locations: `location` is in AppKit space (bottom left of the primary display, y up);
//   `locationInWindow` is in the window's own space (its frame's bottom left, y up). Window lists
//   and event taps speak window-server space instead and convert at their boundary.
// A plain value; copy it freely.

#include "platform/identifiers.h"

#include "foundation/geometry.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zelmar::platform {

enum class EventType : std::uint8_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    cursorUpdate = 17,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
};

// The case name ("leftMouseDown"); "unknown" for a number that is no case.
std::string_view eventTypeName(EventType type);

bool isMouseDown(EventType type);
bool isMouseUp(EventType type);
// Moved or dragged with any button.
bool isPointerMotion(EventType type);
// Every type that carries a pointer location: buttons, motion, tracking, scroll.
bool isPointerEvent(EventType type);

using EventMask = std::uint64_t;

constexpr EventMask eventMask(EventType type) {
    return EventMask{1} << static_cast<unsigned>(type);
}
constexpr EventMask eventMask(std::initializer_list<EventType> types) {
    EventMask mask = 0;
    for (const EventType type : types) {
        mask |= eventMask(type);
    }
    return mask;
}
constexpr bool maskMatches(EventMask mask, EventType type) {
    return (mask & eventMask(type)) != 0;
}
inline constexpr EventMask kAnyEventMask = ~EventMask{0};

struct ModifierFlags {
    static constexpr std::uint64_t capsLock = std::uint64_t{1} << 16;
    static constexpr std::uint64_t shift = std::uint64_t{1} << 17;
    static constexpr std::uint64_t control = std::uint64_t{1} << 18;
    static constexpr std::uint64_t option = std::uint64_t{1} << 19;
    static constexpr std::uint64_t command = std::uint64_t{1} << 20;
    static constexpr std::uint64_t numericPad = std::uint64_t{1} << 21;
    static constexpr std::uint64_t function = std::uint64_t{1} << 23;
    // The four keys the system code tells apart (0x1E0000).
    static constexpr std::uint64_t keyMask = shift | control | option | command;

    std::uint64_t rawValue = 0;

    constexpr bool contains(std::uint64_t flags) const { return (rawValue & flags) == flags; }
    // Only Shift, Control, Option and Command; Caps Lock, Fn and the keypad are ignored.
    constexpr ModifierFlags keys() const { return {rawValue & keyMask}; }
    constexpr bool operator==(const ModifierFlags&) const = default;
    // The keys held, in the order Shift, Control, Option, Command ("shift command"); "" when none.
    std::string description() const;
};

// Mouse button numbers.
struct MouseButton {
    static constexpr int left = 0;
    static constexpr int right = 1;
    static constexpr int middle = 2;
};

// pressedMouseButtons bits.
struct MouseButtonMask {
    static constexpr std::uint32_t left = 1U << 0;
    static constexpr std::uint32_t right = 1U << 1;
    static constexpr std::uint32_t middle = 1U << 2;
};

// Key codes of the keys the system code names (the platform's virtual key codes).
struct KeyCode {
    static constexpr std::uint16_t returnKey = 36;
    static constexpr std::uint16_t tab = 48;
    static constexpr std::uint16_t space = 49;
    static constexpr std::uint16_t deleteKey = 51;
    static constexpr std::uint16_t escape = 53;
    static constexpr std::uint16_t keypadEnter = 76;
    static constexpr std::uint16_t home = 115;
    static constexpr std::uint16_t pageUp = 116;
    static constexpr std::uint16_t forwardDelete = 117;
    static constexpr std::uint16_t end = 119;
    static constexpr std::uint16_t pageDown = 121;
    static constexpr std::uint16_t leftArrow = 123;
    static constexpr std::uint16_t rightArrow = 124;
    static constexpr std::uint16_t downArrow = 125;
    static constexpr std::uint16_t upArrow = 126;
    static constexpr std::uint16_t m = 46;
    static constexpr std::uint16_t two = 19;
    static constexpr std::uint16_t three = 20;
    static constexpr std::uint16_t four = 21;
    static constexpr std::uint16_t five = 23;
};

struct InputEvent {
    EventType type = EventType::mouseMoved;
    // Mouse events count up from 1 per mouse-down; other events carry the number of the event
    // they were made in.
    std::int64_t eventNumber = 0;
    // Seconds of uptime.
    double timestamp = 0;
    // The window the event is for; 0 when none (a global event, a key event with no key window).
    WindowNumber windowNumber = 0;
    // In the window's own space; equal to `location` when there is no window.
    Point locationInWindow;
    // In AppKit space.
    Point location;
    ModifierFlags modifierFlags;
    int buttonNumber = 0;
    int clickCount = 0;
    std::uint16_t keyCode = 0;
    std::string characters;
    std::string charactersIgnoringModifiers;
    bool isARepeat = false;
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    // Entered, exited and cursor-update events: the tracking area they are for (0 = none).
    std::uint64_t trackingNumber = 0;
    // The process that made the event when it was posted rather than typed or clicked (0 = the
    // hardware).
    Pid sourcePid = 0;

    bool operator==(const InputEvent&) const = default;
    // "leftMouseDown #3 at (x, y) window 7 clicks 1 flags command", for logs and test output.
    std::string description() const;
};

// Seconds of uptime, the unit of event timestamps.
template <typename Instant> double eventTimestamp(Instant instant) {
    return std::chrono::duration<double>(instant.time_since_epoch()).count();
}

} // namespace zelmar::platform
