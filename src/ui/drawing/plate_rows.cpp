/*
 * Turns a painter into a description of the image memory a plate can be written to, then moves the
 * plate's rows into that memory. plateDevice yields the target image, the plate's origin in it and
 * the visible rectangles in plate pixels, or nothing when a check fails. settleUncleared may then
 * set `overwrites`, which has to happen before a DeviceRows is built, because the constructor
 * copies the flag. From there each row is either written in place or blended from a scratch line,
 * depending on the flag and on what the device row holds.
 */
#include "ui/drawing/plate_rows.h"

#include "platform/qt/windows/uncleared_pixels.h"
#include "ui/drawing/clipped_draw.h"
#include "ui/drawing/pixel_lanes.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>

namespace zelmar::ui {
namespace {

// `pixels::isClear`, for the look at each row the plate is written into: in 32-byte vectors where
// the machine has them, a third of the instructions.
__attribute__((target_clones("avx2", "default"))) bool rowIsClear(const std::uint32_t* pixels, int count) {
    return pixels::isClear(pixels, count);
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
    // A QImage that shares its data copies it when DeviceRows asks for bits(), so the rows would
    // land in a copy and not in the pixels the painter draws on.
    if ((format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) || !image->isDetached()) {
        return std::nullopt;
    }
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0) {
        return std::nullopt;
    }
    // Qt lays an image of the device's pixel ratio at such a transform pixel for pixel, at the
    // nearest whole pixel; at any other it resamples the image.
    const QTransform transform = painter.deviceTransform();
    // Comparing m11 and m22 with the positive density also turns down mirrored drawing, which
    // TxScale alone would let through.
    if ((density != 1 && density != 2) || transform.type() > QTransform::TxScale || transform.m11() != density ||
        transform.m22() != density) {
        return std::nullopt;
    }
    // With a plain scale of 2, a plate at (10.3, 5) maps to (20.6, 10) and gets the origin (21,
    // 10). The origin may lie outside the image; the intersection with its rectangle trims
    // `drawn`, not the origin.
    const QPointF at = transform.map(topLeft);
    const QPoint origin(qRound(at.x()), qRound(at.y()));
    QRect drawn = QRect(origin, pixels) & image->rect();
    if (painter.hasClipping()) {
        const std::optional<QRect> clipped = clippedDraw(painter, drawn);
        if (!clipped) {
            return std::nullopt;
        }
        drawn = *clipped;
    }
    PlateDevice device{image, origin, {}};
    const auto add = [&](const QRect& part) {
        if (!part.isEmpty()) {
            // Stored relative to the plate: with the origin at x = 21, a device rectangle starting
            // at x = 30 becomes plate column 9. If everything is clipped away, `visible` stays
            // empty and the device is still returned.
            device.visible.append(part.translated(-origin));
        }
    };
    // Empty when the device has no clip of its own. Its rectangles do not overlap, nor then do
    // their parts.
    const QRegion deviceClip = engine->systemClip();
    if (deviceClip.isEmpty()) {
        add(drawn);
    } else {
        for (const QRect& rect : deviceClip) {
            add(rect & drawn);
        }
    }
    return device;
}

void settleUncleared(QPainter& painter, PlateDevice* device) {
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || !engine->paintDevice() || engine->paintDevice()->devType() != QInternal::Image) {
        return;
    }
    platform::qt::UnclearedPixels* uncleared =
        platform::qt::UnclearedPixels::in(*static_cast<const QImage*>(engine->paintDevice()));
    if (!uncleared) {
        return;
    }
    QVarLengthArray<QRect, 4> written;
    if (device) {
        for (const QRect& part : device->visible) {
            written.append(part.translated(device->origin));
        }
    }
    const bool within = std::all_of(written.begin(), written.end(),
                                    [&](const QRect& part) { return uncleared->pixels().contains(part); });
    if (!device || !within) {
        uncleared->settle();
        return;
    }
    // The flag goes with the parts left unsettled: without it, row() would look at stale pixels
    // and could blend the plate over them.
    uncleared->settle({written.data(), static_cast<std::size_t>(written.size())});
    device->overwrites = true;
}

// With no visible parts the answer is true. DeviceRows looks at each row again unless it
// overwrites, so lower rows may differ from the first.
bool startsClear(const PlateDevice& device) {
    const QImage& image = *device.image;
    for (const QRect& rect : device.visible) {
        const QPoint first = rect.topLeft() + device.origin;
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constScanLine(first.y())) + first.x();
        if (!rowIsClear(pixels, rect.width())) {
            return false;
        }
    }
    return true;
}

DeviceRows::DeviceRows(const PlateDevice& device, QSize pixels, const QRect& band, std::vector<std::uint32_t>& line)
    : bits_(device.image->bits()), bytesPerLine_(device.image->bytesPerLine()), origin_(device.origin), pixels_(pixels),
      line_(line), overwrites_(device.overwrites) {
    int widest = 0;
    for (const QRect& visible : device.visible) {
        // Parts that miss the band are dropped, so a part index counts within parts(), not within
        // `device.visible`.
        const QRect part = visible & band;
        if (!part.isEmpty()) {
            parts_.append(part);
            widest = std::max(widest, part.width());
        }
    }
    // The line grows to the widest part and never shrinks here. It isn't cleared between rows, so
    // whoever fills a row must write each of its pixels.
    if (line_.size() < static_cast<std::size_t>(widest)) {
        line_.resize(static_cast<std::size_t>(widest));
    }
}

std::uint32_t* DeviceRows::row(std::size_t part, int y) {
    const QRect& rect = parts_[part];
    std::uint32_t* target = devicePixel(rect.left(), y);
    // One flag serves the latest row, so done() must follow for the same part and y before row()
    // is called again.
    straight_ = overwrites_ || rowIsClear(target, rect.width());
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
            // `at` is added to plate coordinates: a part's left column 3 in row 2 with `at` (5, 4)
            // reads column 8, row 6. Nothing is bounds-checked, so `plate` must cover each part
            // shifted by `at`, in 32-bit pixels.
            const std::uint32_t* source =
                pixels + static_cast<std::size_t>(y + at.y()) * stride + static_cast<std::size_t>(rect.left() + at.x());
            std::uint32_t* target = devicePixel(rect.left(), y);
            if (overwrites_ || rowIsClear(target, rect.width())) {
                // Source-over on transparent pixels gives the source itself, so a plain copy
                // matches the blend.
                std::memcpy(target, source, sizeof(std::uint32_t) * static_cast<std::size_t>(rect.width()));
            } else {
                pixels::sourceOver(target, source, rect.width());
            }
        }
    }
}

} // namespace zelmar::ui
