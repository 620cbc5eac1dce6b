/*
 * Works out the radius of a palette's background plate from its size, then which corners take that
 * radius and which keep the default.
 */
#include "palette/root_view/background/palette_background_corners.h"

namespace zelmar {

// The side passed on is the one across the screen edge: a 600 by 80 plate at the top and an 80 by
// 600 plate at the left both pass 80.
double paletteBackgroundRadius(const PaletteAppearance& appearance, PaletteEdge edge, Size size) {
    const bool horizontal = edge == PaletteEdge::top || edge == PaletteEdge::bottom;
    return appearance.effectiveCornerRadius(horizontal ? size.height : size.width);
}

PaletteBackgroundCorners paletteBackgroundCorners(const PaletteAppearance& appearance, PaletteEdge edge,
                                                  PaletteAnchor anchor, bool isBumpedFromCorner, double radius) {
    PaletteBackgroundCorners corners;
    corners.style =
        appearance.cornerStyle == PaletteCornerStyle::circle ? ui::CornerStyle::circular : ui::CornerStyle::continuous;
    if (appearance.cornerStyle == PaletteCornerStyle::square) {
        corners.style = ui::CornerStyle::continuous;
        return corners;
    }
    // A margin of exactly 2 still counts as touching the edge.
    if (appearance.roundCornersOnScreenEdges || appearance.margin > 2) {
        corners.radii = ui::CornerRadii::uniform(radius);
        return corners;
    }
    const bool inCorner =
        (anchor == PaletteAnchor::cornerMin || anchor == PaletteAnchor::cornerMax) && !isBumpedFromCorner;
    const bool atMin = inCorner && anchor == PaletteAnchor::cornerMin;
    const bool atMax = inCorner && anchor == PaletteAnchor::cornerMax;
    ui::CornerRadii& r = corners.radii;
    switch (edge) {
    case PaletteEdge::top:
        // With radius 12 at `cornerMin`, not bumped, the bottom left becomes 0 and the bottom
        // right 12; the top corners, on the screen edge, keep their default.
        r.bottomLeft = atMin ? 0 : radius;
        r.bottomRight = atMax ? 0 : radius;
        break;
    case PaletteEdge::bottom:
        r.topLeft = atMin ? 0 : radius;
        r.topRight = atMax ? 0 : radius;
        break;
    case PaletteEdge::left:
        // The minimum end of a vertical edge is its bottom.
        r.bottomRight = atMin ? 0 : radius;
        r.topRight = atMax ? 0 : radius;
        break;
    case PaletteEdge::right:
        r.bottomLeft = atMin ? 0 : radius;
        r.topLeft = atMax ? 0 : radius;
        break;
    }
    return corners;
}

} // namespace zelmar
