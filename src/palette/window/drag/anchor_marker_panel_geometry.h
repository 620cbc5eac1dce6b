#pragma once

// Where an anchor marker's panel stands and where its triangle lies inside it. Pure.

#include "foundation/geometry.h"

#include <optional>
#include <vector>

namespace zelmar {

// The marker panel's frame (screen space, y up) and the triangle's corners inside it (top left, y down).
struct AnchorMarkerPanelGeometry {
    Rect frame;
    std::vector<Point> points;

    // The triangle's bounding box grown by 1.5 points on every side, so the rim is not clipped;
    // `points` are relative to the top left of `displayFrame` (y down), as the edit outline draws
    // them. None without points.
    static std::optional<AnchorMarkerPanelGeometry> make(const std::vector<Point>& points, const Rect& displayFrame);

    bool operator==(const AnchorMarkerPanelGeometry&) const = default;
};

} // namespace zelmar
