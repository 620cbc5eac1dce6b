#pragma once

// PointerInput: the pointer and keyboard as our application sees them: their state, event monitors,
// tracking areas and cursors.
//
// - State (`mouseLocation` in AppKit space, `pressedMouseButtons`, `modifierFlags`, `currentEvent`)
//   follows every event that reached us, ours or, through the window server, another
//   application's.
// - Local monitors see the events meant for our windows, in the order they were added, before the
//   window does; a handler answers the event to pass on (possibly changed) or nothing to swallow it.
//   Global monitors see the events meant for other applications, and cannot change them. Either
//   kind may fail to install: the answer is then nothing, and the caller falls back.
// - Tracking areas are rectangles in a window's own space (its bottom left, y up). The owner hears
//   mouseEntered and mouseExited (option 0x1), mouseMoved while inside (0x2, dragged events only
//   with 0x400) and cursorUpdate on entering (0x4); every such event carries the area's number.
// - Cursors: `setCursor` replaces the top of the stack; `pushCursor` and `popCursor` nest;
//   `restoreCursorIfPushed` pops only what a push left. They work during drags too.
// - Events for our windows that no tracking loop takes go to the window's handler, which answers
//   whether it passed the event on to the window's views (AppKit's inherited sendEvent:); what a
//   monitor swallowed or the window kept (a drag it tracks itself) reaches none of its views.
// Main thread only.

#include "platform/windows/input_event.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zelmar::platform {

using MonitorToken = std::uint64_t;
using TrackingAreaNumber = std::uint64_t;

struct TrackingAreaOptions {
    static constexpr std::uint32_t mouseEnteredAndExited = 0x1;
    static constexpr std::uint32_t mouseMoved = 0x2;
    static constexpr std::uint32_t cursorUpdate = 0x4;
    static constexpr std::uint32_t activeAlways = 0x80;
    static constexpr std::uint32_t inVisibleRect = 0x200;
    static constexpr std::uint32_t enabledDuringMouseDrag = 0x400;
};

enum class Cursor : std::uint8_t {
    arrow,
    openHand,
    closedHand,
    pointingHand,
    resizeLeft,
    resizeRight,
    resizeLeftRight,
    resizeUp,
    resizeDown,
    resizeUpDown,
    operationNotAllowed,
};

class PointerInput {
public:
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;
    using GlobalHandler = std::function<void(const InputEvent&)>;
    using EventHandler = std::function<void(const InputEvent&)>;
    using WindowHandler = std::function<bool(const InputEvent&)>;

    virtual ~PointerInput() = default;

    virtual Point mouseLocation() const = 0;
    virtual std::uint32_t pressedMouseButtons() const = 0;
    virtual ModifierFlags modifierFlags() const = 0;
    virtual std::optional<InputEvent> currentEvent() const = 0;

    virtual std::optional<MonitorToken> addLocalMonitor(EventMask mask, LocalHandler handler) = 0;
    virtual std::optional<MonitorToken> addGlobalMonitor(EventMask mask, GlobalHandler handler) = 0;
    virtual void removeMonitor(MonitorToken token) = 0;

    virtual TrackingAreaNumber addTrackingArea(WindowNumber window, Rect rect, std::uint32_t options,
                                               EventHandler owner) = 0;
    virtual void removeTrackingArea(TrackingAreaNumber number) = 0;

    virtual void setCursor(Cursor cursor) = 0;
    virtual void pushCursor(Cursor cursor) = 0;
    virtual void popCursor() = 0;
    virtual void restoreCursorIfPushed() = 0;
    virtual Cursor currentCursor() const = 0;

    // An empty handler detaches the window.
    virtual void setWindowHandler(WindowNumber window, WindowHandler handler) = 0;
};

} // namespace zelmar::platform
