#include "palette/coordination/panels/bubble_placement.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kMargin = BubbleMetrics::margin;
constexpr double kGap = BubbleMetrics::gap;
constexpr double kArrowDepth = BubbleMetrics::arrowDepth;
constexpr double kLargestCornerRadius = BubbleMetrics::largestCornerRadius;
constexpr double kHalfArrowWidth = BubbleMetrics::halfArrowWidth;

Point clampedOrigin(Point origin, Size size, const Rect& bounds) {
    const Point lower{bounds.minX() - kMargin, bounds.minY() - kMargin};
    const Point upper{std::max(lower.x, bounds.maxX() + kMargin - size.width),
                      std::max(lower.y, bounds.maxY() + kMargin - size.height)};
    return {std::min(std::max(origin.x, lower.x), upper.x), std::min(std::max(origin.y, lower.y), upper.y)};
}

bool isHorizontalArrow(BubbleArrowEdge edge) {
    return edge == BubbleArrowEdge::top || edge == BubbleArrowEdge::bottom;
}

} // namespace

BubbleArrowEdge arrowEdgeFacing(PaletteEdge edge) {
    switch (edge) {
    case PaletteEdge::top:
        return BubbleArrowEdge::top;
    case PaletteEdge::bottom:
        return BubbleArrowEdge::bottom;
    case PaletteEdge::left:
        return BubbleArrowEdge::leading;
    case PaletteEdge::right:
        return BubbleArrowEdge::trailing;
    }
    return BubbleArrowEdge::bottom;
}

double clampedBubbleArrowOffset(BubbleArrowEdge edge, double offset, double width, double height) {
    const double along = isHorizontalArrow(edge) ? width : height;
    const double across = isHorizontalArrow(edge) ? height : width;
    const double limit =
        std::max(0.0, (along - 2 * kMargin) / 2 -
                          std::min(kLargestCornerRadius, (across - 2 * kMargin - kArrowDepth) / 2) - kHalfArrowWidth);
    return std::isfinite(offset) ? std::clamp(offset, -limit, limit) : 0;
}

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
    const double offset = isHorizontalArrow(arrow) ? anchor.midX() - frame.midX() : frame.midY() - anchor.midY();
    return {frame, arrow, clampedBubbleArrowOffset(arrow, offset, w, h)};
}

BubblePlacement firstLaunchTipPlacement(Size size, const Rect& palette, const Rect& doneButton, const Rect& display) {
    const bool above = doneButton.midY() >= palette.midY();
    const double y = above ? doneButton.maxY() + kGap - kMargin : doneButton.minY() - kGap + kMargin - size.height;
    const Rect frame(clampedOrigin({palette.midX() - size.width / 2, y}, size, display), size);
    const BubbleArrowEdge arrow = above ? BubbleArrowEdge::bottom : BubbleArrowEdge::top;
    return {frame, arrow, clampedBubbleArrowOffset(arrow, doneButton.midX() - frame.midX(), size.width, size.height)};
}

} // namespace zelmar
