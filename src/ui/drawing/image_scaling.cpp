#include "ui/drawing/image_scaling.h"

#include "ui/drawing/pixel_lanes.h"
#include "ui/drawing/plate_rows.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelmar::ui {
namespace {

using pixels::FourPixelsWhole;

// Qt's sample positions are 16.16 fixed point.
constexpr int kFixedOne = 1 << 16;
constexpr int kHalfPixel = kFixedOne / 2;
constexpr double kLargestCoordinate = 0x7fff;
// Device pixels between a draw and the painter's clip (see `clipsAsReported`): Qt's and QPainter's
// roundings of a clip's edges differ by up to two.
constexpr double kClipRoom = 3;

// Each channel of `a` weighted by `wa` and of `b` by `wb` (256 together), rounded down.
std::uint32_t mix(std::uint32_t a, std::uint32_t wa, std::uint32_t b, std::uint32_t wb) {
    const std::uint32_t rb = (((a & 0xff00ff) * wa + (b & 0xff00ff) * wb) >> 8) & 0xff00ff;
    const std::uint32_t ag = (((a >> 8) & 0xff00ff) * wa + ((b >> 8) & 0xff00ff) * wb) & 0xff00ff00;
    return rb | ag;
}

// `mix` of four pixels, each with its own weights, in 16-bit lanes (no channel's sum exceeds
// 255 * 256).
FourPixelsWhole mix(FourPixelsWhole a, FourPixelsWhole wa, FourPixelsWhole b, FourPixelsWhole wb) {
    using Lanes = std::uint16_t __attribute__((vector_size(16)));
    const Lanes ofA = reinterpret_cast<Lanes>(pixels::spread(wa));
    const Lanes ofB = reinterpret_cast<Lanes>(pixels::spread(wb));
    const Lanes low = (reinterpret_cast<Lanes>(a & 0xff00ff) * ofA + reinterpret_cast<Lanes>(b & 0xff00ff) * ofB) >> 8;
    const Lanes high =
        (reinterpret_cast<Lanes>((a >> 8) & 0xff00ff) * ofA + reinterpret_cast<Lanes>((b >> 8) & 0xff00ff) * ofB) >> 8;
    return reinterpret_cast<FourPixelsWhole>(low) | reinterpret_cast<FourPixelsWhole>(high) << 8;
}

// Where device pixels sample the image: Qt's inverse of the draw's transform, and its step along
// a row in fixed point.
struct Sampling {
    QTransform inverse;
    int step = 0;

    // The sample point of device pixel (x, y) in the image's pixels, less half a pixel.
    int fx(int x, int y) const {
        return int((inverse.m21() * (y + 0.5) + inverse.m11() * (x + 0.5) + inverse.dx()) * kFixedOne) - kHalfPixel;
    }
    int fy(int x, int y) const {
        return int((inverse.m22() * (y + 0.5) + inverse.m12() * (x + 0.5) + inverse.dy()) * kFixedOne) - kHalfPixel;
    }
};

// Qt's sampling for `image` drawn into `rect` under `toDevice`, when it takes the downscaling step.
std::optional<Sampling> downscaling(const QTransform& toDevice, const QRectF& rect, const QImage& image) {
    QTransform draw = toDevice;
    draw.translate(rect.x(), rect.y());
    draw.scale(rect.width() / image.width(), rect.height() / image.height());
    // Qt nudges the transform by a 65536th of a pixel so that its fixed point rounds as it wants.
    QTransform nudge;
    nudge.translate(1.0 / kFixedOne, 1.0 / kFixedOne);
    bool invertible = false;
    const QTransform inverse = (nudge * draw).inverted(&invertible);
    if (!invertible) {
        return std::nullopt;
    }
    const double across = inverse.m11() * inverse.m11() + inverse.m21() * inverse.m21();
    const double down = inverse.m12() * inverse.m12() + inverse.m22() * inverse.m22();
    const bool fastMatrix = inverse.isAffine() && across < 1e4 && down < 1e4 && across > 1.0 / kFixedOne &&
                            down > 1.0 / kFixedOne && std::abs(inverse.dx()) < 1e4 && std::abs(inverse.dy()) < 1e4;
    const int step = int(inverse.m11() * kFixedOne);
    if (!fastMatrix || int(inverse.m12() * kFixedOne) != 0 || step <= kFixedOne || step > 2 * kFixedOne) {
        return std::nullopt;
    }
    return Sampling{inverse, step};
}

FourPixelsWhole splat(std::uint32_t value) {
    return FourPixelsWhole{value, value, value, value};
}

// Qt samples a row in two steps: it first mixes the two image rows around the row's sample point,
// column by column, and then, for each device pixel, the two mixed columns around its sample
// point; a sample point outside the image takes its edge. `RowSamples` does both for one span.
class RowSamples {
public:
    RowSamples(const QImage& image, int fy, std::vector<std::uint32_t>& mixed)
        : image_(image), lastColumn_(image.width() - 1), mixed_(mixed) {
        const int lastRow = image.height() - 1;
        const int row = fy >> 16;
        top_ = std::clamp(row, 0, lastRow);
        bottom_ = row < 0 || row >= lastRow ? top_ : row + 1;
        down_ = static_cast<std::uint32_t>(fy & 0xffff) >> 8;
    }

