/*
 * Fills grown copies of the shape from widest to narrowest, leaving the painter's state as it was.
 */
#include "ui/drawing/shadow.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace zelmar::ui {

void paintShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, const QColor& color, double radius) {
    painter.save();
    painter.setPen(Qt::NoPen);
    constexpr int kRings = 3;
    QColor ring = color;
    ring.setAlphaF(color.alphaF() / kRings);
    for (int step = kRings; step >= 1; --step) {
        const double spread = radius * step / kRings;
        QPainterPathStroker stroker;
        // A stroke straddles the outline, so only half its width reaches outwards: radius 6 gives
        // rings of 6, 4 and 2.
        stroker.setWidth(2 * spread);
        painter.setBrush(ring);
        painter.drawPath((stroker.createStroke(shape) + shape).translated(offset));
    }
    painter.restore();
}

} // namespace zelmar::ui
