/*
 * Builds and fills the accent ring round the body and the lobes at its two ends. The paint method
 * grows the body and its corner radii, then makeMoveTabsLayout probes the ring's centre line with
 * outlineSpan near both ends of the tab's base, and tabAtEnd turns the spans into points, tangents
 * and grips. From these moveTabPath makes a closed curve. Most of the geometry is worked out as
 * (main, cross) pairs that become x and y only in at, so the same formulas serve horizontal and
 * vertical edges.
 */
#include "palette/root_view/outline/palette_edit_outline_view.h"

#include <QPainter>

#include <cmath>

#include "palette/root_view/routing/palette_item_routing.h"

namespace zelmar {
namespace {

// The ring covers the band from 3 to 7 points outside the body, so its centre line lies 7 - 4 / 2
// = 5 points out. The literal 2 and 5 in the layout code follow from these two constants and have
// to change with them.
constexpr double kOutlineOutset = 7;
constexpr double kOutlineWidth = 4;
// Each halving doubles the precision: a search range of 400 points ends far below a millionth of a
// point.
constexpr int kSpanHalvings = 32;

// A point given as (main, cross) coordinates.
QPointF at(bool horizontal, double main, double cross) {
    return horizontal ? QPointF(main, cross) : QPointF(cross, main);
}

QPointF unit(QPointF vector, bool horizontal) {
    const double length = std::hypot(vector.x(), vector.y());
    // The negated test also catches a NaN length. Both cases give the cross direction, so no
    // caller divides by zero.
    if (!(length > 0)) {
        return at(horizontal, 0, 1);
    }
    return vector / length;
}

double dot(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

ui::CornerStyle cornerStyleOf(PaletteCornerStyle style) {
    return style == PaletteCornerStyle::circle ? ui::CornerStyle::circular : ui::CornerStyle::continuous;
}

PaletteEditMoveTabLayout tabAtEnd(bool horizontal, const PaletteEditMoveTabMetrics& metrics, const QRectF& body,
                                  const std::array<OutlineSpan, 3>& atStart, const std::array<OutlineSpan, 3>& atEnd,
                                  double c1, double c2, bool minimum) {
    const auto pick = [minimum](const OutlineSpan& span) { return minimum ? span.lower : span.upper; };
    const double bodyMin = horizontal ? body.left() : body.top();
    const double bodyMax = horizontal ? body.right() : body.bottom();
    const double midCross = horizontal ? body.center().y() : body.center().x();
    const double hf = metrics.faceSpan / 2;
    const double face = minimum ? bodyMin - metrics.outset : bodyMax + metrics.outset;
    PaletteEditMoveTabLayout layout;
    layout.points = {at(horizontal, pick(atStart[1]), c1), at(horizontal, face, midCross - hf),
                     at(horizontal, face, midCross + hf), at(horizontal, pick(atEnd[1]), c2)};
    // Entries 0 and 2 were probed one point before and after the base's end, so their difference
    // over a cross distance of 2 is the outline's slope there. On a straight stretch the
    // difference is 0 and the tangent is purely cross; where the position moves from 96 to 95 it
    // is (-1, 2) before scaling.
    layout.attachmentStartTangent = unit(at(horizontal, pick(atStart[2]) - pick(atStart[0]), 2), horizontal);
    layout.attachmentEndTangent = unit(at(horizontal, pick(atEnd[2]) - pick(atEnd[0]), 2), horizontal);
    // Halfway between the centre line and the outer face: with bodyMin 100 and an outset of 20 the
    // face is at 80 and the grips centre on (95 + 80) / 2 = 87.5.
    const double gripMain = minimum ? (bodyMin - 5 + face) / 2 : (bodyMax + 5 + face) / 2;
    layout.gripFrames = moveTabGripFrames(horizontal, metrics, at(horizontal, gripMain, midCross));
    return layout;
}

} // namespace

OutlineSpan outlineSpan(PaletteEdge edge, const QPainterPath& path, double cross, const QRectF& outline,
                        OutlineSpan fallback) {
    const bool horizontal = isHorizontal(edge);
    const double midMain = horizontal ? outline.center().x() : outline.center().y();
    // The search below needs a start that lies inside the path. A base wider than the outline
    // probes beyond it, and then the straight ends given as fallback stand in.
    if (!path.contains(at(horizontal, midMain, cross))) {
        return fallback;
    }
    // Bisects between a point inside the path and the outline's border, which lies 2 points beyond
    // the centre line. The result is the last position found inside, so it never lands past the
    // curve.
    const auto towards = [&](double outside) {
        double inside = midMain;
        for (int step = 0; step < kSpanHalvings; ++step) {
            const double mid = (inside + outside) / 2;
            if (path.contains(at(horizontal, mid, cross))) {
                inside = mid;
            } else {
                outside = mid;
            }
        }
        return inside;
    };
    return {towards(horizontal ? outline.left() : outline.top()),
            towards(horizontal ? outline.right() : outline.bottom())};
}

// Three bars lie side by side along the edge, each longer across it, with gripSpacing measured
// from centre to centre. For a horizontal edge, length 10, thickness 2, spacing 4 and centre x 50,
// they cover 45 to 47, 49 to 51 and 53 to 55.
std::vector<QRectF> moveTabGripFrames(bool horizontal, const PaletteEditMoveTabMetrics& metrics, QPointF centre) {
    const double L = metrics.gripLength;
    const double T = metrics.gripThickness;
    const double G = metrics.gripSpacing;
    const double x = centre.x();
    const double y = centre.y();
    if (horizontal) {
        return {QRectF(x - G - T / 2, y - L / 2, T, L), QRectF(x - T / 2, y - L / 2, T, L),
                QRectF(x + G - T / 2, y - L / 2, T, L)};
    }
    return {QRectF(x - L / 2, y - G - T / 2, L, T), QRectF(x - L / 2, y - T / 2, L, T),
            QRectF(x - L / 2, y + G - T / 2, L, T)};
}

PaletteEditMoveTabsLayout makeMoveTabsLayout(PaletteEdge edge, ui::CornerStyle style,
                                             const PaletteEditMoveTabMetrics& metrics, const QRectF& body,
                                             const ui::CornerRadii& grownRadii) {
    const bool horizontal = isHorizontal(edge);
    const QRectF outline = body.adjusted(-kOutlineOutset, -kOutlineOutset, kOutlineOutset, kOutlineOutset);
    // grownRadii belong to the outer border, so they shrink by the same 2 points as the rectangle
    // to keep the corners concentric.
    const QPainterPath centreLine =
        ui::roundedRectanglePath(outline.adjusted(2, 2, -2, -2), grownRadii.insetBy(2), style);
    const OutlineSpan fallback =
        horizontal ? OutlineSpan{body.left() - 5, body.right() + 5} : OutlineSpan{body.top() - 5, body.bottom() + 5};
    const double midCross = horizontal ? body.center().y() : body.center().x();
    const double hb = metrics.baseSpan / 2;
    const double c1 = midCross - hb;
    const double c2 = midCross + hb;
    const auto spans = [&](double c) {
        return std::array<OutlineSpan, 3>{outlineSpan(edge, centreLine, c - 1, outline, fallback),
                                          outlineSpan(edge, centreLine, c, outline, fallback),
                                          outlineSpan(edge, centreLine, c + 1, outline, fallback)};
    };
    const std::array<OutlineSpan, 3> atStart = spans(c1);
    const std::array<OutlineSpan, 3> atEnd = spans(c2);
    return {tabAtEnd(horizontal, metrics, body, atStart, atEnd, c1, c2, true),
            tabAtEnd(horizontal, metrics, body, atStart, atEnd, c1, c2, false)};
}

QPainterPath moveTabPath(const PaletteEditMoveTabLayout& layout, bool horizontal) {
    QPainterPath path;
    // Without four points, or with a face of no length, there is no face direction to build the
    // curves on, and the empty path fills nothing.
    if (layout.points.size() != 4 || layout.points[1] == layout.points[2]) {
        return path;
    }
    const QPointF S = layout.points[0];
    const QPointF F1 = layout.points[1];
    const QPointF F2 = layout.points[2];
    const QPointF E = layout.points[3];
    const QPointF D = unit(F2 - F1, horizontal);
    // J and K are how far each curve travels along the face, and they scale its control handles.
    // With S (95, 20), F1 (80, 30) and D (0, 1), J is 10 and the handle before F1 sits at (80,
    // 23.5), so the curve runs into the face without a kink.
    const double J = dot(F1 - S, D);
    const double K = dot(E - F2, D);
    path.moveTo(S);
    path.cubicTo(S + 0.95 * J * layout.attachmentStartTangent, F1 - 0.65 * J * D, F1);
    path.lineTo(F2);
    path.cubicTo(F2 + 0.65 * K * D, E - 0.95 * K * layout.attachmentEndTangent, E);
    path.closeSubpath();
    return path;
}

void PaletteEditOutlineView::paint(QPainter& painter) const {
    const bool horizontal = isHorizontal(edge);
    const ui::CornerRadii grown = outsetCornerRadii(cornerRadii, kOutlineOutset);
    const ui::CornerStyle style = cornerStyleOf(cornerStyle);
    const QRectF outline = bodyFrame.adjusted(-kOutlineOutset, -kOutlineOutset, kOutlineOutset, kOutlineOutset);
    const QPainterPath shape = ui::roundedRectanglePath(outline, grown, style);
    const QPainterPath interior =
        ui::roundedRectanglePath(outline.adjusted(kOutlineWidth, kOutlineWidth, -kOutlineWidth, -kOutlineWidth),
                                 grown.insetBy(kOutlineWidth), style);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (showsMoveTabs) {
        const PaletteEditMoveTabsLayout tabs = makeMoveTabsLayout(edge, style, moveTabMetrics, bodyFrame, grown);
        for (const PaletteEditMoveTabLayout* tab : {&tabs.minimumEnd, &tabs.maximumEnd}) {
            // The lobe's closing line from E to S runs on the ring's centre line; cutting out the
            // interior keeps the fill from spilling into the gap beside the body.
            painter.fillPath(moveTabPath(*tab, horizontal).subtracted(interior), accentColor);
            for (const QRectF& grip : tab->gripFrames) {
                QPainterPath rounded;
                const double radius = std::min(grip.width(), grip.height()) / 2;
                rounded.addRoundedRect(grip, radius, radius);
                painter.fillPath(rounded, QColor::fromRgbF(1, 1, 1, 0.8f));
            }
        }
    }
    // The stroke lies inside the outline's border.
    painter.fillPath(shape.subtracted(interior), accentColor);
    painter.restore();
}

} // namespace zelmar
