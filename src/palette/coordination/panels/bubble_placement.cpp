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
    // The tip must leave the palette's items in sight. Above or below a Done button turned beside a
    // side palette, or pushed back onto the display over a tall one, it would cover them: it goes
    // beside the button then, on the display's wider side of the palette, its arrow on the side
    // edge (the body keeps its size, the arrow's depth moving from its height to its width).
    if (!frame.insetBy(kMargin, kMargin).intersects(palette)) {
        const BubbleArrowEdge arrow = above ? BubbleArrowEdge::bottom : BubbleArrowEdge::top;
        return {frame, arrow, TooltipBubbleShape::clampedArrowOffset(arrow, doneButton.midX() - frame.midX(), size)};
    }
    const Size turned{size.width + BubbleMetrics::arrowDepth, size.height - BubbleMetrics::arrowDepth};
    const bool toTheRight = palette.midX() <= display.midX();
    const double x = toTheRight ? std::max(doneButton.maxX(), palette.maxX()) + kGap - kMargin
                                : std::min(doneButton.minX(), palette.minX()) - kGap + kMargin - turned.width;
    const Rect beside(clampedOrigin({x, doneButton.midY() - turned.height / 2}, turned, display), turned);
    const BubbleArrowEdge arrow = toTheRight ? BubbleArrowEdge::leading : BubbleArrowEdge::trailing;
    return {beside, arrow, TooltipBubbleShape::clampedArrowOffset(arrow, beside.midY() - doneButton.midY(), turned)};
}

} // namespace zelmar
