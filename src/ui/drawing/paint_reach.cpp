/*
 * Boxes in a paint's clips once, in device pixels, then tests rectangles against that box under
 * the painter's current transform.
 */
#include "ui/drawing/paint_reach.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

namespace zelmar::ui {

PaintReach::PaintReach(const QPainter& painter) {
    std::optional<QRectF> area;
    if (const QPaintEngine* engine = painter.paintEngine()) {
        // An empty system clip means no limit, not an empty area.
        if (const QRegion system = engine->systemClip(); !system.isEmpty()) {
            area = QRectF(system.boundingRect());
        }
    }
    if (painter.hasClipping()) {
        // The clip's bounds are in logical coordinates; mapped here, they outlast later transform
        // changes.
        const QRectF clip = painter.deviceTransform().mapRect(painter.clipBoundingRect());
        area = area ? area->intersected(clip) : clip;
    }
    if (area) {
        // A device pixel of slack for antialiased edges that round outwards.
        device_ = area->adjusted(-1, -1, 1, 1);
    }
}

bool PaintReach::reaches(const QPainter& painter, const QRectF& rect) const {
    if (!device_) {
        return true;
    }
    const QRectF onDevice = painter.deviceTransform().mapRect(rect);
    // Inclusive comparisons keep zero-width or zero-height rectangles, such as a straight line's,
    // which QRectF::intersects would reject.
    return onDevice.right() >= device_->left() && onDevice.left() <= device_->right() &&
           onDevice.bottom() >= device_->top() && onDevice.top() <= device_->bottom();
}

} // namespace zelmar::ui
