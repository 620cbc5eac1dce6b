/*
 * Free functions that paint the small marks of a palette cell through the caller's QPainter,
 * working from their arguments and keeping nothing between calls. Badge, caption and thumbnail
 * sizes are fractions of the icon size, so the marks grow with the cell. Where there is text, one
 * measurement and font serve for wrapping, for the line height that centres it and for the QFont
 * that draws it; these have to stay the same, or the text would sit off its place.
 */
#include "palette/item_views/cells/palette_cell_decoration_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "layout/geometry/presentation/empty_placeholder_geometry.h"
#include "ui/drawing/dashed_stroke.h"
#include "ui/drawing/rounded_rectangle.h"
#include "ui/drawing/shadow.h"
#include "ui/text/text_layout.h"

namespace zelmar {
namespace {

platform::SystemFont font(double size, platform::FontWeight weight) {
    return {size, weight};
}

} // namespace

PaletteDividerBlendStyle dividerBlendStyle(ui::ColorScheme scheme) {
    if (scheme == ui::ColorScheme::dark) {
        return {65.0 / 255.0, ui::BlendMode::plusLighter};
    }
    return {198.0 / 255.0, ui::BlendMode::plusDarker};
}

void paintDivider(QPainter& painter, QPointF centre, double lineLength, PaletteEdge edge, ui::ColorScheme scheme) {
    const PaletteDividerBlendStyle style = dividerBlendStyle(scheme);
    const bool acrossHorizontalPalette = edge == PaletteEdge::top || edge == PaletteEdge::bottom;
    // Half the thickness goes to each side of the centre: a centre at x = 20.5 gives a line from
    // 20 to 21.
    const QRectF line = acrossHorizontalPalette ? QRectF(centre.x() - 0.5, centre.y() - lineLength / 2, 1, lineLength)
                                                : QRectF(centre.x() - lineLength / 2, centre.y() - 0.5, lineLength, 1);
    const QColor grey =
        QColor::fromRgbF(static_cast<float>(style.sourceLuminance), static_cast<float>(style.sourceLuminance),
                         static_cast<float>(style.sourceLuminance));
    // The fill goes to the painter handed to the callback, not to `painter`, since the blend
    // helper decides where the drawing lands.
    ui::paintBlended(painter, style.blendMode, [&](QPainter& target) { target.fillRect(line, grey); });
}

double positionBadgeDiameter(double iconSize) {
    // A 16-point icon would give 5.44 and gets 8, a 64-point icon gets 21.76, and a 100-point icon
    // would give 34 and gets 26.
    return std::clamp(iconSize * 0.34, 8.0, 26.0);
}

void paintPositionBadge(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, QPointF centre,
                        std::int64_t position, double iconSize) {
    const double diameter = positionBadgeDiameter(iconSize);
    const QRectF disc(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    QPainterPath circle;
    circle.addEllipse(disc);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintShadow(painter, circle, QPointF(0, 1), QColor::fromRgbF(0, 0, 0, 0.25f), 1);
    // Zero counts as a position from the end, so it shows as a black 0 on white.
    const bool fromStart = position > 0;
    painter.fillPath(circle, fromStart ? QColor(Qt::black) : QColor(Qt::white));
    // The sign is dropped from the text; the colours alone tell 2 from -2.
    const std::string digits = std::to_string(std::llabs(position));
    // Decimal digits are ASCII, so copying them one by one gives valid UTF-16.
    const std::u16string text(digits.begin(), digits.end());
    const platform::SystemFont badgeFont = font(0.58 * diameter, platform::FontWeight::semibold);
    ui::WrappedText lines = ui::wrapText(measurement, badgeFont, text, diameter * 2, 1);
    // The text area is twice as wide as the disc and shares its middle: a disc from 90 to 110 gets
    // text from 80 to 120. A number wider than the disc thus runs over its edge and stays centred.
    const QRectF textRect(disc.left() - diameter / 2, centre.y() - lines.height() / 2, diameter * 2, lines.height());
    painter.setPen(fromStart ? QColor(Qt::white) : QColor(Qt::black));
    ui::drawTextLines(painter, lines, measurement.qtFont(badgeFont), textRect, Qt::AlignHCenter);
    painter.restore();
}

void paintRemovalButton(QPainter& painter, const ui::SymbolCatalog& symbols, const QRectF& rect) {
    // The symbol paints its own disc; this ellipse just casts the shadow, so it has to fill the
    // same rectangle.
    QPainterPath disc;
    disc.addEllipse(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintShadow(painter, disc, QPointF(0, 1), QColor::fromRgbF(0, 0, 0, 0.4f), 1);
    ui::SymbolConfiguration configuration;
    configuration.pointSize = rect.width();
    configuration.rendering = ui::SymbolRendering::palette;
    configuration.primary = Qt::white;
    configuration.secondary = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
    symbols.draw(painter, rect, QStringLiteral("xmark.circle.fill"), configuration);
    painter.restore();
}

void paintSpacerOutline(QPainter& painter, const platform::qt::QtTextMeasurement& measurement, const QRectF& rect,
                        PaletteSpacerKind kind, double iconSize, const QColor& color, double displayScale) {
    if (rect.isEmpty()) {
        return;
    }
    const DashedOutlineStyle style = dashedOutlineStyle(iconSize, displayScale);
    painter.save();
    painter.setClipRect(rect);
    // Multiplies the opacity already set, so a cell the caller fades to 0.5 draws its outline at
    // 0.375 rather than jumping back to 0.75.
    painter.setOpacity(painter.opacity() * 0.75);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::strokeBorder(painter, rect, ui::CornerRadii::uniform(style.cornerRadius), ui::CornerStyle::continuous, color,
                     {style.dashes, 0, style.lineWidth});
    const std::string_view label = shortLabel(kind);
    // Each byte becomes one UTF-16 unit, which holds for ASCII names; a short label with other
    // characters would need a real conversion.
    const std::u16string caption(label.begin(), label.end());
    const double padding = iconSize / 32;
    // A frame narrower than its padding would give a negative width, hence the floor at zero.
    const double width = std::max(rect.width() - 2 * padding, 0.0);
    // The caption shrinks down to half its size before it is cut.
    double size = 11 * iconSize / 64;
    platform::SystemFont captionFont = font(size, platform::FontWeight::regular);
    while (size > 11 * iconSize / 128 && measurement.width(captionFont, caption) > width) {
        // For a 64-point icon the size goes 11, 9.9, 8.91 and so on down to 5.85, then to the
        // limit of 5.5 instead of 5.26. Landing exactly on the limit ends the loop even if the
        // caption is still too wide.
        size = std::max(size * 0.9, 11 * iconSize / 128);
        captionFont = font(size, platform::FontWeight::regular);
    }
    const ui::WrappedText lines = ui::wrapText(measurement, captionFont, caption, width, 1);
    const QRectF textRect(rect.left() + padding, rect.center().y() - lines.height() / 2, width, lines.height());
    painter.setPen(color);
    ui::drawTextLines(painter, lines, measurement.qtFont(captionFont), textRect, Qt::AlignHCenter);
    painter.restore();
}

void paintMinimizedWindowThumbnail(QPainter& painter, const QRectF& rect, const QImage& thumbnail,
                                   const QImage& applicationIcon, double iconSize, bool showsApplicationBadge) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without a thumbnail the picture is skipped, but the application's icon below is still drawn.
    if (!thumbnail.isNull() && thumbnail.width() > 0 && thumbnail.height() > 0) {
        // An 800 × 600 picture in a 64 × 64 frame becomes 64 × 48, with 8 points free above and
        // below. A picture smaller than the frame is enlarged.
        const QSizeF fitted = QSizeF(thumbnail.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        const QRectF target(rect.center().x() - fitted.width() / 2, rect.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, thumbnail);
    }
    const double badge = iconSize > 0 ? 0.36 * iconSize : 0;
    if (showsApplicationBadge && badge > 0 && !applicationIcon.isNull()) {
        // Placed by the frame's corner, not the fitted picture's, so the icon stays put whatever
        // the window's proportions.
        painter.drawImage(QRectF(rect.right() - badge, rect.bottom() - badge, badge, badge), applicationIcon);
    }
    painter.restore();
}

} // namespace zelmar
