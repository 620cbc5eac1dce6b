/*
 * Draws the dashed outline and the hint text of an empty palette. The outline is stroked in the
 * painter's own axes; the text is then laid out around the outline's centre in axes that are
 * turned for a vertical palette, so one layout serves both directions.
 */
#include "palette/item_views/strip/palette_empty_placeholder_view.h"

#include <QPainter>

#include "layout/geometry/presentation/empty_placeholder_geometry.h"
#include "ui/drawing/dashed_stroke.h"
#include "ui/text/text_layout.h"

#include "foundation/text/localized_strings.h"

namespace zelmar {
namespace {

// The surrounding environment's font: the system font at its regular size.
const platform::SystemFont kPlaceholderFont{13, platform::FontWeight::regular};

} // namespace

void PaletteEmptyPlaceholderView::paint(QPainter& painter, const platform::qt::QtTextMeasurement& measurement,
                                        QPointF origin) const {
    const Rect frame = placeholderFrame(metrics, displayScale);
    if (frame.isEmpty()) {
        return;
    }
    const DashedOutlineStyle style = dashedOutlineStyle(metrics.iconSize * metrics.runtimeScale(), displayScale);
    const QRectF rect(origin.x() + frame.minX(), origin.y() + frame.minY(), frame.width(), frame.height());
    painter.save();
    // Multiplies the opacity already set, so a palette painted at 0.5 shows its placeholder at
    // 0.375.
    painter.setOpacity(painter.opacity() * 0.75);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::strokeBorder(painter, rect, ui::CornerRadii::uniform(style.cornerRadius), ui::CornerStyle::continuous,
                     nameColor, {style.dashes, 0, style.lineWidth});
    // The text fills a box as long as the outline before it turns with it.
    const double length = metrics.isHorizontal ? rect.width() : rect.height();
    // Length runs along the text, depth across it: a vertical outline 60 wide and 200 high gives
    // length 200 and depth 60.
    const double depth = metrics.isHorizontal ? rect.height() : rect.width();
    const ui::WrappedText lines =
        ui::wrapText(measurement, kPlaceholderFont,
                     QString::fromStdString(localizedString("Drag files or folders here")).toStdU16String(), length, 0);
    // The origin must move to the centre before the rotation, so that the text turns about the
    // middle of the outline. The clip and text rectangles below are therefore centred on zero.
    painter.translate(rect.center());
    if (!metrics.isHorizontal) {
        painter.rotate(-90);
    }
    painter.setClipRect(QRectF(-length / 2, -depth / 2, length, depth));
    painter.setPen(nameColor);
    ui::drawTextLines(painter, lines, measurement.qtFont(kPlaceholderFont),
                      QRectF(-length / 2, -lines.height() / 2, length, lines.height()), Qt::AlignHCenter);
    // Undoes the opacity, clip and transform together for whatever is painted next.
    painter.restore();
}

} // namespace zelmar
