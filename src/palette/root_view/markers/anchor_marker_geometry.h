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
#include "palette/window/drag/anchor_marker_panel_geometry.h"

namespace zelmar {

// The triangle's points in the drag container's flipped coordinates (y down); none for a free
// palette.
std::vector<Point> anchorMarkerTrianglePoints(PaletteEdge edge, PaletteAnchor anchor, bool isBumpedFromCorner,
                                              const Rect& markerFrame, const Rect& bodyFrame);

// The panel around `points`, 1.5 points larger on every side so the rim is not clipped; none
// without points.
inline std::optional<AnchorMarkerPanelGeometry> makeAnchorMarkerPanelGeometry(const std::vector<Point>& points,
                                                                              const Rect& containerFrame) {
    return AnchorMarkerPanelGeometry::make(points, containerFrame);
}

} // namespace zelmar
