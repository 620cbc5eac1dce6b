#pragma once

// WindowRegistry: where our own windows stand in the window server's registry, beside every other
// application's. Each real window we show registers once and mirrors its state there, so that the
// window list, "window at point", pointer input and event taps see our windows as the platform's
// window server would.
//
// - `registerWindow` answers the window's number (never 0); `update` mirrors a changed state; a
//   level change puts the window at the front of its new level.
// - `order` puts a window directly above or below another of the same level, or at the front or
//   back of its own level (`relativeTo` 0); it also shows the window.
// - Child windows stand directly above or below their parent, move with it and are hidden with it.
// - `makeKey` makes one of our windows the key window (unknown numbers are ignored).
// - `ownWindowsFrontToBack` is our windows in the registry's order, shown or not; `orderChanged`
//   fires after every change of that order, so the glue can restack the real windows.
// - `isOnActiveSpace` tells whether one of our windows is on its display's active Space (a window
//   excluded from full-screen Spaces is not while its display shows one); `occlusionStateChanged`
//   names a window of ours whose occlusion changed, as when its display enters or leaves a
//   full-screen Space. A registry without Spaces keeps every window on the active one.
// Main thread only.

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/observation/signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform {

// The collection behaviour bits the system code uses.
struct WindowCollectionBehavior {
    static constexpr std::uint64_t canJoinAllSpaces = 1U << 0;
    static constexpr std::uint64_t moveToActiveSpace = 1U << 1;
    static constexpr std::uint64_t transient = 1U << 3;
    static constexpr std::uint64_t stationary = 1U << 4;
    static constexpr std::uint64_t ignoresCycle = 1U << 6;
    static constexpr std::uint64_t fullScreenAuxiliary = 1U << 8;
    static constexpr std::uint64_t fullScreenNone = 1U << 9;
    static constexpr std::uint64_t fullScreenDisallowsTiling = 1U << 18;
};

// A window whose content is a backdrop joined to a named group, as the Dock mask's panels are:
// every member shows what lies behind the group's lowest member, within its `visibleFrame`
// (AppKit space).
struct WindowBackdrop {
    std::string groupName;
    Rect visibleFrame;

    bool operator==(const WindowBackdrop&) const = default;
};

struct OwnWindowState {
    std::int32_t level = 0;
    // AppKit space.
    Rect frame;
    double alpha = 1;
    bool isVisible = false;
    bool ignoresMouseEvents = false;
    std::uint64_t collectionBehavior = 0;
    // A click on it leaves the application inactive.
    bool isNonActivating = false;
    std::string title;
    std::optional<WindowBackdrop> backdrop{};

    bool operator==(const OwnWindowState&) const = default;
};

enum class WindowOrdering : std::int8_t { below = -1, above = 1 };

class WindowRegistry {
public:
    virtual ~WindowRegistry() = default;

    virtual WindowNumber registerWindow(const OwnWindowState& state) = 0;
    virtual void update(WindowNumber number, const OwnWindowState& state) = 0;
    virtual void unregisterWindow(WindowNumber number) = 0;
    virtual void order(WindowNumber number, WindowOrdering ordering, WindowNumber relativeTo = 0) = 0;
    // False when the two cannot be joined (unknown, the same window, or a cycle).
    virtual bool addChildWindow(WindowNumber parent, WindowNumber child, WindowOrdering ordering) = 0;
    virtual void removeChildWindow(WindowNumber parent, WindowNumber child) = 0;
    virtual void makeKey(WindowNumber number) = 0;

    virtual std::vector<WindowNumber> ownWindowsFrontToBack() const = 0;
    // Our process's pid as the registry records it (the owner of our windows).
    virtual Pid ownPid() const = 0;
    // Whether our application is the active one (a click on a non-activating panel leaves it so).
    virtual bool isApplicationActive() const = 0;
    virtual Signal<>& orderChanged() = 0;

    virtual bool isOnActiveSpace(WindowNumber) const { return true; }
    virtual Signal<WindowNumber>& occlusionStateChanged() { return occlusionStateChanged_; }

private:
    Signal<WindowNumber> occlusionStateChanged_;
};

class WindowServer;

// Our window frontmost at an AppKit point (0 when the frontmost window there is another
// application's, or there is none): the drag engine's window locator.
WindowNumber ownWindowAt(const WindowServer& server, const WindowRegistry& registry, Point location);

} // namespace zelmar::platform
