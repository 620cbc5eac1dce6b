/*
 * Composites either whole images or the output of a drawing callback. Normal and plus-lighter go
 * through QPainter's composition modes, while plus-darker is computed per pixel on premultiplied
 * ARGB32. For plus-darker, a callback first draws into a transparent layer, which is merged with a
 * copy of the device's pixels and written back whole.
 */
#include "ui/drawing/blending.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zelmar::ui {
namespace {

// x·y / 255, rounded, for 8-bit channels.
inline int multiply(int x, int y) {
    // Gives exact ends without dividing: 255 and 255 make 65153, then (65153 + 254) >> 8 = 255.
    const int product = x * y + 128;
    return (product + (product >> 8)) >> 8;
}

QRgb plusDarker(QRgb source, QRgb destination) {
    const int sa = qAlpha(source);
    if (sa == 0) {
        return destination;
    }
    const int da = qAlpha(destination);
    const int both = multiply(sa, da);
    // Opaque 200 and 100 give 200 + 100 − 255 = 45. Only the lower bound needs clamping:
    // premultiplied channels never exceed their alpha, so the sum stays within the result's alpha.
    auto channel = [both](int s, int d) { return std::max(0, s + d - both); };
    return qRgba(channel(qRed(source), qRed(destination)), channel(qGreen(source), qGreen(destination)),
                 channel(qBlue(source), qBlue(destination)), sa + da - both);
}

void plusDarkerImage(QImage& destination, const QImage& source, QPoint origin) {
    // Keeps both images' indexes in range, also for a negative origin; without overlap the loops
    // do not run.
    const QRect area = QRect(origin, source.size()).intersected(destination.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* target = reinterpret_cast<QRgb*>(destination.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y - origin.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            target[x] = plusDarker(from[x - origin.x()], target[x]);
        }
    }
}

} // namespace

void blendImage(QImage& destination, const QImage& source, QPoint origin, BlendMode mode) {
    if (destination.format() != QImage::Format_ARGB32_Premultiplied) {
        destination.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    const QImage premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied
                                     ? source
                                     : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (mode == BlendMode::plusDarker) {
        plusDarkerImage(destination, premultiplied, origin);
        return;
    }
    QPainter painter(&destination);
    painter.setCompositionMode(mode == BlendMode::plusLighter ? QPainter::CompositionMode_Plus
                                                              : QPainter::CompositionMode_SourceOver);
    // Pixels map one to one, whatever the images' device pixel ratios say.
    painter.scale(1 / destination.devicePixelRatio(), 1 / destination.devicePixelRatio());
    QImage unscaled = premultiplied;
    unscaled.setDevicePixelRatio(1);
    painter.drawImage(origin, unscaled);
}

void paintBlended(QPainter& painter, BlendMode mode, const std::function<void(QPainter&)>& draw) {
    painter.save();
    auto* device = painter.device();
    // The cast to QImage below relies on this check.
    const bool onImage = device != nullptr && device->devType() == QInternal::Image;
    if (mode != BlendMode::plusDarker || !onImage) {
        if (mode == BlendMode::plusLighter) {
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
        }
        draw(painter);
        painter.restore();
        return;
    }
    const auto& target = *static_cast<QImage*>(device);
    QImage layer(target.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(target.devicePixelRatio());
    // A new QImage has uninitialised pixels.
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        // Set before the clip, because clipPath() is in logical coordinates.
        layerPainter.setWorldTransform(painter.worldTransform());
        if (painter.hasClipping()) {
            layerPainter.setClipPath(painter.clipPath());
        }
        layerPainter.setFont(painter.font());
        layerPainter.setPen(painter.pen());
        layerPainter.setBrush(painter.brush());
        layerPainter.setOpacity(painter.opacity());
        draw(layerPainter);
    }
    QImage composed = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    plusDarkerImage(composed, layer, QPoint(0, 0));
    // Transform, clip and opacity already shaped the layer; applying them again would distort the
    // full-device copy.
    painter.resetTransform();
    painter.setClipping(false);
    painter.setOpacity(1);
    // The copy already contains the destination, so it replaces it; source-over would count
    // translucent pixels twice, turning alpha 128 into about 192.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), composed);
    painter.restore();
}

} // namespace zelmar::ui
