/*
 * Works out the three corners of an anchor marker in y-down coordinates. A centred anchor gets a
 * triangle whose tip points at the middle of the edge's side; a corner anchor gets a right angle
 * tucked into the corner, with its legs along the two sides. Both are held off the frame by the
 * same inset.
 */
#include "palette/root_view/markers/anchor_marker_geometry.h"

#include <algorithm>

namespace zelmar {
namespace {

constexpr double kTipInset = 1.5;
// 13 divided by the square root of 2: the two short sides are 13 points long.
constexpr double kCentreDepth = 9.192388155425117;
// The inset of 1.5 plus a leg of 13, so corner triangles have the same short sides as centred
// ones.
constexpr double kCornerLegEnd = 14.5;
constexpr double kBumpOutset = 7;

// The midpoint of the marker frame's side on `edge`, the normal from it into the frame, and the
// half-width of the triangle along that side.
struct CentreSide {
    Point midpoint;
    Point normal;
    Point along;
};

CentreSide centreSide(PaletteEdge edge, const Rect& m) {
    switch (edge) {
    case PaletteEdge::top:
        return {{m.midX(), m.minY()}, {0, 1}, {kCentreDepth, 0}};
    case PaletteEdge::bottom:
        return {{m.midX(), m.maxY()}, {0, -1}, {kCentreDepth, 0}};
    case PaletteEdge::left:
        return {{m.minX(), m.midY()}, {1, 0}, {0, kCentreDepth}};
    case PaletteEdge::right:
        break;
    }
    return {{m.maxX(), m.midY()}, {-1, 0}, {0, kCentreDepth}};
}

std::vector<Point> centreMarker(PaletteEdge edge, const Rect& m) {
    const auto [h, n, t] = centreSide(edge, m);
    const Point tip{h.x + kTipInset * n.x, h.y + kTipInset * n.y};
    const Point base{tip.x + kCentreDepth * n.x, tip.y + kCentreDepth * n.y};
    return {tip, {base.x + t.x, base.y + t.y}, {base.x - t.x, base.y - t.y}};
}

} // namespace

std::vector<Point> anchorMarkerTrianglePoints(PaletteEdge edge, PaletteAnchor anchor, bool isBumpedFromCorner,
                                              const Rect& m, const Rect& bodyFrame) {
    if (anchor == PaletteAnchor::free) {
        return {};
    }
    if (anchor == PaletteAnchor::center) {
        return centreMarker(edge, m);
    }
    // On the left and right edges the minimum corner is the one at maxY, the lower end in y-down
    // coordinates. `sign` points from the chosen corner into the frame.
    const bool atMin = anchor == PaletteAnchor::cornerMin;
    Point corner;
    Point sign;
    switch (edge) {
    case PaletteEdge::top:
        corner = atMin ? Point{m.minX(), m.minY()} : Point{m.maxX(), m.minY()};
        sign = atMin ? Point{1, 1} : Point{-1, 1};
        break;
    case PaletteEdge::bottom:
        corner = atMin ? Point{m.minX(), m.maxY()} : Point{m.maxX(), m.maxY()};
        sign = atMin ? Point{1, -1} : Point{-1, -1};
        break;
    case PaletteEdge::left:
        corner = atMin ? Point{m.minX(), m.maxY()} : Point{m.minX(), m.minY()};
        sign = atMin ? Point{1, -1} : Point{1, 1};
        break;
    case PaletteEdge::right:
        corner = atMin ? Point{m.maxX(), m.maxY()} : Point{m.maxX(), m.minY()};
        sign = atMin ? Point{-1, -1} : Point{-1, 1};
        break;
    }
    if (isBumpedFromCorner) {
        // Just the coordinate along the edge moves to the body; the other stays on the marker
        // frame. A body starting at x 100 puts a minimum corner at 93 and the tip at 94.5.
        const Rect grown = bodyFrame.insetBy(-kBumpOutset, -kBumpOutset);
        if (edge == PaletteEdge::top || edge == PaletteEdge::bottom) {
            corner.x = atMin ? grown.minX() : grown.maxX();
        } else {
            corner.y = atMin ? grown.maxY() : grown.minY();
        }
    }
    return {{corner.x + kTipInset * sign.x, corner.y + kTipInset * sign.y},
            {corner.x + kCornerLegEnd * sign.x, corner.y + kTipInset * sign.y},
            {corner.x + kTipInset * sign.x, corner.y + kCornerLegEnd * sign.y}};
}

} // namespace zelmar