    // Whether the two image rows mixed meet the image's `visible` part.
    bool meets(const QRect& visible) const { return bottom_ >= visible.top() && top_ <= visible.bottom(); }

    // The span's samples [from, to) (its pixel i at `fx` + i `step`) laid source-over onto `target`,
    // the span's first pixel.
    void draw(int fx, int step, int from, int to, std::uint32_t* target) {
        const auto at = [&](int i) { return fx + i * step; };
        first_ = std::clamp(at(from) >> 16, 0, lastColumn_);
        mixRows(first_, std::clamp((at(to - 1) >> 16) + 1, 0, lastColumn_));
        int i = from;
        for (; i + 4 <= to; i += 4) {
            FourPixelsWhole left, right, across;
            for (int k = 0; k < 4; ++k) {
                const int position = at(i + k);
                left[k] = mixedAt(position >> 16);
                right[k] = mixedAt((position >> 16) + 1);
                across[k] = static_cast<std::uint32_t>(position & 0xffff) >> 8;
            }
            const FourPixelsWhole samples = mix(left, 256 - across, right, across);
            const FourPixelsWhole under = pixels::loadWhole(target + i);
            const FourPixelsWhole out = samples + pixels::byteMultiply(under, pixels::spread(255 - (samples >> 24)));
            std::memcpy(target + i, &out, sizeof out);
        }
        for (; i < to; ++i) {
            const int position = at(i);
            const std::uint32_t across = static_cast<std::uint32_t>(position & 0xffff) >> 8;
            const std::uint32_t sample =
                mix(mixedAt(position >> 16), 256 - across, mixedAt((position >> 16) + 1), across);
            target[i] = sample + pixels::byteMultiply(target[i], 255 - (sample >> 24));
        }
    }

private:
    void mixRows(int first, int last) {
        const auto* top = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(top_)) + first;
        const auto* bottom = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(bottom_)) + first;
        const int count = last - first + 1;
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            const FourPixelsWhole mixed =
                mix(pixels::loadWhole(top + i), splat(256 - down_), pixels::loadWhole(bottom + i), splat(down_));
            std::memcpy(mixed_.data() + i, &mixed, sizeof mixed);
        }
        for (; i < count; ++i) {
            mixed_[static_cast<std::size_t>(i)] = mix(top[i], 256 - down_, bottom[i], down_);
        }
    }

    std::uint32_t mixedAt(int column) const {
        return mixed_[static_cast<std::size_t>(std::clamp(column, 0, lastColumn_) - first_)];
    }

    const QImage& image_;
    int lastColumn_;
    std::vector<std::uint32_t>& mixed_;
    int top_ = 0;
    int bottom_ = 0;
    std::uint32_t down_ = 0;
    int first_ = 0;
};

