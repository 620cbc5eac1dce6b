#pragma once

// ZelmarVekMinimizedWindowDestination: where a window's image lands in a palette, and where a
// restore starts from. Frames are in screen space (origin at the bottom left of the main display,
// y up).

#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_instance_id.h"

#include "foundation/geometry.h"

namespace zelmar {

struct ZelmarVekMinimizedWindowDestination {
    PaletteInstanceID instanceID;
    Rect artworkFrame;
    Rect displayFrame;
    bool isHidden = false;
    PaletteEdge paletteEdge = PaletteEdge::bottom;
    bool operator==(const ZelmarVekMinimizedWindowDestination&) const = default;
};

} // namespace zelmar
