/*
 * Lays out a tooltip's text in two passes. The first works outwards: each line is measured, the
 * lines are stacked, and padding, arrow room and margin are added until the full size is known.
 * The second works back in from the outer corner to give the shape and each line its frame. No
 * state is kept between calls, and a finished layout can be shifted into a larger area without
 * measuring its text again.
 */
#include "palette/window/tooltip/tooltip_bubble.h"

#include "foundation/text/utf.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kHorizontalPadding = 13;
constexpr double kVerticalPaddingWithSubtitle = 2;
constexpr double kVerticalPadding = 4.5;
constexpr double kSubtitleBottomPadding = 4;
constexpr double kLineSpacingWithSubtitle = -1;

// Up to the next whole pixel of a display of `scale`.
double pixelCeiling(double length, double scale) {
    // A scale that is zero, negative or not finite counts as 1, so the division below stays
    // defined. At scale 2 a length of 20.3 is 40.6 pixels, rounded up to 41, which gives 20.5.
    const double pixels = scale > 0 && std::isfinite(scale) ? scale : 1;
    return std::ceil(length * pixels) / pixels;
}

Size lineSize(const platform::TextMeasurement& measurement, const platform::SystemFont& font, const std::string& text,
              double scale) {
    // Text that fails to convert is measured as an empty string; its line still has full height,
    // because the height comes from the font alone.
    const std::u16string units = utf8ToUtf16(text).value_or(std::u16string());
    return {pixelCeiling(measurement.width(font, units), scale), pixelCeiling(measurement.lineHeight(font), scale)};
}

} // namespace

TooltipBubbleLayout TooltipBubbleLayout::make(const platform::TextMeasurement& measurement, const std::string& title,
                                              const std::optional<std::string>& subtitle,
                                              std::optional<BubbleArrowEdge> arrowEdge, double displayScale) {
    const Size titleSize = lineSize(measurement, kTitleFont, title, displayScale);
    std::optional<Size> subtitleSize;
    if (subtitle) {
        subtitleSize = lineSize(measurement, kSubtitleFont, *subtitle, displayScale);
    }
    const double stackWidth = std::max(titleSize.width, subtitleSize ? subtitleSize->width : 0);
    // With a title 17 high and a subtitle 15 high the stack is 17 - 1 + 15 + 4 = 35; without a
    // subtitle it is just 17.
    const double stackHeight =
        titleSize.height +
        (subtitleSize ? kLineSpacingWithSubtitle + subtitleSize->height + kSubtitleBottomPadding : 0);
    const double verticalPadding = subtitle ? kVerticalPaddingWithSubtitle : kVerticalPadding;

    // An absent arrow edge equals none of the four values, so no side gets extra room.
    EdgeInsets arrowRoom;
    if (arrowEdge == BubbleArrowEdge::top) {
        arrowRoom.top = BubbleMetrics::arrowDepth;
    } else if (arrowEdge == BubbleArrowEdge::bottom) {
        arrowRoom.bottom = BubbleMetrics::arrowDepth;
    } else if (arrowEdge == BubbleArrowEdge::leading) {
        arrowRoom.left = BubbleMetrics::arrowDepth;
    } else if (arrowEdge == BubbleArrowEdge::trailing) {
        arrowRoom.right = BubbleMetrics::arrowDepth;
    }
    constexpr double margin = BubbleMetrics::margin;
    const Size shapeSize{stackWidth + 2 * kHorizontalPadding + arrowRoom.left + arrowRoom.right,
                         stackHeight + 2 * verticalPadding + arrowRoom.top + arrowRoom.bottom};

    TooltipBubbleLayout layout;
    layout.size = {shapeSize.width + 2 * margin, shapeSize.height + 2 * margin};
    layout.shapeRect = Rect(margin, margin, shapeSize.width, shapeSize.height);
    // Only room on the left or top pushes the text along; an arrow on the right or bottom enlarges
    // the shape behind it.
    const double stackX = margin + arrowRoom.left + kHorizontalPadding;
    const double stackY = margin + arrowRoom.top + verticalPadding;
    layout.titleFrame = Rect(stackX + (stackWidth - titleSize.width) / 2, stackY, titleSize.width, titleSize.height);
    if (subtitleSize) {
        layout.subtitleFrame =
            Rect(stackX + (stackWidth - subtitleSize->width) / 2, stackY + titleSize.height + kLineSpacingWithSubtitle,
                 subtitleSize->width, subtitleSize->height);
    }
    return layout;
}

TooltipBubbleLayout TooltipBubbleLayout::centredIn(Size bounds) const {
    // Bounds smaller than the layout give negative shifts, so it overhangs equally on both sides.
    // A layout 100 wide in bounds of 120 moves right by 10, taking the shape's left edge from 4 to
    // 14.
    const double dx = (bounds.width - size.width) / 2;
    const double dy = (bounds.height - size.height) / 2;
    TooltipBubbleLayout moved = *this;
    moved.size = bounds;
    moved.shapeRect = shapeRect.offsetBy(dx, dy);
    moved.titleFrame = titleFrame.offsetBy(dx, dy);
    if (subtitleFrame) {
        moved.subtitleFrame = subtitleFrame->offsetBy(dx, dy);
    }
    return moved;
}

} // namespace zelmar
