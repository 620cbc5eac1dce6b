#include "minimize/animation/views/zelmar_vek_minimization_genie_painter.h"

#include <QPolygonF>
#include <QTransform>

namespace zelmar {

int ZelmarVekMinimizationGeniePainter::paint(
    QPainter& painter, const std::vector<ZelmarVekMinimizationGenieGeometry::Quadrilateral>& strips,
    PaletteEdge edge) const {
    const auto count = static_cast<double>(strips.size());
    const double width = image_.width();
    const double height = image_.height();
    const bool rows = isHorizontal(edge);
    const auto flipped = [this](Point point) { return QPointF(point.x, viewportHeight_ - point.y); };
    int drawn = 0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Each strip's map goes on top of the painter's own transform (a view's viewport offset).
    const QTransform base = painter.transform();
    for (std::size_t k = 0; k < strips.size(); ++k) {
        const auto& strip = strips[k];
        if (!strip.transform()) {
            continue;
        }
        const double near = static_cast<double>(k) / count;
        const double far = static_cast<double>(k + 1) / count;
        // The slice in image coordinates (y down), corners in the order of the strip's outline:
        // bottom left, bottom right, top right, top left.
        const QRectF slice = rows ? QRectF(QPointF(0, height * (1 - far)), QPointF(width, height * (1 - near)))
                                  : QRectF(QPointF(width * near, 0), QPointF(width * far, height));
        const QPolygonF from{slice.bottomLeft(), slice.bottomRight(), slice.topRight(), slice.topLeft()};
        const QPolygonF to{flipped(strip.bottomLeft), flipped(strip.bottomRight), flipped(strip.topRight),
                           flipped(strip.topLeft)};
        QTransform transform;
        if (!QTransform::quadToQuad(from, to, transform)) {
            continue;
        }
        painter.setTransform(transform * base);
        painter.drawImage(slice, image_, slice);
        ++drawn;
    }
    painter.restore();
    return drawn;
}

} // namespace zelmar
