#include "ui/drawing/plate_rows.h"

#include "ui/drawing/pixel_lanes.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace zelmar::ui {
namespace {

bool isWhole(double value) {
    return std::floor(value) == value;
}

// The painter's clip in device pixels, when it is one rectangle of whole pixels: anything else
// (a rounded clip, several rectangles, a fraction of a pixel) Qt's own clipping decides.
std::optional<QRect> rectangularClip(const QPainter& painter) {
    const QPainterPath path = painter.deviceTransform().map(painter.clipPath());
    const int count = path.elementCount();
    if (count < 4 || count > 5) {
        return std::nullopt;
    }
    const QRectF bounds = path.boundingRect();
    if (!isWhole(bounds.left()) || !isWhole(bounds.top()) || !isWhole(bounds.right()) || !isWhole(bounds.bottom())) {
        return std::nullopt;
    }
    // Every point a corner, every edge along an axis, all four corners reached: the rectangle.
    std::set<std::pair<double, double>> corners;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element point = path.elementAt(i);
        const bool corner = (point.x == bounds.left() || point.x == bounds.right()) &&
                            (point.y == bounds.top() || point.y == bounds.bottom());
        if (!corner || (i == 0) != point.isMoveTo() || (i > 0 && !point.isLineTo())) {
            return std::nullopt;
        }
        if (i > 0) {
            const QPainterPath::Element before = path.elementAt(i - 1);
            if (before.x != point.x && before.y != point.y) {
                return std::nullopt;
            }
        }
        corners.emplace(point.x, point.y);
    }
    if (corners.size() != 4) {
        return std::nullopt;
    }
    return bounds.toRect();
}

} // namespace

std::optional<PlateDevice> plateDevice(QPainter& painter, QPointF topLeft, QSize pixels, double density) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QImage::Format format = image->format();
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) || !image->isDetached()) {
        return std::nullopt;
    }
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0) {
        return std::nullopt;
    }
    // Qt lays an image of the device's pixel ratio at such a transform pixel for pixel, at the
    // nearest whole pixel; at any other it resamples the image.
    const QTransform transform = painter.deviceTransform();
    if ((density != 1 && density != 2) || transform.type() > QTransform::TxScale || transform.m11() != density ||
        transform.m22() != density) {
        return std::nullopt;
    }
    const QPointF at = transform.map(topLeft);
    const QPoint origin(qRound(at.x()), qRound(at.y()));
    QRegion visible = QRegion(QRect(origin, pixels)) & image->rect();
    // Empty when the device has no clip of its own.
    const QRegion deviceClip = engine->systemClip();
    if (!deviceClip.isEmpty()) {
        visible &= deviceClip;
    }
    if (painter.hasClipping()) {
        const std::optional<QRect> clip = rectangularClip(painter);
        if (!clip) {
            return std::nullopt;
        }
        visible &= *clip;
    }
    visible.translate(-origin);
    return PlateDevice{image, origin, std::move(visible)};
}

bool startsClear(const PlateDevice& device) {
    const QImage& image = *device.image;
    for (const QRect& rect : device.visible) {
        const QPoint first = rect.topLeft() + device.origin;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constScanLine(first.y())) + first.x();
        if (!pixels::isClear(pixels, rect.width())) {
            return false;
        }
    }
    return true;
}

DeviceRows::DeviceRows(const PlateDevice& device, QSize pixels, const QRect& band, std::vector<std::uint32_t>& line)
    : bits_(device.image->bits()), bytesPerLine_(device.image->bytesPerLine()), origin_(device.origin), pixels_(pixels),
      line_(line) {
    const QRegion visible = device.visible & band;
    parts_.assign(visible.begin(), visible.end());
    int widest = 0;
    for (const QRect& part : parts_) {
        widest = std::max(widest, part.width());
    }
    if (line_.size() < static_cast<std::size_t>(widest)) {
        line_.resize(static_cast<std::size_t>(widest));
    }
}

std::uint32_t* DeviceRows::row(std::size_t part, int y) {
    const QRect& rect = parts_[part];
    std::uint32_t* target = devicePixel(rect.left(), y);
    straight_ = pixels::isClear(target, rect.width());
    return straight_ ? target : line_.data();
}

void DeviceRows::done(std::size_t part, int y) {
    if (!straight_) {
        const QRect& rect = parts_[part];
        pixels::sourceOver(devicePixel(rect.left(), y), line_.data(), rect.width());
    }
}

void DeviceRows::copy(const QImage& plate, QPoint at) {
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(plate.constBits());
    const auto stride = static_cast<std::size_t>(plate.bytesPerLine()) / sizeof(std::uint32_t);
    for (const QRect& rect : parts_) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const std::uint32_t* source =
                pixels + static_cast<std::size_t>(y + at.y()) * stride + static_cast<std::size_t>(rect.left() + at.x());
            std::uint32_t* target = devicePixel(rect.left(), y);
            if (pixels::isClear(target, rect.width())) {
                std::memcpy(target, source, sizeof(std::uint32_t) * static_cast<std::size_t>(rect.width()));
            } else {
                pixels::sourceOver(target, source, rect.width());
            }
        }
    }
}

} // namespace zelmar::ui
