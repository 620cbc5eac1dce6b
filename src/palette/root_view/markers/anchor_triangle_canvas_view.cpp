/*
 * Draws the marker's points as one closed black triangle with a white rim, or nothing when there
 * are none.
 */
#include "palette/root_view/markers/anchor_triangle_canvas_view.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmar {

void AnchorTriangleCanvasView::paint(QPainter& painter) const {
    if (points.empty()) {
        return;
    }
    QPainterPath path(QPointF(points.front().x, points.front().y));
    for (std::size_t i = 1; i < points.size(); ++i) {
        path.lineTo(points[i].x, points[i].y);
    }
    // Closing the path gives the rim its last side and a proper join at the first point.
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    QPen rim(Qt::white, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    rim.setMiterLimit(10);
    // Stroked after the fill, since the rim straddles the outline and its inner half has to cover
    // the black.
    painter.strokePath(path, rim);
    painter.restore();
}

} // namespace zelmar
