#include "ui/drawing/image_drawing.h"

#include <QPainter>
#include <QRectF>

#include <cmath>

namespace zelmar::ui {
namespace {

constexpr double kParallelFillRows = 96;
constexpr double kBandRows = 64;
constexpr double kOneToOne = 0.5;

} // namespace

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
    // The device transform holds the device pixel ratio too, also where a widget renders into an
    // image of another ratio than its screen's.
    const QTransform toDevice = painter.deviceTransform();
    if (const QImage* image =
            bestRepresentation(representations, rect.width() * std::hypot(toDevice.m11(), toDevice.m12()))) {
        drawImage(painter, rect, *image);
    }
}

void drawImage(QPainter& painter, const QRectF& rect, const QImage& image) {
    if (rect.isEmpty() || image.isNull()) {
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    QRectF onDevice = toDevice.mapRect(rect);
    const bool oneToOne = toDevice.type() <= QTransform::TxScale &&
                          std::abs(onDevice.width() - image.width()) <= kOneToOne &&
                          std::abs(onDevice.height() - image.height()) <= kOneToOne;
    QRectF target = rect;
    if (oneToOne) {
        // A copy of the pixels onto the nearest whole device pixels.
        onDevice = QRectF(std::round(onDevice.left()), std::round(onDevice.top()), image.width(), image.height());
        target = toDevice.inverted().mapRect(onDevice);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    // Qt rounds the edges to whole rows, so a rectangle a little under the limit tall can still
    // cover that many rows: counting every row it touches keeps those off the pool too.
    const double rows = std::ceil(onDevice.bottom()) - std::floor(onDevice.top());
    if (toDevice.type() > QTransform::TxScale || rows < kParallelFillRows) {
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    // Qt's raster engine hands a draw of that many rows to its thread pool, and for an icon the
    // hand-off costs more than the drawing: bands of whole device rows below it keep the draw on
    // this thread and give the same pixels.
    const QTransform fromDevice = toDevice.inverted();
    for (double top = std::floor(onDevice.top()); top < onDevice.bottom(); top += kBandRows) {
        painter.setClipRect(fromDevice.mapRect(QRectF(onDevice.left() - 1, top, onDevice.width() + 2, kBandRows)));
        painter.drawImage(target, image);
    }
    painter.restore();
}

} // namespace zelmar::ui
