#pragma once

// DockBadgeLayout: the geometry of the red notification badge that mirrors a Dock tile's label on
// a palette item, as plain values (no drawing): the nominal height H = max(8, 0.38 × icon side),
// the height h rounded to device pixels, the text size, padding and content offsets by label, and
// the renderer that nudges small or digit-only text. The badge view paints what this says.
// - The content is a white dot for "•", a digit centred by its glyph outline for "8" and "0", and
//   the label's text for everything else; icons of 32 points or less count as small.
// - `width` is the larger of h and the padded content, rounded up to device pixels, and never
//   more than `maximumWidth` (a label from the Dock may be of any length).
// Pure; any thread.

#include "foundation/geometry.h"

#include <string_view>

namespace zelmar {

struct DockBadgeLayout {
    enum class Content { dot, centredDigit, text };
    // How the text is moved inside its own frame: not at all, by `rendererOffset` points
    // (small icons), or so that the glyph's outline, not its advance, stands in the middle.
    enum class Renderer { none, small, centredDigit };

    static constexpr double kSmallIconSize = 32;

    Content content = Content::text;
    Renderer renderer = Renderer::none;
    double displayScale = 1;
    double nominalHeight = 8;
    double height = 8;
    double textSize = 0;
    double horizontalPadding = 0;
    Size contentOffset;
    double rendererOffset = 0;
    double dotDiameter = 0;
    double maximumWidth = 0;

    static DockBadgeLayout make(std::string_view label, double iconSize, double displayScale);

    // The width the content is offered, given the badge's own width (none: unconstrained).
    double contentProposalWidth(double badgeWidth) const;
    // The badge's width around content of `contentWidth` points.
    double width(double contentWidth) const;
    // The top-left corner of content of `content` size within `bounds`, on device pixels.
    Point contentOrigin(const Rect& bounds, Size content) const;
};

// Whether the label, less one trailing "+", is a number above 1 (the C-locale conversion of all of
// it; leading white space fails).
bool isBadgeCountAboveOne(std::string_view label);

// A value rounded to whole device pixels at `scale`, halves away from zero.
double roundedToPixels(double value, double scale);

} // namespace zelmar
