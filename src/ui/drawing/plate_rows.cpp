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

// `source` over `target`, as Qt's raster engine lays a premultiplied image: each byte
// s + d × (255 − sa) / 255. A transparent source leaves the target, an opaque one replaces it.
// Made for the machine's widest vectors, as Qt's own blending is, eight pixels at a time (all in
// one body: a function taking such vectors would differ between the two).
__attribute__((target_clones("avx2", "default"))) void blendOver(std::uint32_t* target, const std::uint32_t* source,
                                                                 int count) {
    using EightPixels = std::uint32_t __attribute__((vector_size(32)));
    using EightWords = std::uint64_t __attribute__((vector_size(32)));
    using Lanes = std::uint16_t __attribute__((vector_size(32)));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        EightPixels from;
        std::memcpy(&from, source + x, sizeof from);
        // Mostly the source is opaque or transparent.
        const auto opaque = reinterpret_cast<EightWords>(from >= 0xff000000);
        if ((opaque[0] & opaque[1] & opaque[2] & opaque[3]) == ~std::uint64_t{0}) {
            std::memcpy(target + x, &from, sizeof from);
            continue;
        }
        const auto words = reinterpret_cast<EightWords>(from);
        if ((words[0] | words[1] | words[2] | words[3]) == 0) {
            continue;
        }
        EightPixels behind;
        std::memcpy(&behind, target + x, sizeof behind);
        EightPixels by = 255 - (from >> 24);
        by |= by << 16;
        Lanes low = reinterpret_cast<Lanes>(behind & 0xff00ff) * reinterpret_cast<Lanes>(by);
        Lanes high = reinterpret_cast<Lanes>((behind >> 8) & 0xff00ff) * reinterpret_cast<Lanes>(by);
        low = (low + (low >> 8) + 128) >> 8;
        high = (high + (high >> 8) + 128) >> 8;
        const EightPixels result =
            from + (reinterpret_cast<EightPixels>(low) | reinterpret_cast<EightPixels>(high) << 8);
        std::memcpy(target + x, &result, sizeof result);
    }
    for (; x < count; ++x) {
        target[x] = source[x] + pixels::byteMultiply(target[x], 255 - (source[x] >> 24));
    }
}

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

DeviceRows::DeviceRows(const PlateDevice& device, QSize pixels, std::vector<std::uint32_t>& line)
    : device_(device), pixels_(pixels), wanted_(device.visible.boundingRect()), line_(line) {
    line_.resize(static_cast<std::size_t>(std::max(pixels.width(), 0)));
}

std::uint32_t* DeviceRows::deviceRow(int y) const {
    QImage& image = *device_.image;
    return reinterpret_cast<std::uint32_t*>(image.bits() +
                                            static_cast<qsizetype>(device_.origin.y() + y) * image.bytesPerLine());
}

bool DeviceRows::wholeRowVisible(int y) const {
    if (device_.visible.rectCount() == 1) {
        return true;
    }
    for (const QRect& rect : device_.visible) {
        if (y >= rect.top() && y <= rect.bottom() && rect.left() == wanted_.left() && rect.right() == wanted_.right()) {
            return true;
        }
    }
    return false;
}

std::uint32_t* DeviceRows::row(int y) {
    // From the device's first pixel: a plate that starts left of it goes through the line.
    straight_ = device_.origin.x() >= 0 && wholeRowVisible(y);
    if (straight_) {
        std::uint32_t* target = deviceRow(y) + device_.origin.x();
        straight_ = pixels::isClear(target + wanted_.left(), wanted_.width());
        if (straight_) {
            return target;
        }
    }
    return line_.data();
}

void DeviceRows::done(int y) {
    if (!straight_) {
        layRow(y, line_.data());
    }
}

void DeviceRows::layRow(int y, const std::uint32_t* pixels) {
    std::uint32_t* target = deviceRow(y);
    for (const QRect& rect : device_.visible) {
        if (y >= rect.top() && y <= rect.bottom()) {
            blendOver(target + (device_.origin.x() + rect.left()), pixels + rect.left(), rect.width());
        }
    }
}

} // namespace zelmar::ui
