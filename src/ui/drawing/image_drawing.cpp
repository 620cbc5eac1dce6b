#include "ui/drawing/image_drawing.h"

#include "ui/drawing/image_scaling.h"
#include "ui/drawing/pixel_lanes.h"
#include "ui/drawing/plate_rows.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zelmar::ui {
namespace {

constexpr double kParallelFillRows = 96;
constexpr double kBandRows = 64;
constexpr double kOneToOne = 0.5;
// How far from whole device pixels a copy may lie: only what mapping its rectangle there and back
// leaves.
constexpr double kWholePixel = 1.0 / 4096;

// The index of the smallest representation at least `devicePixels` across, else of the largest,
// among `count` of `widthOf(i)` pixels across (0: null, skipped).
template <class WidthOf>
std::optional<std::size_t> bestOf(std::size_t count, const WidthOf& widthOf, double devicePixels) {
    std::optional<std::size_t> smallestLargeEnough;
    std::optional<std::size_t> largest;
    for (std::size_t i = 0; i < count; ++i) {
        const int width = widthOf(i);
        if (width <= 0) {
            continue;
        }
        if (!largest || width > widthOf(*largest)) {
            largest = i;
        }
        if (width >= devicePixels && (!smallestLargeEnough || width < widthOf(*smallestLargeEnough))) {
            smallestLargeEnough = i;
        }
    }
    return smallestLargeEnough ? smallestLargeEnough : largest;
}

// `rows` rows of `width` pixels laid source-over from `source` onto `target`, in the widest vectors
// the machine has; each row first turned into the device's order in `turned` (`width` pixels) when
// red and blue lie the other way round in `source`.
__attribute__((target_clones("avx2", "default"))) void blendRows(const std::uint32_t* source,
                                                                 std::ptrdiff_t sourceStride, std::uint32_t* target,
                                                                 std::ptrdiff_t targetStride, int width, int rows,
                                                                 std::uint32_t* turned) {
    for (int y = 0; y < rows; ++y, source += sourceStride, target += targetStride) {
        if (turned != nullptr) {
            std::memcpy(turned, source, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
            pixels::swapRedAndBlue(turned, width);
        }
        pixels::sourceOver(target, turned != nullptr ? turned : source, width);
    }
}

bool nearlyWhole(double at) {
    return std::abs(at - std::round(at)) <= kWholePixel;
}

} // namespace

bool blendOntoDevice(QPainter& painter, const QRectF& rect, const QImage& image, const QRect& visible) {
    if (!isPremultipliedSource(image) || image.isNull()) {
        return false;
    }
    const QTransform toDevice = painter.deviceTransform();
    const QRectF onDevice = toDevice.mapRect(rect);
    if (!nearlyWhole(onDevice.left()) || !nearlyWhole(onDevice.top()) ||
        std::abs(onDevice.width() - image.width()) > kWholePixel ||
        std::abs(onDevice.height() - image.height()) > kWholePixel) {
        return false;
    }
    const std::optional<PlateDevice> device = plateDevice(painter, rect.topLeft(), image.size(), toDevice.m11());
    if (!device) {
        return false;
    }
    // Rows found from the first: each scanLine of a writable image asks whether to detach it.
    auto* const deviceRows = reinterpret_cast<std::uint32_t*>(device->image->bits());
    const auto deviceStride = static_cast<std::ptrdiff_t>(device->image->bytesPerLine() / sizeof(std::uint32_t));
    const auto* const imageRows = reinterpret_cast<const std::uint32_t*>(image.constBits());
    const auto imageStride = static_cast<std::ptrdiff_t>(image.bytesPerLine() / sizeof(std::uint32_t));
    // Kept from draw to draw: the views draw on the main thread, dozens of icons a frame.
    static thread_local std::vector<std::uint32_t> turned;
    const bool swapped = image.format() == QImage::Format_RGBA8888_Premultiplied;
    if (swapped) {
        turned.resize(static_cast<std::size_t>(image.width()));
    }
    for (const QRect& part : device->visible) {
        const QRect blended = part & visible;
        if (blended.isEmpty()) {
            continue;
        }
        const QPoint at = blended.topLeft() + device->origin;
        blendRows(imageRows + blended.top() * imageStride + blended.left(), imageStride,
                  deviceRows + at.y() * deviceStride + at.x(), deviceStride, blended.width(), blended.height(),
                  swapped ? turned.data() : nullptr);
    }
    return true;
}

const QImage* bestRepresentation(std::span<const QImage> representations, double devicePixels) {
    const std::optional<std::size_t> best = bestOf(
        representations.size(), [&](std::size_t i) { return representations[i].width(); }, devicePixels);
    return best ? &representations[*best] : nullptr;
}

std::optional<std::size_t> bestRepresentationIndex(std::span<const int> widths, double devicePixels) {
    return bestOf(
        widths.size(), [&](std::size_t i) { return widths[i]; }, devicePixels);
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

QRect visibleBounds(const QImage& image) {
    // A premultiplied pixel is clear exactly when all its bytes are zero, in either byte order.
    if (!isPremultipliedSource(image)) {
        return image.rect();
    }
    int left = image.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && line[first] == 0) {
            ++first;
        }
        if (first == image.width()) {
            continue;
        }
        int last = image.width() - 1;
        while (line[last] == 0) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void drawImage(QPainter& painter, const QRectF& rect, const QImage& image) {
    drawImage(painter, rect, image, image.rect());
}

void drawImage(QPainter& painter, const QRectF& rect, const QImage& image, const QRect& visible) {
    if (rect.isEmpty() || image.isNull() || visible.isEmpty()) {
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    QRectF onDevice = toDevice.mapRect(rect);
    const bool scaleOnly = toDevice.type() <= QTransform::TxScale;
    const bool oneToOne = scaleOnly && std::abs(onDevice.width() - image.width()) <= kOneToOne &&
                          std::abs(onDevice.height() - image.height()) <= kOneToOne;
    QRectF target = rect;
    if (oneToOne) {
        // A copy of the pixels onto the nearest whole device pixels.
        onDevice = QRectF(std::round(onDevice.left()), std::round(onDevice.top()), image.width(), image.height());
        target = toDevice.inverted().mapRect(onDevice);
    }
    // The device rows whose pixels can differ from what they show: Qt rounds the edges to whole
    // device pixels, and a filtered pixel mixes its neighbours, so one source and one device row
    // more above and below the visible part. Filtering the transparent rest only to blend nothing
    // costs as much as the visible part does; a copy skips it anyway. Rows are drawn whole: Qt
    // steps along a row from its first pixel and rounds its last ones on another path, so a row
    // cut at the sides would round some samples differently.
    QRectF reach(QPointF(std::floor(onDevice.left()), std::floor(onDevice.top())),
                 QPointF(std::ceil(onDevice.right()), std::ceil(onDevice.bottom())));
    const bool clipsToVisible = scaleOnly && !oneToOne && visible != image.rect();
    if (clipsToVisible) {
        const double y = onDevice.height() / image.height();
        reach &= QRectF(QPointF(reach.left(), std::floor(onDevice.top() + (visible.top() - 1) * y - 1)),
                        QPointF(reach.right(), std::ceil(onDevice.top() + (visible.bottom() + 2) * y + 1)));
    }
    // Most magnified icons are drawn so, every frame: written into the device by our own scaler.
    if (scaleOnly && !oneToOne && drawScaledOntoDevice(painter, rect, image, visible)) {
        return;
    }
    if (oneToOne && blendOntoDevice(painter, target, image, visible)) {
        return;
    }
    // The caller's hints are put back as they were: cheaper than saving the painter's whole state
    // for each of dozens of icons a frame.
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    const auto restoreHints = [&] {
        painter.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, hints.testFlag(QPainter::SmoothPixmapTransform));
    };
    // Qt's raster engine hands a draw of that many rows to its thread pool, and for an icon the
    // hand-off costs more than the drawing: bands of whole device rows below it keep the draw on
    // this thread and give the same pixels. Each band keeps the caller's clip.
    const bool banded = scaleOnly && reach.height() >= kParallelFillRows;
    if (!banded && !clipsToVisible) {
        painter.drawImage(target, image);
        restoreHints();
        return;
    }
    const QTransform fromDevice = toDevice.inverted();
    const double bandRows = banded ? kBandRows : reach.height();
    for (double top = reach.top(); top < reach.bottom(); top += bandRows) {
        painter.save();
        painter.setClipRect(
            fromDevice.mapRect(QRectF(reach.left(), top, reach.width(), std::min(bandRows, reach.bottom() - top))),
            Qt::IntersectClip);
        painter.drawImage(target, image);
        painter.restore();
    }
    restoreHints();
}

} // namespace zelmar::ui