// The first index in a span from `fx` whose sample column is at least `column`.
int firstReaching(int fx, int step, int column) {
    const std::int64_t distance = std::int64_t(column) * kFixedOne - fx;
    return distance <= 0 ? 0 : static_cast<int>((distance + step - 1) / step);
}

// Whether the painter's clip is a rectangle that clips `filled` (device pixels) as `plateDevice`
// takes it. QPainter reports a clip of fractions rounded in its own coordinates, where Qt's raster
// engine rounds its edges in the device's: such a clip is the same either way only when its edges
// lie clear of the draw.
bool clipsAsReported(const QPainter& painter, const QTransform& toDevice, const QRect& filled) {
    const QPainterPath path = painter.clipPath();
    const QRectF reported = path.boundingRect();
    const int count = path.elementCount();
    if (count < 4 || count > 5) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element point = path.elementAt(i);
        if ((i == 0) != point.isMoveTo() || (i > 0 && !point.isLineTo()) ||
            (point.x != reported.left() && point.x != reported.right()) ||
            (point.y != reported.top() && point.y != reported.bottom())) {
            return false;
        }
    }
    const QRectF clip = toDevice.mapRect(painter.clipBoundingRect());
    if (clip == toDevice.mapRect(reported) && QRectF(clip.toRect()) == clip) {
        return true;
    }
    return clip.adjusted(kClipRoom, kClipRoom, -kClipRoom, -kClipRoom).contains(QRectF(filled));
}

} // namespace

bool drawScaledOntoDevice(QPainter& painter, const QRectF& rect, const QImage& image, const QRect& visible) {
    const QTransform toDevice = painter.deviceTransform();
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.isNull() || rect.isEmpty() ||
        toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) {
        return false;
    }
    const QRectF onDevice = toDevice.mapRect(rect);
    if (std::max({std::abs(onDevice.left()), std::abs(onDevice.right()), std::abs(onDevice.top()),
                  std::abs(onDevice.bottom()), rect.width(), rect.height()}) > kLargestCoordinate) {
        return false;
    }
    const std::optional<Sampling> sampling = downscaling(toDevice, rect, image);
    if (!sampling) {
        return false;
    }
    // Qt fills the device pixels whose centres the rectangle holds, its edges rounded to whole pixels.
    const QPointF topLeft = toDevice.map(rect.topLeft());
    const QPointF bottomRight = toDevice.map(rect.bottomRight());
    const QRect filled(QPoint(qRound(topLeft.x()), qRound(topLeft.y())),
                       QPoint(qRound(bottomRight.x()) - 1, qRound(bottomRight.y()) - 1));
    if (filled.isEmpty()) {
        return true;
    }
    if (painter.hasClipping() && !clipsAsReported(painter, toDevice, filled)) {
        return false;
    }
    const std::optional<PlateDevice> device =
        plateDevice(painter, toDevice.inverted().map(QPointF(filled.topLeft())), filled.size(), toDevice.m11());
    if (!device || device->origin != filled.topLeft()) {
        return false;
    }
    if (visible.isEmpty()) {
        return true;
    }
    std::vector<std::uint32_t> mixed(static_cast<std::size_t>(image.width()));
    QImage& target = *device->image;
    for (const QRect& part : device->visible) {
        const int left = filled.left() + part.left();
        for (int y = filled.top() + part.top(); y <= filled.top() + part.bottom(); ++y) {
            // Qt samples each span from its own first pixel: a clip's edge starts a span.
            const int fx = sampling->fx(left, y);
            RowSamples row(image, sampling->fy(left, y), mixed);
            if (!row.meets(visible)) {
                continue;
            }
            // Samples whose two columns both lie outside the visible part are clear: they blend nothing.
            const int from = visible.left() <= 1 ? 0 : firstReaching(fx, sampling->step, visible.left() - 1);
            const int to = visible.right() >= image.width() - 2
                               ? part.width()
                               : std::min(part.width(), firstReaching(fx, sampling->step, visible.right() + 1));
            if (from < to) {
                row.draw(fx, sampling->step, from, to, reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + left);
            }
        }
    }
    return true;
}

} // namespace zelmar::ui
