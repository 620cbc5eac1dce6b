/*
 * Turns an icon record's scale and anchor into geometry: a transform for drawing the cell, and a
 * rectangle that bounds what it draws. Both scale about the same anchor point, so the rectangle
 * stays with the drawing, and a change to one must be matched in the other. The extras read from a
 * view decide how far the rectangle reaches beyond the icon's square.
 */
#include "palette/item_views/strip/palette_strip_cell_view.h"

#include <algorithm>

namespace zelmar {
namespace {

// The point of a cell's icon that stays in place as it magnifies.
QPointF scaleAnchorOf(const IconLayerRecord& record) {
    const double z = record.size;
    // The anchor is in fractions of the icon's side: center (100, 50), size 40 and scaleAnchor
    // (0.5, 1) give (100, 70).
    return {record.center.x - z / 2 + z * record.scaleAnchor.x, record.center.y - z / 2 + z * record.scaleAnchor.y};
}

} // namespace

QTransform cellScaling(const IconLayerRecord& record) {
    const QPointF anchor = scaleAnchorOf(record);
    QTransform scaling;
    // QTransform applies the last call to a point first: the anchor goes to the origin, the scale
    // acts there, and the anchor goes back.
    scaling.translate(anchor.x(), anchor.y());
    scaling.scale(record.scale, record.scale);
    scaling.translate(-anchor.x(), -anchor.y());
    return scaling;
}

CellExtras extrasOf(const PaletteItemIconView& view) {
    return static_cast<CellExtras>((drawsRunningIndicator(view) ? kDot : 0) | (drawsBadges(view) ? kBadges : 0));
}

QRectF iconFootprint(const IconLayerRecord& record, std::uint8_t extras) {
    const double z = record.size;
    const RunningApplicationIndicatorGeometry& dot = record.indicator;
    const double line = record.dividerLineLength / 2;
    const bool badges = (extras & kBadges) != 0;
    QRectF reach;
    if (badges) {
        // A half extent: with size 40 and a smaller dot and line it is 42, so the square is 84
        // across.
        const double side =
            std::max({z, std::abs(dot.offset.width) + dot.diameter, std::abs(dot.offset.height) + dot.diameter, line}) +
            2;
        reach = QRectF(-side, -side, 2 * side, 2 * side);
    } else {
        // The line lies along or across the palette, by its edge.
        const double half = std::max(z / 2, line);
        reach = QRectF(-half, -half, 2 * half, 2 * half);
        if ((extras & kDot) != 0) {
            reach |= QRectF(dot.offset.width - dot.diameter / 2, dot.offset.height - dot.diameter / 2, dot.diameter,
                            dot.diameter);
        }
    }
    const QPointF anchor = scaleAnchorOf(record);
    // A scale that is not finite counts as 1, so it cannot spoil the rectangle.
    const double scale = std::isfinite(record.scale) ? std::abs(record.scale) : 1;
    // With anchor (100, 70), center (100, 50) and scale 1.5 the centre moves to (100, 40); a 40
    // icon then spans y 10 to 70, its anchored edge unmoved.
    const QPointF centre = anchor + (QPointF(record.center.x, record.center.y) - anchor) * scale;
    const QRectF scaled(centre + reach.topLeft() * scale, reach.size() * scale);
    // The badge square got its margin before scaling; the plain one gets 2 here, whatever the
    // scale.
    return badges ? scaled : scaled.adjusted(-2, -2, 2, 2);
}

} // namespace zelmar
