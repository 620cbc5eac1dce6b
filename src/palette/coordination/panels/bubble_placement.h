#pragma once

// Where the bubble panels beside a palette go: the item-customization popover and the root level of
// the folder-contents popup sit beside their anchor on the side away from the palette's screen
// edge, 3 points from the anchor to the arrow's tip; the first-launch tip sits above or below the
// Done button, centred on the palette. Every frame includes the bubble's 4-point transparent
// margin, which may reach past the bounds, and the arrow slides toward its target but stops short
// of the rounded corners. Pure values, screen coordinates (y up).

#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <optional>

namespace zelmar {

// The bubble's transparent margin, the room between an anchor and the arrow's tip, and the
// arrow's and corners' sizes.
struct BubbleMetrics {
    static constexpr double margin = 4;
    static constexpr double gap = 3;
    static constexpr double arrowDepth = 7;
    static constexpr double largestCornerRadius = 16;
    static constexpr double halfArrowWidth = 12.5;
};

// The bubble's edge that carries its arrow (leading and trailing are left and right).
enum class BubbleArrowEdge { top, leading, bottom, trailing };

struct BubblePlacement {
    Rect frame;
    BubbleArrowEdge arrowEdge = BubbleArrowEdge::bottom;
    // From the arrow edge's midpoint: rightward for top and bottom arrows, downward for the others.
    double arrowOffset = 0;

    bool operator==(const BubblePlacement&) const = default;
};

// The arrow edge that points back at a palette on `edge`.
BubbleArrowEdge arrowEdgeFacing(PaletteEdge edge);
// `offset` limited so that the arrow keeps clear of the bubble's rounded corners.
double clampedBubbleArrowOffset(BubbleArrowEdge edge, double offset, double width, double height);
BubblePlacement popoverPlacement(PaletteEdge edge, Size size, const Rect& anchor, const Rect& bounds);
BubblePlacement firstLaunchTipPlacement(Size size, const Rect& palette, const Rect& doneButton, const Rect& display);

} // namespace zelmar
