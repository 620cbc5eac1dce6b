#pragma once

// WindowServer: the window server's list of every window, front to back, in Core Graphics space
// (origin at the top left of the primary display, y down). Safe from any thread.
//
// - `copyWindowInfo` answers one loosely typed dictionary per window under the keys below, so a
//   missing or mistyped value stays visible to the caller: the number, owner pid, bounds
//   dictionary {X, Y, Width, Height}, on-screen flag (Boolean or number), layer, names and alpha.
// - No list at all (the server could not be asked) is nothing, which callers report as a failure;
//   an empty list is a valid answer.

#include "foundation/plist/plist_value.h"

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

class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual std::optional<std::vector<PlistValue>> copyWindowInfo(WindowListOptions options) const = 0;
};

} // namespace zelmar::platform
