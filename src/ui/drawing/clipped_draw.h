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
// - Within a `HeldClipShape` of the painter, a draw whose clip has the bounds the hold found takes
//   the shape found then: Qt builds the region anew on each look, which costs more than the rest
//   of a small draw's set-up.

#include <QRect>
#include <QRectF>

#include <optional>

class QPainter;

namespace zelmar::ui {

// The device pixels of `drawn` (device pixels) that the clip of `painter`, which has one, lets
// through, as above.
std::optional<QRect> clippedDraw(const QPainter& painter, const QRect& drawn);

// The shape of `painter`'s clip, looked at once for a run of draws (a view's icons in one paint)
// that sets no other clip of the same bounds meanwhile; an inner clip of other bounds is looked
// at as without the hold. Holds nest; main thread only.
class HeldClipShape {
public:
    explicit HeldClipShape(const QPainter& painter);
    ~HeldClipShape();
    HeldClipShape(const HeldClipShape&) = delete;
    HeldClipShape& operator=(const HeldClipShape&) = delete;

    // Whether the clip of `painter` with device bounds `bounds` is one rectangle, when held.
    static std::optional<bool> oneRectangle(const QPainter& painter, const QRectF& bounds);

private:
    const QPainter* painter_;
    // In device pixels; none when the painter had no clip.
    std::optional<QRectF> bounds_;
    bool oneRectangle_ = false;
    HeldClipShape* outer_;
};

} // namespace zelmar::ui
