/*
 * Draws the canvas's points as a closed, filled and stroked polygon. The observation reads the
 * shape to register interest in it; its callback schedules a repaint, and the paint reads the
 * shape afresh, so no points are kept here.
 */
#include "palette/window/views/anchor_marker_widget.h"

#include "foundation/observation/observe.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmar::views {

AnchorMarkerWidget::AnchorMarkerWidget(std::shared_ptr<AnchorMarkerCanvas> canvas, Executor& mainExecutor)
    : canvas_(std::move(canvas)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    shapeObservation_ = observe(
        mainExecutor, [this] { (void)canvas_->shape(); }, [this] { update(); });
}

void AnchorMarkerWidget::paintEvent(QPaintEvent*) {
    const auto& points = canvas_->shape().points;
    // Fewer than three points enclose no area. An empty list also ends here, before `front()` is
    // called on it.
    if (points.size() < 3) {
        return;
    }
    QPainterPath path;
    path.moveTo(points.front().x, points.front().y);
    for (std::size_t index = 1; index < points.size(); ++index) {
        path.lineTo(points[index].x, points[index].y);
    }
    path.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, QColor(0, 122, 255, 230));
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
    painter.drawPath(path);
}

} // namespace zelmar::views
