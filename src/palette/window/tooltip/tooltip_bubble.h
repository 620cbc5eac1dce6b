#pragma once

// What a tooltip bubble shows and how it is laid out, the same for measuring and for drawing.
//
// - `TooltipBubble`: the bubble view's values: one or two lines of text, the arrow's edge and
//   offset, and its surface: a live material, or a flat translucent colour where a material cannot
//   be drawn (drag images).
// - `TooltipBubbleLayout::make` lays a bubble out from the inside: the title (14 points, regular)
//   over the subtitle (12 points, with 4 points under it and the lines 1 point closer), each one
//   line, centred; 13 points either side, 2 above and below with a subtitle and 4.5 without; 7
//   more on the arrow's edge; then 4 of transparent margin all round. Text sizes are rounded up to
//   the display's pixels. `centredIn` moves the layout to the middle of a larger view.
// - `TooltipBubbleHosting`: the bubble a tooltip panel hosts, observed by the view that draws it.
//   Every `setBubble` hands the view a new bubble (it redraws even for equal values), so callers
//   set one only when something changed. The panel's appearance is absent until one is given.
// Main thread only.

#include "palette/window/tooltip/tooltip_bubble_shape.h"

#include "platform/system/text_measurement.h"

#include "foundation/color/color.h"
#include "foundation/geometry.h"
#include "foundation/observation/observed.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zelmar {

enum class TooltipBubbleSurfaceStyle { visualEffect, rasterizedColor };

struct TooltipBubble {
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<BubbleArrowEdge> arrowEdge = BubbleArrowEdge::bottom;
    double arrowOffset = 0;
    TooltipBubbleSurfaceStyle surfaceStyle = TooltipBubbleSurfaceStyle::visualEffect;

    TooltipBubbleShape shape() const { return {arrowEdge, arrowOffset}; }
    bool operator==(const TooltipBubble&) const = default;
};

struct TooltipBubbleLayout {
    static constexpr platform::SystemFont kTitleFont{14, platform::FontWeight::regular};
    static constexpr platform::SystemFont kSubtitleFont{12, platform::FontWeight::regular};

    // The whole bubble with its margin (the fitting size), view coordinates (y down).
    Size size;
    // The rectangle of the bubble's shape: inside the margin, the arrow's room included.
    Rect shapeRect;
    Rect titleFrame;
    std::optional<Rect> subtitleFrame;

    static TooltipBubbleLayout make(const platform::TextMeasurement& measurement, const std::string& title,
                                    const std::optional<std::string>& subtitle,
                                    std::optional<BubbleArrowEdge> arrowEdge, double displayScale);
    TooltipBubbleLayout centredIn(Size bounds) const;

    bool operator==(const TooltipBubbleLayout&) const = default;
};

class TooltipBubbleHosting {
public:
    const TooltipBubble& bubble() const { return bubble_.get(); }
    void setBubble(TooltipBubble bubble) { bubble_.setAlwaysNotify(std::move(bubble)); }
    // Changes with every bubble handed over.
    std::uint64_t bubbleRevision() const { return bubble_.revision(); }

    const std::optional<Appearance>& appearance() const { return appearance_.get(); }
    void setAppearance(std::optional<Appearance> appearance) { appearance_.set(appearance); }

private:
    Observed<TooltipBubble> bubble_;
    Observed<std::optional<Appearance>> appearance_;
};

} // namespace zelmar
