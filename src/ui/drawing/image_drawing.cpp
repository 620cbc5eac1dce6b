#include "ui/drawing/image_drawing.h"

#include <QPainter>
#include <QRectF>

#include <cmath>

namespace zelmar::ui {

const QImage* bestRepresentation(std::span<const QImage> representations, double devicePixels) {
    const QImage* smallestLargeEnough = nullptr;
    const QImage* largest = nullptr;
    for (const QImage& image : representations) {
        if (image.isNull()) {
            continue;
        }
        if (largest == nullptr || image.width() > largest->width()) {
            largest = &image;
        }
        if (image.width() >= devicePixels &&
            (smallestLargeEnough == nullptr || image.width() < smallestLargeEnough->width())) {
            smallestLargeEnough = &image;
        }
    }
    return smallestLargeEnough != nullptr ? smallestLargeEnough : largest;
}

void drawImageRepresentation(QPainter& painter, const QRectF& rect, std::span<const QImage> representations) {
    if (rect.isEmpty()) {
        return;
    }
    const double deviceScale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    const QTransform& transform = painter.worldTransform();
    const double transformScale = std::hypot(transform.m11(), transform.m12());
    const QImage* image = bestRepresentation(representations, rect.width() * deviceScale * transformScale);
    if (image == nullptr) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, *image);
    painter.restore();
}

} // namespace zelmar::ui
