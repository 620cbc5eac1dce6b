#pragma once

// The drawing of every bubble beside a palette (tooltips, the first-launch tip, the customization
// popover, the folder-contents popup): one path from the bubble shape's outline, and one way to
// draw it, so that fill, stroke, clip and shadow agree wherever a bubble shows.
//
// - `bubblePath`: the outline of `shape` in `rect` (the shape's rectangle, inside the bubble's
//   margin): the body with continuous corners joined to the arrow, as one closed outline.
// - `drawBubble`: `fill` paints inside the outline (it may paint anywhere; it is clipped), then a
//   1-point stroke of which only the inner half shows, the two over a shadow of radius 3 one point
//   down.
// Main thread only.

#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;

namespace zelmar::views {

QPainterPath bubblePath(const TooltipBubbleShape& shape, const QRectF& rect);

void drawBubble(QPainter& painter, const QPainterPath& outline, const std::function<void(QPainter&)>& fill,
                const QColor& stroke, const QColor& shadow);

} // namespace zelmar::views
