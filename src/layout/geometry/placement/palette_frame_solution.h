#pragma once

// The frames of a palette window and the positional answers every layer asks about a palette: where
// its body starts along its edge for an anchor, how its window divides into content, clickable
// margin band and edit ring, where its body sits in a container, and where a body sits within a
// larger rectangle. Pure values.
//
// A palette window is larger than its body: along the edge it reaches the move tab's end inset past
// each end; across it it holds, from the screen edge inwards, the clickable margin band (the margin
// up to 15 points), the content and a 9-point edit ring. Margin beyond 15 points is a gap between
// the screen edge and the window. The window starts on a whole point along the edge; nothing else
// is rounded.
//
// Screen rectangles are in AppKit space; a window's own rectangles have their origin at its bottom
// left; a container's rectangles (`bodyFrame`) at its top left with y down.

#include <optional>

#include "display/display_identity.h"
#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/edge_geometry.h"
#include "model/placement/palette_placement.h"

namespace zelmar {

struct PaletteFrameSolution {
    // The parts of a window, in its own coordinates.
    struct Division {
        Rect contentRect;
        Rect clickableMarginBand;

        bool operator==(const Division&) const = default;
    };

    static constexpr double kEditRingThickness = 9;
    // The largest part of the margin that lies inside the window.
    static constexpr double kLargestClickableBand = 15;

    Rect windowFrame;
    Rect contentRect;
    Rect clickableMarginBand;
    double editRingThickness = kEditRingThickness;
    double editEndInset = 0;

    // The content rectangle in screen coordinates: where the palette's body stands.
    Rect contentRectOnScreen() const;

    // The window of a palette whose body starts `offset` points along `edge` of `display`. The
    // metrics are expected to lie the way the edge does.
    static PaletteFrameSolution solve(PaletteEdge edge, const PaletteMetrics& metrics, const DisplaySnapshot& display,
                                      double offset);
    // Sizes below 0 count as 0; the ends keep at least the ring's 9 points clear.
    static Division contentAndMarginBand(PaletteEdge edge, double width, double height, double bandThickness,
                                         double endInset);

    bool operator==(const PaletteFrameSolution&) const = default;
};

// The geometry of a palette as its root view renders it; assembled by that view.
struct PaletteRenderedContentGeometry {
    Rect bodyFrame;
    Rect clickableMarginBand;
    Rect itemContentFrame;
};

// The body inside a container of `width` × `height` (y down), centred across the edge and placed
// along it by `alignment`: 0 at the left or the bottom of the screen, 1 at the right or the top; a
// non-finite alignment centres it, a non-finite container side counts as 0.
Rect bodyFrame(const PaletteMetrics& metrics, double containerWidth, double containerHeight, double alignment);
// 0 for top and bottom, 1 for left and right.
double defaultContentLengthAlignment(PaletteEdge edge);
// The share of `outer`'s free main-axis length that lies before `inner` (screen rectangles): the
// inverse of `bodyFrame`. Absent when the lengths are equal within 0.001.
std::optional<double> contentLengthAlignment(PaletteEdge edge, const Rect& outer, const Rect& inner);

// Where the body starts along an edge of `edgeLength` for `anchor`, kept clear of the ends as the
// exclusions demand. A reference pins the start, end or middle of the body; without one a free
// placement's `offset` is the start. A body longer than its span starts at the lower clearance.
double resolveAnchoredOffset(PaletteAnchor anchor, const std::optional<PalettePlacement::Reference>& reference,
                             double offset, double edgeLength, const EdgeCornerExclusions& exclusions,
                             const PaletteMetrics& metrics);
// The same for a body of `contentLength` whose palette has `margin`.
double resolveAnchoredOffset(PaletteAnchor anchor, const std::optional<PalettePlacement::Reference>& reference,
                             double offset, double edgeLength, const EdgeCornerExclusions& exclusions, double margin,
                             double contentLength);

// Whether the two describe a different set of cells; names, sizes and scales do not count.
bool hasDifferentItems(const PaletteMetrics& a, const PaletteMetrics& b);

} // namespace zelmar
