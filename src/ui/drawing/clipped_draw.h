#pragma once

// Where the painter's own clip lets a draw through, in device pixels, when that is one rectangle
// Qt's raster engine cuts exactly there; asked on every draw written straight into a device, so it
// must cost little next to the draw.
//
// - The clip's shape is taken from Qt's region of it (one rectangle), the very region Qt's own
//   clipPath() reports when several clips were set; its edges from the clip's exact bounds, since
//   the region rounds them in the painter's coordinates and the engine in the device's. A shape
//   Qt rounds into one rectangle counts as that rectangle: every shape our views clip to is a
//   rectangle or is rounded by many pixels.
// - Each edge must either lie a pixel or more clear of the draw, where rounding cannot matter, or
//   on a whole device pixel. Otherwise, or for a clip of several rectangles, a rounded or turned
//   shape, or an empty one, there is no answer and the caller leaves the draw to Qt.

#include <QRect>

#include <optional>

class QPainter;

namespace zelmar::ui {

// The device pixels of `drawn` (device pixels) that the clip of `painter`, which has one, lets
// through, as above.
std::optional<QRect> clippedDraw(const QPainter& painter, const QRect& drawn);

} // namespace zelmar::ui
