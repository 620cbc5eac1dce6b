/*
 * Turns corner points measured from a display's top left into a screen frame and the same corners
 * measured from that frame's own top left.
 */
#include "palette/window/drag/anchor_marker_panel_geometry.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr double kMarkerOutset = 1.5;

} // namespace

std::optional<AnchorMarkerPanelGeometry> AnchorMarkerPanelGeometry::make(const std::vector<Point>& points,
                                                                         const Rect& displayFrame) {
    if (points.empty()) {
        return std::nullopt;
    }
    double minX = points.front().x;
    double maxX = minX;
    double minY = points.front().y;
    double maxY = minY;
    for (const Point& point : points) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    // The box in the display's top-left space, grown; then placed on screen (y up).
    const Rect box(minX - kMarkerOutset, minY - kMarkerOutset, maxX - minX + 2 * kMarkerOutset,
                   maxY - minY + 2 * kMarkerOutset);
    AnchorMarkerPanelGeometry geometry;
    // Example: on a display at (0, 0) sized 1000 x 800, points spanning x 100 to 120 and y 10 to
    // 20 give a box at (98.5, 8.5) sized 23 x 13, whose lower side is 21.5 down, so the frame's y
    // is 800 - 21.5 = 778.5.
    geometry.frame =
        Rect(displayFrame.minX() + box.minX(), displayFrame.maxY() - box.maxY(), box.size.width, box.size.height);
    for (const Point& point : points) {
        geometry.points.emplace_back(point.x - box.minX(), point.y - box.minY());
    }
    return geometry;
}

} // namespace zelmar
