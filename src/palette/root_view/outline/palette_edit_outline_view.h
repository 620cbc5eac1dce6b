#pragma once

// PaletteEditOutlineView: what a palette in edit mode shows around its body: a 4-point outline in
// the accent colour, 7 points outside the body and following its corners, and at both ends along
// the edge a move tab: a lobe growing out of the outline with three grips, the handle by which the
// palette is dragged (the drag belongs to the palette window). The tabs can be hidden (opacity 0)
// while the outline stays.
//
// The tab layout is found on the centre line of the outline's stroke: where the tab leaves and
// rejoins it (by 32 halvings along the edge, at the cross positions of the tab's base), the
// outline's direction there, the tab's straight outer face and the grips. Lengths come from the
// move tab metrics of the palette's thickness. Main thread only (Qt paths).

#include <array>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include "layout/geometry/metrics/palette_edit_move_tab_metrics.h"
#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_enumerations.h"
#include "ui/drawing/rounded_rectangle.h"

class QPainter;

namespace zelmar {

struct PaletteEditMoveTabLayout {
    // S, F1, F2, E: leaving the outline, the two ends of the outer face, rejoining the outline.
    std::vector<QPointF> points;
    QPointF attachmentStartTangent;
    QPointF attachmentEndTangent;
    std::vector<QRectF> gripFrames;

    bool operator==(const PaletteEditMoveTabLayout&) const = default;
};

struct PaletteEditMoveTabsLayout {
    PaletteEditMoveTabLayout minimumEnd;
    PaletteEditMoveTabLayout maximumEnd;

    bool operator==(const PaletteEditMoveTabsLayout&) const = default;
};

struct OutlineSpan {
    double lower = 0;
    double upper = 0;
};

// The span along the edge of the centre-line path `path` at cross coordinate `cross` within
// `outline`; `fallback` when the probe in its middle misses.
OutlineSpan outlineSpan(PaletteEdge edge, const QPainterPath& path, double cross, const QRectF& outline,
                        OutlineSpan fallback);
std::vector<QRectF> moveTabGripFrames(bool horizontal, const PaletteEditMoveTabMetrics& metrics, QPointF centre);
PaletteEditMoveTabsLayout makeMoveTabsLayout(PaletteEdge edge, ui::CornerStyle style,
                                             const PaletteEditMoveTabMetrics& metrics, const QRectF& body,
                                             const ui::CornerRadii& grownRadii);
// The tab's outline: S to F1 and F2 to E as curves that meet the outline along its direction.
QPainterPath moveTabPath(const PaletteEditMoveTabLayout& layout, bool horizontal);

struct PaletteEditOutlineView {
    QColor accentColor;
    ui::CornerRadii cornerRadii;
    PaletteCornerStyle cornerStyle = PaletteCornerStyle::squircle;
    PaletteEdge edge = PaletteEdge::bottom;
    // In the overlay's coordinates.
    QRectF bodyFrame;
    PaletteEditMoveTabMetrics moveTabMetrics;
    bool showsMoveTabs = false;

    void paint(QPainter& painter) const;
};

} // namespace zelmar
