/*
 * Fits the shared bubble shape to a widget's bounds. Both functions first take the margin off
 * those bounds, so the body in which callers place their content matches the bubble that is
 * painted.
 */
#include "palette/coordination/views/bubble_painting.h"

#include "palette/window/views/bubble_path.h"

namespace zelmar::views {

namespace {

constexpr double kMargin = BubbleMetrics::margin;
const QColor kShadow(0, 0, 0, 20);

QRectF shapeRect(const QRectF& bounds) {
    return bounds.adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

} // namespace

QRectF bubbleBody(const QRectF& bounds, std::optional<BubbleArrowEdge> arrow) {
    const QRectF inside = shapeRect(bounds);
    // An offset of 0 will do here, as the offset shifts the arrow along its edge and the body
    // depends on the edge alone.
    const Rect body =
        TooltipBubbleShape{arrow, 0}.outline(Rect(inside.x(), inside.y(), inside.width(), inside.height())).body;
    return {body.minX(), body.minY(), body.width(), body.height()};
}

void paintBubble(QPainter& painter, const QRectF& bounds, std::optional<BubbleArrowEdge> arrow, double arrowOffset,
                 const QColor& fill, const QColor& outline) {
    const QPainterPath path = bubblePath(TooltipBubbleShape{arrow, arrowOffset}, shapeRect(bounds));
    drawBubble(
        painter, path, [&](QPainter& inside) { inside.fillPath(path, fill); }, outline, kShadow);
}

} // namespace zelmar::views
