/*
 * Wraps item names in the system font and draws them, either as plain text in one colour or as a
 * stencil built up from moved copies. The glyph view owns wrapping and plain drawing. The text
 * view picks between the two looks by its colour mode and borrows the glyph view's layout for the
 * stencil. The free functions turn a colour mode, or a backdrop shade, into the colours to draw
 * with.
 */
#include "palette/item_views/names/palette_item_name_text_view.h"

#include "platform/qt/qt_color.h"

#include <QPainter>

#include "foundation/color/color.h"

namespace zelmar {
namespace {

// Layout and drawing both take their font from here, so lines are drawn in the font they were
// wrapped for.
platform::SystemFont systemFont(double size, NameTextWeight weight) {
    return {size, weight == NameTextWeight::bold ? platform::FontWeight::bold : platform::FontWeight::regular};
}

// The glow of the stencil look: the outline colour at half opacity, spread one point around the
// glyphs, approximated by copies a point away at a fraction of that opacity.
constexpr double kGlowOpacity = 0.5 / 4;

} // namespace

QColor nameLabelColor(bool lightText) {
    return platform::qt::toQColor(
        systemColorValue(SystemColor::label, lightText ? Appearance::darkAqua : Appearance::aqua));
}

// The shade counts only in automatic mode, which leaves the switch for the last line. Stencil
// modes get a label colour here, but the stencil's own paint takes its fill and ring from the two
// functions below instead.
QColor nameColorForShade(const PaletteAppearance& appearance, NameTextShade shade) {
    switch (appearance.nameTextColorMode) {
    case NameTextColorMode::light:
    case NameTextColorMode::stencilLight:
        return nameLabelColor(true);
    case NameTextColorMode::dark:
    case NameTextColorMode::stencilDark:
        return nameLabelColor(false);
    case NameTextColorMode::custom:
        return platform::qt::toQColor(appearance.resolvedNameTextCustomColor());
    case NameTextColorMode::automatic:
        break;
    }
    return nameLabelColor(shade == NameTextShade::light);
}

// Every mode but `stencilDark` gives white here and black for the outline, so fill and ring always
// contrast.
QColor stencilFillColor(NameTextColorMode mode) {
    return mode == NameTextColorMode::stencilDark ? QColor(Qt::black) : QColor(Qt::white);
}

QColor stencilOutlineColor(NameTextColorMode mode) {
    return mode == NameTextColorMode::stencilDark ? QColor(Qt::white) : QColor(Qt::black);
}

ui::WrappedText PaletteItemNameGlyphView::layout(const platform::qt::QtTextMeasurement& measurement,
                                                 double width) const {
    return ui::wrapText(measurement, systemFont(size, weight), text, width, lineLimit);
}

void PaletteItemNameGlyphView::paint(QPainter& painter, const platform::qt::QtTextMeasurement& measurement,
                                     const QRectF& rect, const QColor& color) const {
    const ui::WrappedText lines = layout(measurement, rect.width());
    painter.save();
    painter.setPen(color);
    ui::drawTextLines(painter, lines, measurement.qtFont(systemFont(size, weight)), rect, Qt::AlignHCenter);
    painter.restore();
}

void PaletteItemNameTextView::paint(QPainter& painter, const platform::qt::QtTextMeasurement& measurement,
                                    const QRectF& rect) const {
    // Only the plain look reads `resolvedColor`.
    if (!isStencil()) {
        glyphs.paint(painter, measurement, rect, resolvedColor);
        return;
    }
    // Every copy is laid out once, so all of them wrap and truncate alike.
    const ui::WrappedText lines = glyphs.layout(measurement, rect.width());
    const QFont font = measurement.qtFont(systemFont(glyphs.size, glyphs.weight));
    const auto draw = [&](const QRectF& at, const QColor& color) {
        painter.setPen(color);
        ui::drawTextLines(painter, lines, font, at, Qt::AlignHCenter);
    };
    painter.save();
    const QColor outline = stencilOutlineColor(colorMode);
    QColor glow = outline;
    glow.setAlphaF(static_cast<float>(kGlowOpacity));
    // Glow copies move by a whole unit of the painter's coordinates, the ring below by
    // `pixelLength`. Where all four overlap, their opacity of 0.125 each builds up to 1 - 0.875^4,
    // about 0.41.
    for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
        draw(rect.translated(offset), glow);
    }
    // With a `pixelLength` of 0.5, the offset (-1, 1) moves a copy by (-0.5, 0.5).
    for (const NameTextStencilOutlineOffset& offset : kStencilOutlineOffsets) {
        draw(rect.translated(offset.horizontalPixels * pixelLength, offset.verticalPixels * pixelLength), outline);
    }
    // Has to come last: the ring's copies also cover the inside of the glyphs, and the fill paints
    // over them there.
    draw(rect, stencilFillColor(colorMode));
    painter.restore();
}

} // namespace zelmar
