#include "ui/drawing/dashed_stroke.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelmar::ui {

QPen dashedPen(const QColor& color, const DashedStrokeStyle& style) {
    QPen pen(color);
    pen.setWidthF(style.lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (!style.dashes.empty() && style.lineWidth > 0) {
        QList<qreal> pattern;
        double total = 0;
        for (double dash : style.dashes) {
            const double length = std::isfinite(dash) ? std::max(0.0, dash) : 0.0;
            pattern.append(length / style.lineWidth);
            total += length;
        }
        // Qt wants pairs of dash and gap; a list of odd length repeats, as the platform's does. A
        // pattern of nothing but zeros would never advance, and strokes solid instead.
        if (pattern.size() % 2 != 0) {
            const QList<qreal> once = pattern;
            pattern.append(once);
        }
        if (total > 0) {
            pen.setDashPattern(pattern);
            pen.setDashOffset(std::isfinite(style.phase) ? style.phase / style.lineWidth : 0);
        }
    }
    return pen;
}

void strokeBorder(QPainter& painter, const QRectF& rect, const CornerRadii& radii, CornerStyle cornerStyle,
                  const QColor& color, const DashedStrokeStyle& style) {
    const double width = style.lineWidth;
    if (!(width > 0) || !std::isfinite(width)) {
        return;
    }
    const QRectF inset = rect.normalized().adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (inset.width() < 0 || inset.height() < 0) {
        return;
    }
    painter.save();
    painter.setPen(dashedPen(color, style));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRectanglePath(inset, radii.insetBy(width / 2), cornerStyle));
    painter.restore();
}

} // namespace zelmar::ui
