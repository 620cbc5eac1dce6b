#pragma once

// ZelmarVekMinimizationGeniePainter: draws one frame of a genie flight: slice k of the window image
// bent onto strip k with the projective map of the slice onto the strip's outline
// (`QTransform::quadToQuad`). Geometry is in the flight's viewport coordinates (y up); the painter
// flips it into the widget's (y down) with the viewport's height.
//
// - Slices follow the flight's axis: rows for top and bottom palettes, columns for side ones;
//   strip 0 holds the slice by the window's bottom (top and bottom palettes) or its left side.
// - Strips are drawn in device pixels, a high-density device's included: rows by the painter's
//   scaling blit, a side palette's columns from the image's bits (`ZelmarVekMinimizationGenieColumns`).
// - A strip whose outline has no projective map is not drawn; `paint` says how many were.
// - `bounds` is the part of the painter's space (before its own transform) that `paint` may touch
//   for these strips (a side palette's as a few rectangles around runs of neighbouring strips), so
//   that a view clears and repaints only what this frame and the one before covered
//   (`repaintArea`).
// - One painter serves a flight's frames: it keeps its buffers from one frame to the next.
// Main thread only (it paints).

#include "minimize/animation/views/zelmar_vek_minimization_genie_columns.h"
#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <vector>

namespace zelmar {

class ZelmarVekMinimizationGeniePainter {
public:
    // The image flown, and the viewport's height for the flip.
    ZelmarVekMinimizationGeniePainter(QImage image, double viewportHeight)
        : image_(std::move(image)), viewportHeight_(viewportHeight) {}

    // Draws the strips of one frame; the number drawn.
    int paint(QPainter& painter, const std::vector<ZelmarVekMinimizationGenieGeometry::Quadrilateral>& strips,
              PaletteEdge edge) const;
    QRegion bounds(const std::vector<ZelmarVekMinimizationGenieGeometry::Quadrilateral>& strips,
                   PaletteEdge edge) const;
    // What a view clears and draws again for a frame whose strips cover `covered` after one that
    // covered `shown`: two single rectangles as the one around both, where the painter clips fastest.
    static QRegion repaintArea(const QRegion& covered, const QRegion& shown);
    double viewportHeight() const { return viewportHeight_; }

private:
    QImage image_;
    double viewportHeight_;
    // A side palette's strips, put together before they are drawn; its buffers last from frame to
    // frame of one painter.
    mutable ZelmarVekMinimizationGenieColumns columns_;
};

} // namespace zelmar
