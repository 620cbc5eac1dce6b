/*
 * Turns a name view into a look, and a look into pixels. A view's paint first settles the look,
 * including any fill chosen by contrast with the wallpaper, then hands it to the image cache or
 * straight to `paintNameLabel`. The cache searches its entries for the same look, size, scale and
 * measurement, and on a miss runs `paintNameLabel` into a new image. Drawing marks an entry as
 * used, and `retainOnly` relies on those marks to decide what to drop.
 */
#include "palette/item_views/names/palette_presentation_item_name_view.h"

#include "platform/qt/qt_color.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/text/utf.h"
#include "palette/item_views/names/palette_item_name_text_view.h"
#include "palette/root_view/contrast/automatic_name_contrast.h"
#include "ui/drawing/image_drawing.h"

namespace zelmar {
namespace {

// Room around a label's frame for the stencil's ring and glow (a point and a device pixel) and
// for antialiased glyph edges.
constexpr double kImagePadding = 2;

// The painter's scale, when it only scales and moves (and so can copy an image one to one).
std::optional<double> uniformScale(const QTransform& transform) {
    // Turned, sheared, mirrored or unevenly scaled painters give nothing. A painter that only
    // moves gives 1.
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m11() != transform.m22()) {
        return std::nullopt;
    }
    return transform.m11();
}

QColor fillColor(const Color& fill) {
    return QColor::fromRgbF(fill.red, fill.green, fill.blue, fill.alpha);
}

} // namespace

void paintNameLabel(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const NameLabelLook& look,
                    const QRectF& frame) {
    // A title that does not convert to UTF-16 is drawn as a question mark.
    const PaletteItemNameGlyphView glyphs{utf8ToUtf16(look.title).value_or(u"?"), look.size, look.weight,
                                          look.lineCount};
    QRectF rect = frame;
    if (look.lineCount == 1) {
        const double textHeight = glyphs.layout(measurement, rect.width()).height();
        // Only the top edge moves. In a frame from 10 to 30 with text 14 high, the centre is 20
        // and the top becomes 13. Text taller than the frame starts above it.
        rect.setTop(rect.center().y() - textHeight / 2);
    }
    PaletteItemNameTextView{look.pixelLength, glyphs, look.colorMode, look.color}.paint(painter, measurement, rect);
}

void NameLabelImages::draw(QPainter& painter, const platform::qt::QtTextMeasurement& measurement,
                           const NameLabelLook& look, const QRectF& frame) {
    const QTransform toDevice = painter.deviceTransform();
    const std::optional<double> scale = uniformScale(toDevice);
    if (!scale || frame.isEmpty()) {
        paintNameLabel(painter, measurement, look, frame);
        return;
    }
    // The reference points into `entries_`, so it holds only until an entry is added or removed.
    const Entry& label = entry(measurement, look, frame.size(), *scale);
    // A label without ink still has an entry, so it is not rendered again on each draw.
    if (label.image.isNull()) {
        return;
    }
    // The cached image starts one padding above and left of the frame, so its corner is what gets
    // placed.
    const QPointF corner = toDevice.map(frame.topLeft() - QPointF(kImagePadding, kImagePadding));
    // At scale 2 with no translation, a frame at (10.3, 5) has its padded corner at (8.3, 3), or
    // (16.6, 6) on the device, which rounds to (17, 6). An ink offset of (5, 4) then gives (22,
    // 10). The offset is in whole pixels, so adding it keeps the position whole.
    const QPointF onPixels(std::round(corner.x()) + label.inked.x(), std::round(corner.y()) + label.inked.y());
    // Whole device pixels, one to one: a plain copy of the image's pixels. Only the hint is put
    // back, not the whole state: labels are drawn on every frame.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (smooth) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    // `drawImage` takes the painter's own coordinates, so the device position is mapped back, here
    // to (11, 5).
    painter.drawImage(toDevice.inverted().map(onPixels), label.image);
    if (smooth) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
}

