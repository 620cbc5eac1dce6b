#pragma once

// The outline of every bubble beside a palette: tooltips, the first-launch tip, the customization
// popover and the folder-contents popup. A rectangle R (view coordinates, y down) holds a body with
// continuous corners of radius min(16, half the body's height), joined to a soft arrow 7 points deep
// and 25 wide on one edge, its tip shifted from the edge's middle by an offset (rightward along top
// and bottom edges, downward along leading and trailing ones). Without an arrow the body is R.
// Bubbles keep 4 points of transparent margin around R, room for their shadow; placements count
// with it and with the arrow.
//
// `outline` is the one geometry of that shape; the views turn it into a path (bubble_path.h), so
// fill, stroke and clip of every bubble agree. Pure values.

#include "model/placement/bubble_arrow_edge.h"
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

bool isHorizontalArrowEdge(BubbleArrowEdge edge);

struct TooltipBubbleOutline {
    // The arrow from its first base point (the smaller coordinate along the edge) over two cubic
    // curves through the tip to its second base point.
    struct Arrow {
        Point firstBase;
        Point toTipControl1;
        Point toTipControl2;
        Point tip;
        Point fromTipControl1;
        Point fromTipControl2;
        Point secondBase;

        bool operator==(const Arrow&) const = default;
    };

    Rect body;
    double cornerRadius = 0;
    std::optional<Arrow> arrow;

    bool operator==(const TooltipBubbleOutline&) const = default;
};

struct TooltipBubbleShape {
    std::optional<BubbleArrowEdge> arrowEdge;
    double arrowOffset = 0;

    // `offset` limited so that the arrow keeps clear of the rounded corners of a bubble of `size`
    // (margin included); 0 when there is no room at all or the offset is not finite.
    static double clampedArrowOffset(BubbleArrowEdge edge, double offset, Size size);

    TooltipBubbleOutline outline(const Rect& rect) const;

    bool operator==(const TooltipBubbleShape&) const = default;
};

// A bubble's origin along one axis, kept within [low, high] widened by the bubble's margin; the
// lower bound wins when the bubble is longer than that.
double bubbleOriginWithin(double origin, double length, double low, double high);

// The arrow edge that points back at a palette on `edge`.
BubbleArrowEdge arrowEdgeFacing(PaletteEdge edge);

} // namespace zelmar
