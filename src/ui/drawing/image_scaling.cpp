#include "ui/drawing/image_scaling.h"

#include "ui/drawing/pixel_lanes.h"
#include "ui/drawing/plate_rows.h"

#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace zelmar::ui {
namespace {

using pixels::EightPixelLanes;
using pixels::EightPixels;
using pixels::FourPixelsWhole;
using pixels::loadEight;
using pixels::PlainAlphas;
using pixels::sourceOver;
using pixels::WideAlphas;
using EightInts = std::int32_t __attribute__((vector_size(32)));

// Qt's sample positions are 16.16 fixed point.
constexpr int kFixedOne = 1 << 16;
constexpr int kHalfPixel = kFixedOne / 2;
constexpr double kLargestCoordinate = 0x7fff;
// Qt samples every scale from half up to this many times with the same two steps; it treats
// greater ones otherwise.
constexpr int kLargestUpscale = 8;

// Each channel of `a` weighted by `wa` and of `b` by `wb` (256 together), rounded down.
[[gnu::always_inline]] inline std::uint32_t mix(std::uint32_t a, std::uint32_t wa, std::uint32_t b, std::uint32_t wb) {
    const std::uint32_t rb = (((a & 0xff00ff) * wa + (b & 0xff00ff) * wb) >> 8) & 0xff00ff;
    const std::uint32_t ag = (((a >> 8) & 0xff00ff) * wa + ((b >> 8) & 0xff00ff) * wb) & 0xff00ff00;
    return rb | ag;
}

// `mix` of eight pixels, each with its own weights given in both halves of their words, in 16-bit
// lanes (no channel's sum exceeds 255 * 256).
[[gnu::always_inline]] inline EightPixels mix(EightPixels a, EightPixels wa, EightPixels b, EightPixels wb) {
    using Lanes = EightPixelLanes;
    const Lanes ofA = reinterpret_cast<Lanes>(wa);
    const Lanes ofB = reinterpret_cast<Lanes>(wb);
    const Lanes low = (reinterpret_cast<Lanes>(a & 0xff00ff) * ofA + reinterpret_cast<Lanes>(b & 0xff00ff) * ofB) >> 8;
    // The high bytes shifted down within their lanes; their sums then sit where the bytes go.
    const Lanes high = (reinterpret_cast<Lanes>(a) >> 8) * ofA + (reinterpret_cast<Lanes>(b) >> 8) * ofB;
    return reinterpret_cast<EightPixels>(low) | (reinterpret_cast<EightPixels>(high) & 0xff00ff00);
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

// Qt's sampling for `image` drawn into `rect` under `toDevice`, when it samples in the two steps
// below (a scale from half up to eight times, across).
std::optional<Sampling> twoStepSampling(const QTransform& toDevice, const QRectF& rect, const QImage& image) {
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
    if (!fastMatrix || int(inverse.m12() * kFixedOne) != 0 || step < kFixedOne / kLargestUpscale ||
        step > 2 * kFixedOne) {
        return std::nullopt;
    }
    return Sampling{inverse, step};
}

// Qt samples a span in two steps: for each image column, it first mixes the two image rows around
// the span's sample row; then for each device pixel, the two mixed columns around its sample
// point. A sample point outside the image takes the image's edge. Qt steps along a span from its
// first pixel and a scale has the same sample columns in every row, so every row of one part of
// the clip mixes the same columns with the same weights: `SpanColumns` finds them once.
struct SpanColumns {
    // The span's pixels that can be other than clear.
    int from = 0;
    int to = 0;
    // The image column (unclamped) of the first mixed column.
    int first = 0;
    int count = 0;
    // For each pixel from `from`: its left mixed column, and the weights of its left and right
    // ones (of 256, in both halves of the word).
    std::vector<std::uint32_t> left;
    std::vector<std::uint32_t> leftWeight;
    std::vector<std::uint32_t> rightWeight;
    // For each pixel, its left column less that of the first of its eight (eights from `from`):
    // where it picks from the mixed columns, the same in every row.
    std::vector<std::uint32_t> inEight;

    void find(int fx, int step, int length, const QRect& visible, int width) {
        // Samples whose two columns both lie outside the visible part are clear: they blend nothing.
        from = visible.left() <= 1 ? 0 : firstReaching(fx, step, visible.left() - 1);
        to = visible.right() >= width - 2 ? length : std::min(length, firstReaching(fx, step, visible.right() + 1));
        if (from >= to) {
            return;
        }
        first = (fx + from * step) >> 16;
        count = ((fx + (to - 1) * step) >> 16) + 2 - first;
        left.resize(static_cast<std::size_t>(to - from));
        leftWeight.resize(left.size());
        rightWeight.resize(left.size());
        inEight.resize(left.size());
        for (int i = from; i < to; ++i) {
            const int position = fx + i * step;
            const auto across = static_cast<std::uint32_t>(position & 0xffff) >> 8;
            const auto at = static_cast<std::size_t>(i - from);
            left[at] = static_cast<std::uint32_t>((position >> 16) - first);
            leftWeight[at] = (256 - across) | (256 - across) << 16;
            rightWeight[at] = across | across << 16;
            inEight[at] = left[at] - left[at & ~std::size_t{7}];
        }
    }

    // The first index in a span from `fx` whose sample column is at least `column`.
    static int firstReaching(int fx, int step, int column) {
        const std::int64_t distance = std::int64_t(column) * kFixedOne - fx;
        return distance <= 0 ? 0 : static_cast<int>((distance + step - 1) / step);
    }
};

// The image's pixels, found once for a draw: QImage's accessors are calls into Qt.
struct SourcePixels {
    explicit SourcePixels(const QImage& image)
        : bits(reinterpret_cast<const std::uint32_t*>(image.constBits())),
          stride(static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(std::uint32_t))), width(image.width()),
          height(image.height()), swapped(image.format() == QImage::Format_RGBA8888_Premultiplied) {}

    const std::uint32_t* row(int y) const { return bits + y * stride; }

    const std::uint32_t* bits;
    std::ptrdiff_t stride;
    int width;
    int height;
    // Red and blue lie the other way round from the device's (an image over the pixels of our own
    // bitmaps): each channel mixes on its own, so rows are mixed as they are and then turned.
    bool swapped;
};

// The two image rows Qt mixes for the device rows sampling at `fy`, and how far down between them.
struct SampleRows {
    SampleRows(const SourcePixels& image, int fy) {
        const int lastRow = image.height - 1;
        const int row = fy >> 16;
        top = std::clamp(row, 0, lastRow);
        bottom = row < 0 || row >= lastRow ? top : row + 1;
        down = static_cast<std::uint32_t>(fy & 0xffff) >> 8;
    }

