#pragma once

// The markers shown while a whole palette is dragged to a new place: small black triangles with a
// white rim where the palette will be anchored, at the middle of a side for a centred palette and
// in a corner for one anchored at an end of its edge (slid along the edge to the body when the
// palette is bumped from its corner). A free palette has none. Each marker is shown in a small
// panel of its own, whose frame and points come from here. Pure.

#include <optional>
#include <vector>

#include "foundation/geometry.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

// The triangle's points in the drag container's flipped coordinates (y down); none for a free
// palette.
std::vector<Point> anchorMarkerTrianglePoints(PaletteEdge edge, PaletteAnchor anchor, bool isBumpedFromCorner,
                                              const Rect& markerFrame, const Rect& bodyFrame);

struct AnchorMarkerPanelGeometry {
    // Screen coordinates (y up).
    Rect frame;
    // In the panel (origin top left, y down).
    std::vector<Point> points;

    bool operator==(const AnchorMarkerPanelGeometry&) const = default;
};

// The panel around `points`, 1.5 points larger on every side so the rim is not clipped; none
// without points.
std::optional<AnchorMarkerPanelGeometry> makeAnchorMarkerPanelGeometry(const std::vector<Point>& points,
                                                                       const Rect& containerFrame);

} // namespace zelmar
