/*
 * Computes a tooltip's frame and arrow offset together, because the offset depends on where the
 * frame ends up after being kept within the bounds.
 */
#include "palette/window/tooltip/tooltip_placement.h"

namespace zelmar {

namespace {

constexpr double kMargin = BubbleMetrics::margin;
constexpr double kGap = BubbleMetrics::gap;
// Between a side palette's item and the bubble's body.
constexpr double kSideGap = 5;

} // namespace

std::optional<BubbleArrowEdge> tooltipArrowEdge(PaletteEdge edge) {
    if (edge == PaletteEdge::left || edge == PaletteEdge::right) {
        return std::nullopt;
    }
    return arrowEdgeFacing(edge);
}

TooltipPlacement TooltipPlacement::compute(PaletteEdge edge, Size size, const Rect& item, const Rect& bounds) {
    const double w = size.width;
    const double h = size.height;
    if (const std::optional<BubbleArrowEdge> arrow = tooltipArrowEdge(edge)) {
        // The margin is taken back out so the gap runs to the arrow's tip: above an item ending at
        // 60 the frame starts at 59 and the tip is at 63.
        const double y = edge == PaletteEdge::bottom ? item.maxY() + kGap - kMargin : item.minY() - kGap + kMargin - h;
        const double x = bubbleOriginWithin(item.midX() - w / 2, w, bounds.minX(), bounds.maxX());
        // With the item's middle at 20, a width of 100 and bounds from 0, x stops at -4, the
        // bubble's middle is 46, and the arrow wants -26 before limiting.
        const double offset = TooltipBubbleShape::clampedArrowOffset(*arrow, item.midX() - (x + w / 2), size);
        return {Rect(x, y, w, h), offset};
    }
    const double x =
        edge == PaletteEdge::left ? item.maxX() + kSideGap - kMargin : item.minX() - kSideGap + kMargin - w;
    const double y = bubbleOriginWithin(item.midY() - h / 2, h, bounds.minY(), bounds.maxY());
    return {Rect(x, y, w, h), 0};
}

} // namespace zelmar
