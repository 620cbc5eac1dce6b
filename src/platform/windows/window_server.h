#pragma once

// WindowServer: the window server's list of every window, front to back, in Core Graphics space
// (origin at the top left of the primary display, y down). Safe from any thread.
//
// - `copyWindowInfo` answers one loosely typed dictionary per window under the keys below, so a
//   missing or mistyped value stays visible to the caller: the number, owner pid, bounds
//   dictionary {X, Y, Width, Height}, on-screen flag (Boolean or number), layer, names and alpha.
// - No list at all (the server could not be asked) is nothing, which callers report as a failure;
//   an empty list is a valid answer.
// - `copyWindowDescriptions` answers the same entries for the windows named.
// - `windowNumberAt` and `windowNumbers` answer for every window, ours and other applications',
//   from the same registry as the list: the frontmost on-screen window under an AppKit point that
//   takes mouse events (searching behind `below` when it is not 0), and the on-screen windows front
//   to back.
// - Window levels are the platform's numbers: `windowLevel(key)` is constant.
// - `windowImageCall` is the window-list image call, looked up by name, so it may be missing (empty):
//   called with a window number, it answers a copy of that window alone at its bounds, in pixels of
//   its display, or nothing. A copy may show a window not fully drawn yet. Safe from any thread; it
//   may block.
// - `spacesForWindowsCall` is the private Space membership call, looked up by name (empty when
//   missing): asked with window numbers (for every kind of Space), it answers the raw value, a
//   list of the Space numbers those windows are on, or nothing when the call failed. The value is
//   not checked: it may be of any kind.

#include "platform/identifiers.h"

#include "foundation/geometry.h"
#include "foundation/image/image.h"
#include "foundation/plist/plist_value.h"

#include <cstdint>
#include <limits>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zelmar::platform {

inline constexpr std::string_view kCGWindowNumber = "kCGWindowNumber";
inline constexpr std::string_view kCGWindowOwnerPID = "kCGWindowOwnerPID";
inline constexpr std::string_view kCGWindowOwnerName = "kCGWindowOwnerName";
inline constexpr std::string_view kCGWindowName = "kCGWindowName";
inline constexpr std::string_view kCGWindowBounds = "kCGWindowBounds";
inline constexpr std::string_view kCGWindowIsOnscreen = "kCGWindowIsOnscreen";
inline constexpr std::string_view kCGWindowLayer = "kCGWindowLayer";
inline constexpr std::string_view kCGWindowAlpha = "kCGWindowAlpha";

enum class WindowListScope { onScreenOnly, all };

struct WindowListOptions {
    WindowListScope scope = WindowListScope::all;
    bool excludeDesktop = false;
};

// The keys of the window levels the system code names, with the platform's key numbers.
enum class WindowLevelKey : std::uint8_t {
    desktop = 2,
    normal = 4,
    dock = 7,
    status = 9,
    modalPanel = 10,
    popUpMenu = 11,
};

// The level of a key: desktop INT32_MIN+21, normal 0, Dock 20, status 25, modal panel 8, pop-up menu 101.
constexpr std::int32_t windowLevel(WindowLevelKey key) {
    switch (key) {
    case WindowLevelKey::desktop:
        return std::numeric_limits<std::int32_t>::min() + 21;
    case WindowLevelKey::normal:
        return 0;
    case WindowLevelKey::dock:
        return 20;
    case WindowLevelKey::status:
        return 25;
    case WindowLevelKey::modalPanel:
        return 8;
    case WindowLevelKey::popUpMenu:
        return 101;
    }
    return 0;
}

enum class WindowNumberScope { ownApplication, allApplications };

using WindowImageCall = std::function<std::optional<Image>(WindowNumber window)>;
using SpacesForWindowsCall = std::function<std::optional<PlistValue>(const std::vector<WindowNumber>& windows)>;

class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual std::optional<std::vector<PlistValue>> copyWindowInfo(WindowListOptions options) const = 0;
    // The entries of the windows named, in that order; numbers that name no window are left out.
    virtual std::optional<std::vector<PlistValue>>
    copyWindowDescriptions(const std::vector<WindowNumber>& numbers) const = 0;
    // 0 when no window takes mouse events there.
    virtual WindowNumber windowNumberAt(Point location, WindowNumber below = 0) const = 0;
    // Nothing when the server could not be asked.
    virtual std::optional<std::vector<WindowNumber>> windowNumbers(WindowNumberScope scope) const = 0;
    // The level the Dock's windows stand at; every part that stands beside the Dock asks here.
    virtual std::int32_t dockWindowLevel() const = 0;
    // Empty where the system offers no such call.
    virtual WindowImageCall windowImageCall() const { return {}; }
    // Empty where the system offers no such call.
    virtual SpacesForWindowsCall spacesForWindowsCall() const { return {}; }
};

} // namespace zelmar::platform