    // Whether they meet the image's `visible` part.
    bool meet(const QRect& visible) const { return bottom >= visible.top() && top <= visible.bottom(); }

    int top = 0;
    int bottom = 0;
    std::uint32_t down = 0;
};

// The image's rows mixed down, for the span's columns, into `mixed`.
[[gnu::always_inline]] inline void mixRows(const SourcePixels& image, const SampleRows& rows,
                                           const SpanColumns& columns, std::uint32_t* mixed) {
    const std::uint32_t* top = image.row(rows.top);
    const std::uint32_t* bottom = image.row(rows.bottom);
    const std::uint32_t up = 256 - rows.down;
    const int last = image.width - 1;
    // Within the image, eight columns at a time; the columns beyond its edges take the edge's.
    const int inFrom = std::clamp(-columns.first, 0, columns.count);
    const int inTo = std::clamp(last + 1 - columns.first, inFrom, columns.count);
    int k = 0;
    for (; k < inFrom; ++k) {
        mixed[k] = mix(top[0], up, bottom[0], rows.down);
    }
    const EightPixels upWeight = EightPixels{} + (up | up << 16);
    const EightPixels downWeight = EightPixels{} + (rows.down | rows.down << 16);
    // Held here: the compiler cannot tell that the mixed columns written are not `columns`' own.
    const int first = columns.first;
    const auto mixEight = [&](int at) {
        const int column = first + at;
        const EightPixels eight = mix(loadEight(top + column), upWeight, loadEight(bottom + column), downWeight);
        std::memcpy(mixed + at, &eight, sizeof eight);
    };
    for (; k <= inTo - 8; k += 8) {
        mixEight(k);
    }
    // The rest within the image as eight more, ending at its last: those mixed twice come out the same.
    if (k < inTo && inTo - inFrom >= 8) {
        mixEight(inTo - 8);
        k = inTo;
    }
    for (; k < columns.count; ++k) {
        const int column = std::clamp(first + k, 0, last);
        mixed[k] = mix(top[column], up, bottom[column], rows.down);
    }
}

// The eight of `columns` at `at` (each under 16): picked from the first eight and from the next.
[[gnu::always_inline]] inline EightPixels pick(const std::uint32_t* columns, EightPixels at) {
    // Compared as signed: one instruction.
    return reinterpret_cast<EightInts>(at) > 7 ? __builtin_shuffle(loadEight(columns + 8), at)
                                               : __builtin_shuffle(loadEight(columns), at);
}

// The eight samples from the span's pixel `i` on, from the mixed columns. At a scale of half or
// more, the columns of eight pixels lie within sixteen from the first one's: each pixel's left
// columns are picked from the sixteen from the first one's, and its right ones at the same places
// from the sixteen after.
// `at`: their left columns less the first one's.
[[gnu::always_inline]] inline EightPixels eightSamples(const std::uint32_t* left, EightPixels at,
                                                       const std::uint32_t* leftWeight,
                                                       const std::uint32_t* rightWeight, const std::uint32_t* mixed,
                                                       int i) {
    const std::uint32_t first = left[i];
    return mix(pick(mixed + first, at), loadEight(leftWeight + i), pick(mixed + first + 1, at),
               loadEight(rightWeight + i));
}

// The span's samples from the mixed columns, laid source-over onto `target` (its first pixel).
template <class Alphas>
[[gnu::always_inline]] inline void drawSamples(const SpanColumns& columns, const std::uint32_t* mixed,
                                               std::uint32_t* target) {
    const int count = columns.to - columns.from;
    target += columns.from;
    // Held here: the compiler cannot tell that the pixels written are not the tables' own.
    const std::uint32_t* left = columns.left.data();
    const std::uint32_t* leftWeight = columns.leftWeight.data();
    const std::uint32_t* rightWeight = columns.rightWeight.data();
    const std::uint32_t* inEight = columns.inEight.data();
    if (count < 8) {
        for (int i = 0; i < count; ++i) {
            const std::uint32_t across = rightWeight[i] & 0xffff;
            const std::uint32_t sample = mix(mixed[left[i]], 256 - across, mixed[left[i] + 1], across);
            target[i] = sample + pixels::byteMultiply(target[i], 255 - (sample >> 24));
        }
        return;
    }
    int i = 0;
    for (; i <= count - 8; i += 8) {
        sourceOver<Alphas>(eightSamples(left, loadEight(inEight + i), leftWeight, rightWeight, mixed, i), target + i);
    }
    // The rest as the span's last eight, those already laid made clear: a clear sample leaves its
    // pixel as it is.
    if (i < count) {
        const int last = count - 8;
        const EightPixels lanes = {0, 1, 2, 3, 4, 5, 6, 7};
        const auto laid = static_cast<std::uint32_t>(i - last);
        sourceOver<Alphas>(
            eightSamples(left, loadEight(left + last) - left[last], leftWeight, rightWeight, mixed, last) &
                reinterpret_cast<EightPixels>(lanes >= laid),
            target + last);
    }
}

// The device rows `first` to `last` of a part of the clip from its column `left` (`target`: the
// device's first pixel there) sampled from `image` and laid source-over: one call for all the
// rows.
struct ScaledRows {
    const SourcePixels& image;
    const Sampling& sampling;
    const SpanColumns& columns;
    const QRect& visible;
    int left;
    int first;
    int last;
    std::uint32_t* mixed;
    std::uint32_t* target;
    std::ptrdiff_t stride;
};

template <class Alphas> inline void drawRowsWith(const ScaledRows& rows) {
    std::uint32_t* target = rows.target;
    for (int y = rows.first; y <= rows.last; ++y, target += rows.stride) {
        const SampleRows sampled(rows.image, rows.sampling.fy(rows.left, y));
        if (sampled.meet(rows.visible)) {
            mixRows(rows.image, sampled, rows.columns, rows.mixed);
            if (rows.image.swapped) {
                pixels::swapRedAndBlue(rows.mixed, rows.columns.count);
            }
            drawSamples<Alphas>(rows.columns, rows.mixed, target);
        }
    }
}

// In the widest vectors the machine has: everything inlined, so that all of it is made for them.
__attribute__((target("avx2"), flatten)) void drawRows(const ScaledRows& rows) {
    drawRowsWith<WideAlphas>(rows);
}
__attribute__((target("default"), flatten)) void drawRows(const ScaledRows& rows) {
    drawRowsWith<PlainAlphas>(rows);
}

// The device under `filled` (device pixels), when it can be written straight.
std::optional<PlateDevice> writableDevice(QPainter& painter, const QTransform& toDevice, const QRect& filled) {
    std::optional<PlateDevice> device =
        plateDevice(painter, toDevice.inverted().map(QPointF(filled.topLeft())), filled.size(), toDevice.m11());
    if (!device || device->origin != filled.topLeft()) {
        return std::nullopt;
    }
    return device;
}

} // namespace

