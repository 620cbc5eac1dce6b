#pragma once

// Where the bubble panels beside a palette go: the item-customization popover and the root level of
// the folder-contents popup sit beside their anchor on the side away from the palette's screen
// edge, 3 points from the anchor to the arrow's tip; the first-launch tip sits above or below the
// Done button, centred on the palette, or beside the button where that would cover the palette. Every frame includes
// the bubble's 4-point transparent margin, which may reach past the bounds, and the arrow slides toward its target but
// stops short of the rounded corners. Pure values, screen coordinates (y up).

#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <optional>

namespace zelmar {

struct BubblePlacement {
    Rect frame;
    BubbleArrowEdge arrowEdge = BubbleArrowEdge::bottom;
    // From the arrow edge's midpoint: rightward for top and bottom arrows, downward for the others.
    double arrowOffset = 0;

    bool operator==(const BubblePlacement&) const = default;
};

BubblePlacement popoverPlacement(PaletteEdge edge, Size size, const Rect& anchor, const Rect& bounds);
BubblePlacement firstLaunchTipPlacement(Size size, const Rect& palette, const Rect& doneButton, const Rect& display);

} // namespace zelmar
