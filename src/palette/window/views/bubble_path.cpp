/*
 * Builds a bubble's outline and paints with it. The shape computes the geometry, `bubblePath`
 * turns that into a Qt path, and `drawBubble` uses the path three times: for the shadow, as the
 * clip, and for the stroke.
 */
#include "palette/window/views/bubble_path.h"

#include "ui/drawing/rounded_rectangle.h"
#include "ui/drawing/shadow.h"

#include <QPainter>
#include <QPen>

namespace zelmar::views {

namespace {

constexpr double kShadowRadius = 3;

QPointF qtPoint(Point point) {
    return {point.x, point.y};
}

} // namespace

QPainterPath bubblePath(const TooltipBubbleShape& shape, const QRectF& rect) {
    const TooltipBubbleOutline outline = shape.outline(Rect(rect.x(), rect.y(), rect.width(), rect.height()));
    const Rect& body = outline.body;
    QPainterPath path = ui::roundedRectanglePath(QRectF(body.minX(), body.minY(), body.width(), body.height()),
                                                 ui::CornerRadii::uniform(outline.cornerRadius));
    if (!outline.arrow) {
        return path;
    }
    const TooltipBubbleOutline::Arrow& arrow = *outline.arrow;
    // The tip runs from the first base point over two curves to the second; closing it adds the
    // straight base edge, which the union below is there to remove.
    QPainterPath tip;
    tip.moveTo(qtPoint(arrow.firstBase));
    tip.cubicTo(qtPoint(arrow.toTipControl1), qtPoint(arrow.toTipControl2), qtPoint(arrow.tip));
    tip.cubicTo(qtPoint(arrow.fromTipControl1), qtPoint(arrow.fromTipControl2), qtPoint(arrow.secondBase));
    tip.closeSubpath();
    // One outline, so a stroke runs around the whole bubble and not across the arrow's base.
    return path.united(tip);
}

void drawBubble(QPainter& painter, const QPainterPath& outline, const std::function<void(QPainter&)>& fill,
                const QColor& stroke, const QColor& shadow) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow comes before the clip, which would otherwise cut off the part that falls outside
    // the outline.
    ui::paintShadow(painter, outline, QPointF(0, 1), shadow, kShadowRadius);
    painter.setClipPath(outline, Qt::IntersectClip);
    fill(painter);
    painter.setPen(QPen(stroke, 1));
    // `drawPath` also fills with the current brush, so one left set by `fill` would paint over the
    // surface.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

} // namespace zelmar::views