bool isPremultipliedSource(const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied ||
           image.format() == QImage::Format_RGBA8888_Premultiplied;
}

bool drawScaledOntoDevice(QPainter& painter, const QRectF& rect, const QImage& image, const QRect& visible) {
    const QTransform toDevice = painter.deviceTransform();
    if (!isPremultipliedSource(image) || image.isNull() || rect.isEmpty() || toDevice.type() > QTransform::TxScale ||
        toDevice.m11() <= 0 || toDevice.m22() <= 0) {
        return false;
    }
    const QRectF onDevice = toDevice.mapRect(rect);
    if (std::max({std::abs(onDevice.left()), std::abs(onDevice.right()), std::abs(onDevice.top()),
                  std::abs(onDevice.bottom()), rect.width(), rect.height()}) > kLargestCoordinate) {
        return false;
    }
    const std::optional<Sampling> sampling = twoStepSampling(toDevice, rect, image);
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
    const std::optional<PlateDevice> device = writableDevice(painter, toDevice, filled);
    if (!device) {
        return false;
    }
    if (visible.isEmpty()) {
        return true;
    }
    // Kept from draw to draw: the views draw on the main thread, dozens of icons a frame.
    static thread_local SpanColumns columns;
    static thread_local std::vector<std::uint32_t> mixed;
    // Rows found from the first: each scanLine of a writable image asks whether to detach it.
    auto* const deviceRows = reinterpret_cast<std::uint32_t*>(device->image->bits());
    const auto deviceStride = static_cast<std::ptrdiff_t>(device->image->bytesPerLine() / sizeof(std::uint32_t));
    const SourcePixels source(image);
    for (const QRect& part : device->visible) {
        const int left = filled.left() + part.left();
        columns.find(sampling->fx(left, filled.top() + part.top()), sampling->step, part.width(), visible,
                     image.width());
        if (columns.from >= columns.to) {
            continue;
        }
        // Eight samples read seventeen columns from their first (the last pixel's left lies two before the end).
        mixed.resize(static_cast<std::size_t>(columns.count) + 16);
        const int first = filled.top() + part.top();
        drawRows({source, *sampling, columns, visible, left, first, filled.top() + part.bottom(), mixed.data(),
                  deviceRows + first * deviceStride + left, deviceStride});
    }
    return true;
}

} // namespace zelmar::ui
