#pragma once

// The geometry of a flight's proxy panel, as plain numbers: the frame the panel needs when its
// destination moves (it grows, never shrinks, during a flight), the area a display clipping leaves
// visible, and the opacity of the clipping's lift while the image travels between displays (no
// clipping for the first 80 % of the flight, faded in over the rest). Screen coordinates have their
// origin at the bottom left of the main display, y up. Pure; any thread.

#include "foundation/geometry.h"

#include <optional>
#include <vector>

namespace zelmar::ZelmarVekMinimizationProxyGeometry {

inline constexpr double kUnclippedShare = 0.8;

// The panel frame that covers `panel`, the destination, the source moved as the destination moved
// since the flight began (`flightDestination`), and the style's drawing bounds of the destination.
Rect neededFrame(const Rect& panel, const Rect& source, const Rect& destination, const Rect& flightDestination,
                 const Rect& drawingBounds);

// The rectangles, in viewport coordinates, that stay visible when clipping to `display`: the
// display, and the source too when the flight starts on that display.
std::vector<Rect> visibleArea(const Rect& display, const Rect& source, const std::optional<Rect>& sourceDisplay,
                              Point coordinateOrigin);
// Whether the clip display is another than the one the flight starts on.
bool isRemote(const Rect& display, const std::optional<Rect>& sourceDisplay);

// The lift's opacity (1: nothing clipped, 0: clipped) at `time` of a flight that began at `start`
// and lasts `duration`.
double travelOpacity(double start, double duration, double time);

} // namespace zelmar::ZelmarVekMinimizationProxyGeometry
