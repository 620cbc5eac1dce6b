#pragma once

// The chrome of other applications' standard windows on the simulated Mac: a title bar across the
// top with the close, minimize and zoom buttons at its left. One geometry serves what Accessibility
// reports of the buttons, what the window's pixels show and where a click lands, so the three
// agree. Rectangles are in window-server space (top left origin, y down), like window frames.

#include "foundation/geometry.h"

#include <cstdint>
#include <optional>

namespace zelmar::platform::sim {

inline constexpr double kTitleBarHeight = 28;
inline constexpr double kWindowButtonSize = 12;

enum class WindowButton : std::uint8_t { close, minimize, zoom };

// The chrome of another application's window; our own windows have none.
struct SimWindowStyle {
    bool titled = false;
    bool closable = false;
    bool minimizable = false;
    bool zoomable = false;

    static SimWindowStyle standard() { return {true, true, true, true}; }
    bool operator==(const SimWindowStyle&) const = default;
};

// Whether the window's title bar has the button, enabled.
bool isWindowButtonEnabled(const SimWindowStyle& style, WindowButton button);

// The button's frame in a window standing at `frame`.
Rect windowButtonFrame(const Rect& frame, WindowButton button);
Rect titleBarFrame(const Rect& frame);
// The button under a window-server point, if any (a hit in the button's square).
std::optional<WindowButton> windowButtonAt(const Rect& frame, Point point);

} // namespace zelmar::platform::sim
