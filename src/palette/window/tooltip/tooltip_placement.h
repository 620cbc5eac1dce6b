#pragma once

// Where a palette's tooltip bubble goes: beside the hovered item, on the side away from the
// palette's screen edge. Above or below the item the bubble is centred on it, kept within the
// bounds (up to its transparent margin) and its arrow slides back towards the item, short of the
// rounded corners; beside a palette on the left or right edge it is centred vertically and has no
// arrow. The arrow's tip stands 3 points from a top or bottom item, the body 5 points from a side
// item. Sizes include the bubble's 4-point transparent margin. Pure values, screen coordinates
// (y up).

#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <optional>

namespace zelmar {

// The bubble edge of a palette's tooltip: its arrow points at a top or bottom palette; beside a
// left or right palette it has none.
std::optional<BubbleArrowEdge> tooltipArrowEdge(PaletteEdge edge);

struct TooltipPlacement {
    Rect frame;
    double arrowOffset = 0;

    static TooltipPlacement compute(PaletteEdge edge, Size size, const Rect& item, const Rect& bounds);

    bool operator==(const TooltipPlacement&) const = default;
};

} // namespace zelmar
