#pragma once

// OwnWindow: one of our windows as system code drives it, without naming the toolkit that draws it.
// The Qt glue's Panel is one; the simulated Mac's RegisteredWindow (a window that only stands in
// the window registry) is another, so controllers run the same way in the program and in tests.
//
// - Every setter writes the state through to the window registry at once; `state()` is what the
//   registry holds for the window.
// - Ordering follows the registry: `orderFront` shows at the front of the level, `orderBack` at the
//   back, `order` relative to another window, `orderOut` hides. `orderFrontRegardless` shows in
//   front even while the application is inactive, which every one of our windows may.
// - `makeKeyAndOrderFront` also makes the window the application's key window: key events go to
//   it.
// - Child windows stand above or below their parent and move with it.
// - `setEventHandler` receives the events the platform sends to the window (its sendEvent: hook).
// Main thread only.

#include "platform/windows/input_event.h"
#include "platform/windows/window_registry.h"

#include <cstdint>
#include <functional>

namespace zelmar::platform {

class OwnWindow {
public:
    virtual ~OwnWindow() = default;

    virtual WindowNumber windowNumber() const = 0;
    virtual const OwnWindowState& state() const = 0;

    virtual void setLevel(std::int32_t level) = 0;
    // AppKit space.
    virtual void setFrame(Rect frame) = 0;
    virtual void setAlphaValue(double alpha) = 0;
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    virtual void setCollectionBehavior(std::uint64_t behavior) = 0;

    virtual void orderFront() = 0;
    virtual void orderFrontRegardless() { orderFront(); }
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderBack() = 0;
    virtual void order(WindowOrdering ordering, WindowNumber relativeTo) = 0;
    virtual void orderOut() = 0;

    virtual bool addChildWindow(OwnWindow& child, WindowOrdering ordering) = 0;
    virtual void removeChildWindow(OwnWindow& child) = 0;

    virtual void setEventHandler(std::function<void(const InputEvent&)> handler) = 0;

    std::int32_t level() const { return state().level; }
    Rect frame() const { return state().frame; }
    double alphaValue() const { return state().alpha; }
    bool ignoresMouseEvents() const { return state().ignoresMouseEvents; }
    std::uint64_t collectionBehavior() const { return state().collectionBehavior; }
    bool isVisible() const { return state().isVisible; }
};

} // namespace zelmar::platform
