/*
 * Computes the geometry that bubbles share: the body and arrow curves inside a given rectangle,
 * the range an arrow may slide along its edge, and how far a bubble may move before it leaves its
 * bounds. The functions are independent and hold no state. The outline uses the arrow offset
 * exactly as stored, so a caller limits it with clampedArrowOffset first, passing the size with
 * the margin included, whereas the outline's rectangle lies inside that margin.
 */
#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kArrowDepth = BubbleMetrics::arrowDepth;
constexpr double kHalfArrowWidth = BubbleMetrics::halfArrowWidth;

Point add(Point a, Point b, double scale) {
    return {a.x + b.x * scale, a.y + b.y * scale};
}

Point minus(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}

// The soft arrow between two base points and its tip: the curves leave the base almost along the
// edge and bend towards the tip late, so the tip is narrow and the base flows into the body.
TooltipBubbleOutline::Arrow arrowCurves(Point firstBase, Point tip, Point secondBase) {
    // Working relative to the middle of the base lets one formula serve all four edges. For bases
    // (0, 7) and (25, 7) with the tip at (12.5, 0), the first two control points are (8.75, 6.65)
    // and (9.5, 1.75); the other side mirrors them.
    const Point middle{(firstBase.x + secondBase.x) / 2, (firstBase.y + secondBase.y) / 2};
    const Point towardsTip = minus(tip, middle);
    const Point towardsFirst = minus(firstBase, middle);
    const Point towardsSecond = minus(secondBase, middle);
    return {firstBase,
            add(add(middle, towardsFirst, 0.3), towardsTip, 0.05),
            add(add(middle, towardsFirst, 0.24), towardsTip, 0.75),
            tip,
            add(add(middle, towardsSecond, 0.24), towardsTip, 0.75),
            add(add(middle, towardsSecond, 0.3), towardsTip, 0.05),
            secondBase};
}

double cornerRadius(const Rect& body) {
    return std::min(BubbleMetrics::largestCornerRadius, body.height() / 2);
}

} // namespace

bool isHorizontalArrowEdge(BubbleArrowEdge edge) {
    return edge == BubbleArrowEdge::top || edge == BubbleArrowEdge::bottom;
}

double TooltipBubbleShape::clampedArrowOffset(BubbleArrowEdge edge, double offset, Size size) {
    const bool horizontal = isHorizontalArrowEdge(edge);
    const double along = horizontal ? size.width : size.height;
    const double across = horizontal ? size.height : size.width;
    constexpr double margins = 2 * BubbleMetrics::margin;
    // For a top arrow on a bubble of 120 by 45: half the shape's length is 56, the corner takes
    // min(16, 15) = 15 and half the arrow 12.5, so the offset may reach 28.5 either way. The floor
    // of zero also keeps the bounds of the clamp below in order.
    const double limit = std::max(
        0.0, (along - margins) / 2 -
                 std::min(BubbleMetrics::largestCornerRadius, (across - margins - kArrowDepth) / 2) - kHalfArrowWidth);
    return std::isfinite(offset) && std::isfinite(limit) ? std::clamp(offset, -limit, limit) : 0;
}

TooltipBubbleOutline TooltipBubbleShape::outline(const Rect& rect) const {
    // Negative widths or heights are normalised first, so the minimum and maximum edges used below
    // are the real ones.
    const Rect r = rect.standardized();
    if (!arrowEdge) {
        return {r, cornerRadius(r), std::nullopt};
    }
    // The arrow's depth is cut from the body on one edge only, and the tip lies on the outer
    // rectangle's border there. A height of 33 with a top arrow leaves a body of 26, starting 7
    // down.
    Rect body = r;
    Point tip;
    Point firstBase;
    Point secondBase;
    switch (*arrowEdge) {
    case BubbleArrowEdge::top:
        body = Rect(r.minX(), r.minY() + kArrowDepth, r.width(), r.height() - kArrowDepth);
        tip = {body.midX() + arrowOffset, r.minY()};
        firstBase = {tip.x - kHalfArrowWidth, body.minY()};
        secondBase = {tip.x + kHalfArrowWidth, body.minY()};
        break;
    case BubbleArrowEdge::bottom:
        body = Rect(r.minX(), r.minY(), r.width(), r.height() - kArrowDepth);
        tip = {body.midX() + arrowOffset, r.maxY()};
        firstBase = {tip.x - kHalfArrowWidth, body.maxY()};
        secondBase = {tip.x + kHalfArrowWidth, body.maxY()};
        break;
    case BubbleArrowEdge::leading:
        body = Rect(r.minX() + kArrowDepth, r.minY(), r.width() - kArrowDepth, r.height());
        tip = {r.minX(), body.midY() + arrowOffset};
        firstBase = {body.minX(), tip.y - kHalfArrowWidth};
        secondBase = {body.minX(), tip.y + kHalfArrowWidth};
        break;
    case BubbleArrowEdge::trailing:
        body = Rect(r.minX(), r.minY(), r.width() - kArrowDepth, r.height());
        tip = {r.maxX(), body.midY() + arrowOffset};
        firstBase = {body.maxX(), tip.y - kHalfArrowWidth};
        secondBase = {body.maxX(), tip.y + kHalfArrowWidth};
        break;
    }
    return {body, cornerRadius(body), arrowCurves(firstBase, tip, secondBase)};
}

double bubbleOriginWithin(double origin, double length, double low, double high) {
    const double lower = low - BubbleMetrics::margin;
    // Raising the upper limit to the lower one makes a bubble that is too long start at the low
    // end. Within 0 to 1000, a bubble 100 long may start between -4 and 904, so only its
    // transparent margin crosses the bounds.
    const double upper = std::max(lower, high + BubbleMetrics::margin - length);
    return std::min(std::max(origin, lower), upper);
}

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
    // Reached only by a value that matches no case above.
    return BubbleArrowEdge::bottom;
}

} // namespace zelmar