// Finds the label's entry or renders one. The measurement is part of the key by its address.
NameLabelImages::Entry& NameLabelImages::entry(const platform::qt::QtTextMeasurement& measurement,
                                               const NameLabelLook& look, const QSizeF& size, double deviceScale) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.matches(look, &measurement, size, deviceScale);
    });
    if (found != entries_.end()) {
        found->used = true;
        return *found;
    }
    // Rounded up so a fractional last pixel is not cut off: a width of 81.25 at scale 2 needs
    // 170.5 pixels and gets 171.
    const QSize pixels(static_cast<int>(std::ceil((size.width() + 2 * kImagePadding) * deviceScale)),
                       static_cast<int>(std::ceil((size.height() + 2 * kImagePadding) * deviceScale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(deviceScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The frame's offset inside the image has to equal the padding that `draw` subtracts, or
    // labels would shift.
    paintNameLabel(painter, measurement, look, QRectF(QPointF(kImagePadding, kImagePadding), size));
    // Ended by hand because the image is read below while `painter` is still in scope.
    painter.end();
    ++renders_;
    // A label is mostly the clear room around its text: laying a clear pixel over another leaves it
    // as it was, so only the rest is kept and copied.
    const QRect inked = ui::visibleBounds(image);
    // Stays null when nothing was inked, which `draw` takes as nothing to copy.
    QImage kept;
    if (!inked.isEmpty()) {
        kept = image.copy(inked);
        kept.setDevicePixelRatio(deviceScale);
    }
    return entries_.emplace_back(
        Entry{look, &measurement, size.width(), size.height(), deviceScale, std::move(kept), inked.topLeft(), true});
}

// An entry survives the first call after it was drawn and goes at the next one if it was not drawn
// in between. Two calls in a row therefore empty the cache.
void NameLabelImages::retainOnly() {
    std::erase_if(entries_, [](const Entry& entry) { return !entry.used; });
    for (Entry& entry : entries_) {
        entry.used = false;
    }
}

QRectF PalettePresentationItemNameView::frame(const PaletteMetrics& metrics, QPointF centre) const {
    const double width = metrics.nameLabelWidth();
    const double height = metrics.nameHeight(title);
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

NameLabelLook PalettePresentationItemNameView::look(const PaletteMetrics& metrics,
                                                    const std::optional<Rect>& screenFrame,
                                                    WallpaperSampler* wallpaper) const {
    if (!usesAutomaticContrast || !contrastRenderingAvailable(wallpaper)) {
        return plainLook(metrics);
    }
    const Color fallback = platform::qt::colorFromQColor(color);
    // Without a screen frame the label's own colour becomes the fill, yet the look is still a
    // contrast one, so a stencil mode is dropped here too.
    return filledLook(metrics,
                      fillColor(screenFrame ? automaticNameContrastFill(wallpaper, *screenFrame, fallback) : fallback));
}

NameLabelLook
PalettePresentationItemNameView::lookOver(const PaletteMetrics& metrics, const WallpaperSample& behind,
                                          const std::optional<WallpaperLuminanceMemo::PixelRect>& area) const {
    // No sampler is consulted here: the caller already holds the sample.
    if (!usesAutomaticContrast) {
        return plainLook(metrics);
    }
    return filledLook(metrics, contrastFillOver(behind, area));
}

// `NameLabelLooks` puts this colour alone into a kept look, so it must stay the same fill that
// `lookOver` uses.
QColor
PalettePresentationItemNameView::contrastFillOver(const WallpaperSample& behind,
                                                  const std::optional<WallpaperLuminanceMemo::PixelRect>& area) const {
    return fillColor(automaticNameContrastFill(behind, area, platform::qt::colorFromQColor(color)));
}

NameLabelLook PalettePresentationItemNameView::plainLook(const PaletteMetrics& metrics) const {
    // Filled by position, so the order must follow the fields of `NameLabelLook`.
    return {title, metrics.lineCountForName(title), size, weight, colorMode, color, pixelLength};
}

NameLabelLook PalettePresentationItemNameView::filledLook(const PaletteMetrics& metrics, const QColor& fill) const {
    NameLabelLook look = plainLook(metrics);
    // A contrast fill is plain text in that colour.
    look.colorMode = NameTextColorMode::automatic;
    // Takes effect only because the mode above is no longer a stencil one, whose paint ignores
    // this colour.
    look.color = fill;
    return look;
}

void PalettePresentationItemNameView::paint(QPainter& painter, const PaletteMetrics& metrics,
                                            const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                                            const std::optional<Rect>& screenFrame, WallpaperSampler* wallpaper,
                                            NameLabelImages* images) const {
    // Made on each call, even when a cached image will serve, because the look is the key to that
    // image.
    const NameLabelLook label = look(metrics, screenFrame, wallpaper);
    const QRectF rect = frame(metrics, centre);
    if (images) {
        images->draw(painter, measurement, label, rect);
    } else {
        // Without a cache the label is drawn exactly where its frame lies, not rounded to whole
        // device pixels.
        paintNameLabel(painter, measurement, label, rect);
    }
}

} // namespace zelmar
