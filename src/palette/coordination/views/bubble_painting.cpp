#include "palette/coordination/views/bubble_painting.h"

#include <QPainterPath>

#include <algorithm>

namespace zelmar::views {

namespace {

constexpr double kMargin = BubbleMetrics::margin;
constexpr double kArrowDepth = BubbleMetrics::arrowDepth;
constexpr double kArrowHalfWidth = BubbleMetrics::halfArrowWidth;

} // namespace

QRectF bubbleBody(const QRectF& bounds, std::optional<BubbleArrowEdge> arrow) {
    QRectF body = bounds.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (arrow == BubbleArrowEdge::top) {
        body.setTop(body.top() + kArrowDepth);
    } else if (arrow == BubbleArrowEdge::bottom) {
        body.setBottom(body.bottom() - kArrowDepth);
    } else if (arrow == BubbleArrowEdge::leading) {
        body.setLeft(body.left() + kArrowDepth);
    } else if (arrow == BubbleArrowEdge::trailing) {
        body.setRight(body.right() - kArrowDepth);
    }
    return body;
}

void paintBubble(QPainter& painter, const QRectF& bounds, std::optional<BubbleArrowEdge> arrow, double arrowOffset,
                 const QColor& fill, const QColor& outline) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = bubbleBody(bounds, arrow);
    QPainterPath bubble;
    const double radius = std::min(BubbleMetrics::largestCornerRadius, body.height() / 2);
    bubble.addRoundedRect(body, radius, radius);
    if (arrow) {
        QPainterPath tip;
        if (*arrow == BubbleArrowEdge::bottom || *arrow == BubbleArrowEdge::top) {
            const double x = body.center().x() + arrowOffset;
            const double base = *arrow == BubbleArrowEdge::bottom ? body.bottom() : body.top();
            const double end = *arrow == BubbleArrowEdge::bottom ? base + kArrowDepth : base - kArrowDepth;
            tip.moveTo(x - kArrowHalfWidth, base);
            tip.lineTo(x, end);
            tip.lineTo(x + kArrowHalfWidth, base);
        } else {
            const double y = body.center().y() + arrowOffset;
            const double base = *arrow == BubbleArrowEdge::leading ? body.left() : body.right();
            const double end = *arrow == BubbleArrowEdge::leading ? base - kArrowDepth : base + kArrowDepth;
            tip.moveTo(base, y - kArrowHalfWidth);
            tip.lineTo(end, y);
            tip.lineTo(base, y + kArrowHalfWidth);
        }
        tip.closeSubpath();
        bubble = bubble.united(tip);
    }
    painter.fillPath(bubble, fill);
    painter.setPen(outline);
    painter.drawPath(bubble);
}

} // namespace zelmar::views
