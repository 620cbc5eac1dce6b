#include "palette/coordination/panels/bubble_placement.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr double kMargin = BubbleMetrics::margin;
constexpr double kGap = BubbleMetrics::gap;

Point clampedOrigin(Point origin, Size size, const Rect& bounds) {
    return {bubbleOriginWithin(origin.x, size.width, bounds.minX(), bounds.maxX()),
            bubbleOriginWithin(origin.y, size.height, bounds.minY(), bounds.maxY())};
}

} // namespace

BubblePlacement popoverPlacement(PaletteEdge edge, Size size, const Rect& anchor, const Rect& bounds) {
    const double w = size.width;
    const double h = size.height;
    Point origin;
    switch (edge) {
    case PaletteEdge::top:
        origin = {anchor.midX() - w / 2, anchor.minY() - kGap + kMargin - h};
        break;
    case PaletteEdge::bottom:
        origin = {anchor.midX() - w / 2, anchor.maxY() + kGap - kMargin};
        break;
    case PaletteEdge::left:
        origin = {anchor.maxX() + kGap - kMargin, anchor.midY() - h / 2};
        break;
    case PaletteEdge::right:
        origin = {anchor.minX() - kGap + kMargin - w, anchor.midY() - h / 2};
        break;
    }
    const Rect frame(clampedOrigin(origin, size, bounds), size);
    const BubbleArrowEdge arrow = arrowEdgeFacing(edge);
    const double offset = isHorizontalArrowEdge(arrow) ? anchor.midX() - frame.midX() : frame.midY() - anchor.midY();
    return {frame, arrow, TooltipBubbleShape::clampedArrowOffset(arrow, offset, size)};
}

BubblePlacement firstLaunchTipPlacement(Size size, const Rect& palette, const Rect& doneButton, const Rect& display) {
    const bool above = doneButton.midY() >= palette.midY();
    const double y = above ? doneButton.maxY() + kGap - kMargin : doneButton.minY() - kGap + kMargin - size.height;
    const Rect frame(clampedOrigin({palette.midX() - size.width / 2, y}, size, display), size);
    const BubbleArrowEdge arrow = above ? BubbleArrowEdge::bottom : BubbleArrowEdge::top;
    return {frame, arrow, TooltipBubbleShape::clampedArrowOffset(arrow, doneButton.midX() - frame.midX(), size)};
}

} // namespace zelmar
