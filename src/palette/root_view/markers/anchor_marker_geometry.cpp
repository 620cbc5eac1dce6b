#include "palette/root_view/markers/anchor_marker_geometry.h"

#include <algorithm>

namespace zelmar {
namespace {

constexpr double kTipInset = 1.5;
// 13 divided by the square root of 2: the two short sides are 13 points long.
constexpr double kCentreDepth = 9.192388155425117;
constexpr double kCornerLegEnd = 14.5;
constexpr double kBumpOutset = 7;
constexpr double kPanelMargin = 1.5;

std::vector<Point> centreMarker(PaletteEdge edge, const Rect& m) {
    Point h;
    Point n;
    Point t;
    switch (edge) {
    case PaletteEdge::top:
        h = {m.midX(), m.minY()}, n = {0, 1}, t = {kCentreDepth, 0};
        break;
    case PaletteEdge::bottom:
        h = {m.midX(), m.maxY()}, n = {0, -1}, t = {kCentreDepth, 0};
        break;
    case PaletteEdge::left:
        h = {m.minX(), m.midY()}, n = {1, 0}, t = {0, kCentreDepth};
        break;
    case PaletteEdge::right:
        h = {m.maxX(), m.midY()}, n = {-1, 0}, t = {0, kCentreDepth};
        break;
    }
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

std::optional<AnchorMarkerPanelGeometry> makeAnchorMarkerPanelGeometry(const std::vector<Point>& points,
                                                                       const Rect& containerFrame) {
    if (points.empty()) {
        return std::nullopt;
    }
    const auto [minX, maxX] =
        std::minmax_element(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    const auto [minY, maxY] =
        std::minmax_element(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
    const Rect box(minX->x - kPanelMargin, minY->y - kPanelMargin, maxX->x - minX->x + 2 * kPanelMargin,
                   maxY->y - minY->y + 2 * kPanelMargin);
    AnchorMarkerPanelGeometry geometry;
    geometry.frame =
        Rect(containerFrame.minX() + box.minX(), containerFrame.maxY() - box.maxY(), box.width(), box.height());
    for (const Point& point : points) {
        geometry.points.push_back({point.x - box.minX(), point.y - box.minY()});
    }
    return geometry;
}

} // namespace zelmar
