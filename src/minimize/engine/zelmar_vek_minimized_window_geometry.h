#pragma once

// ZelmarVekMinimizedWindowGeometry: which display a minimized window belongs to. The display that
// shows most of the window wins, then the one holding its centre, then (for a window on no display)
// the nearest one; every remaining tie goes to the lower display number, so the answer does not
// depend on the order of the list. A missing or unusable frame takes the fallback display when it
// is attached, else the first listed. Pure functions; any thread.

#include "foundation/geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zelmar::ZelmarVekMinimizedWindowGeometry {

struct Display {
    std::uint32_t id = 0;
    // Window-server space: origin at the top left of the main display, y down.
    Rect frame;
    bool operator==(const Display&) const = default;
};

// All four values finite, width and height greater than 3 points.
bool isUsableFrame(const Rect& frame);

std::uint32_t displayID(const std::optional<Rect>& frame, const std::vector<Display>& displays, std::uint32_t fallback);

// A display's frame in screen space (origin at the bottom left of the main display, y up): flipped
// with the height of the display whose window-server origin is (0, 0); none when no display is.
std::optional<Rect> screenFrame(const Display& display, const std::vector<Display>& displays);

// A window's frame (window-server space) in screen space, flipped with the height of the display
// `mainID`: none for a missing or unusable frame, one on no display, or when the main display is
// not attached.
std::optional<Rect> windowScreenFrame(const std::optional<Rect>& frame, const std::vector<Display>& displays,
                                      std::uint32_t mainID);

// Whether a display of the list has exactly `frame` (in screen space): a palette's display that
// was detached has none.
bool isAttached(const Rect& frame, const std::vector<Display>& displays);

} // namespace zelmar::ZelmarVekMinimizedWindowGeometry
