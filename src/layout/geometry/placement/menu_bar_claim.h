#pragma once

// The menu bar's claim on the top end of a side edge. A side edge ends one point above the visible
// frame, and a palette's window reaches its move tab's end inset past each end of its body: at the
// top of a side edge below a menu bar the window would lie over the menu bar and take its items'
// clicks. The claim keeps the body the end inset below the visible frame's top instead. Pure values.

#include <algorithm>

#include "display/display_identity.h"
#include "layout/geometry/placement/edge_geometry.h"

namespace zelmar {

// Adds the claim to the exclusions of side `edge` of `display` for palettes whose largest end inset
// is `endInset`; nothing on a top or bottom edge, on a display without a menu bar, or for an end
// inset of 0 (no palette on the edge).
inline void claimMenuBarEnd(EdgeCornerExclusions& exclusions, PaletteEdge edge, const DisplaySnapshot& display,
                            double endInset) {
    // How far the side edge reaches above the visible frame, into the menu bar.
    const double above = edgeLength(display, edge) - (display.visibleFrame.maxY() - display.frame.minY());
    if (isHorizontal(edge) || !(display.frame.maxY() - display.visibleFrame.maxY() > 1) || !(above > 0) ||
        !(endInset > 0)) {
        return;
    }
    exclusions.maxClaims.push_back({above, endInset});
    exclusions.max = std::max(exclusions.max, above);
}

} // namespace zelmar
