/*
 * Turns a palette's offset along an edge into rectangles, and works out such offsets from anchors.
 * PaletteFrameSolution::solve() sizes and places the window in screen coordinates, then
 * contentAndMarginBand() divides it in the window's own coordinates, and contentRectOnScreen()
 * brings the content back to the screen. resolveAnchoredOffset() supplies the wanted offset that
 * the edge solver starts from. On screen y grows upwards, so maxY is the top. Nothing is
 * remembered between calls.
 */
#include "layout/geometry/placement/palette_frame_solution.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {

// contentRect is relative to the window's origin, so a shift is enough and the size stays the
// same.
Rect PaletteFrameSolution::contentRectOnScreen() const {
    Rect frame = contentRect;
    frame.origin.x += windowFrame.origin.x;
    frame.origin.y += windowFrame.origin.y;
    return frame;
}

// Works along two axes: main runs along the edge and cross runs away from it. The metrics must lie
// along the same axis as edge, because the window's size follows metrics.isHorizontal while its
// origin and division follow edge.
PaletteFrameSolution PaletteFrameSolution::solve(PaletteEdge edge, const PaletteMetrics& metrics,
                                                 const DisplaySnapshot& display, double offset) {
    GeometryInputRepair repair("PaletteFrameSolution.solve");
    // Declared outside the call so that a repaired copy lives as long as the reference that may
    // point to it. The same goes for displayStorage.
    std::optional<PaletteMetrics> metricsStorage;
    const PaletteMetrics& usable = usableMetrics(metrics, metricsStorage, repair);
    std::optional<DisplaySnapshot> displayStorage;
    const DisplaySnapshot& screen = usableDisplay(display, displayStorage, repair);
    offset = repair.length(offset, "offset");

    const double margin = usable.margin;
    const double thickness = usable.thickness();
    const double endInset = PaletteEditMoveTabMetrics::forThickness(thickness).endInset;
    // Splits the margin into a band inside the window and a gap left outside it. If the largest
    // band were 10, a margin of 14 would give band 10 and gap 4, and a margin of 6 would give band
    // 6 and no gap. Either way the body sits a full margin from the edge.
    const double band = std::min(margin, kLargestClickableBand);
    const double gap = std::max(0.0, margin - kLargestClickableBand);
    const double mainLength = usable.contentLength() + 2 * endInset;
    // The edit ring is counted once, on the side facing away from the edge; the band takes up the
    // other side.
    const double crossLength = thickness + band + kEditRingThickness;
    const double width = usable.isHorizontal ? mainLength : crossLength;
    const double height = usable.isHorizontal ? crossLength : mainLength;
    // std::round rounds halves away from zero.
    const double start = std::round(edgeCoordinate(screen, edge, offset) - endInset);

    Point origin;
    switch (edge) {
    case PaletteEdge::top: {
        // Below a menu bar the window's top is one point above the visible frame.
        const double top = screen.frame.maxY();
        // With a frame top of 1000 and a visible top of 975, the subtraction is 24 and the window
        // hangs from 976. When both are 1000 the maximum turns -1 into 0, so the window does not
        // rise above the screen. Height comes off because the origin is the lower corner.
        origin = {start, top - std::max(0.0, top - screen.visibleFrame.maxY() - 1) - gap - height};
        break;
    }
    case PaletteEdge::bottom:
        // From the full frame: the visible frame would leave out a Dock at the bottom.
        origin = {start, screen.frame.minY() + gap};
        break;
    case PaletteEdge::left:
        // The side edges start from the visible frame, so a Dock at the side is left uncovered.
        origin = {screen.visibleFrame.minX() + gap, start};
        break;
    case PaletteEdge::right:
        origin = {screen.visibleFrame.maxX() - gap - width, start};
        break;
    }
    const Division division = contentAndMarginBand(edge, width, height, band, endInset);
    return {Rect(origin, {width, height}), division.contentRect, division.clickableMarginBand, kEditRingThickness,
            endInset};
}

// Lays ring, content and band side by side across the window, with the band next to the screen
// edge. The rectangles are in window coordinates starting at 0.
PaletteFrameSolution::Division PaletteFrameSolution::contentAndMarginBand(PaletteEdge edge, double width, double height,
                                                                          double bandThickness, double endInset) {
    GeometryInputRepair repair("PaletteFrameSolution.contentAndMarginBand");
    const double w = std::max(repair.length(width, "width"), 0.0);
    const double h = std::max(repair.length(height, "height"), 0.0);
    bandThickness = repair.length(bandThickness, "band thickness");
    endInset = repair.length(endInset, "end inset");
    const bool horizontal = isHorizontal(edge);
    const double cross = horizontal ? h : w;
    const double main = horizontal ? w : h;
    // At least the ring's thickness, so the ring also fits past the ends when the end inset is
    // smaller.
    const double inset = std::max(kEditRingThickness, endInset);
    // The ring is reserved first, then the band, and the content gets the rest. For a ring of 2
    // and a band of 10, a cross length of 50 leaves 38 for the content, while a cross length of 9
    // leaves a band of 7 and no content. No part becomes negative.
    const double available = std::max(0.0, cross - kEditRingThickness);
    const double band = std::min(available, std::max(0.0, bandThickness));
    const double contentMain = std::max(0.0, main - 2 * inset);
    const double contentCross = available - band;
    switch (edge) {
    case PaletteEdge::top:
        // From the bottom up: ring, content, band, so the band touches the top of the screen. The
        // bottom edge reverses this order, and its ring space is what remains above the content.
        return {{inset, kEditRingThickness, contentMain, contentCross},
                {inset, kEditRingThickness + contentCross, contentMain, band}};
    case PaletteEdge::bottom:
        return {{inset, band, contentMain, contentCross}, {inset, 0, contentMain, band}};
    case PaletteEdge::left:
        return {{band, inset, contentCross, contentMain}, {0, inset, band, contentMain}};
    case PaletteEdge::right:
        break;
    }
    return {{kEditRingThickness, inset, contentCross, contentMain},
            {kEditRingThickness + contentCross, inset, band, contentMain}};
}

// Places the body in a container: centred across, and along its length by alignment, the share of
// the spare length.
Rect bodyFrame(const PaletteMetrics& metrics, double containerWidth, double containerHeight, double alignment) {
    GeometryInputRepair repair("bodyFrame");
    const Size container = repair.size({containerWidth, containerHeight}, "container size");
    // NaN and infinities mean centred; finite values are clamped to 0 to 1.
    const double share = !std::isfinite(alignment) ? 0.5 : alignment <= 0 ? 0.0 : std::min(alignment, 1.0);
    const double length = metrics.contentLength();
    const double thickness = metrics.thickness();
    if (metrics.isHorizontal) {
        // A body longer than its container makes the spare length negative and hangs over:
        // container 100, length 140 and share 0.5 give x = -20.
        return {(container.width - length) * share, (container.height - thickness) * 0.5, length, thickness};
    }
    // The share is turned round here, so share 1 gives y = 0. With container 300 and length 200,
    // share 0.25 gives y = 75.
    return {(container.width - thickness) * 0.5, (container.height - length) * (1 - share), thickness, length};
}

// With either value bodyFrame() puts the body's start at coordinate 0, because it inverts the
// share for vertical palettes.
double defaultContentLengthAlignment(PaletteEdge edge) {
    return isHorizontal(edge) ? 0 : 1;
}

std::optional<double> contentLengthAlignment(PaletteEdge edge, const Rect& outer, const Rect& inner) {
    const bool horizontal = isHorizontal(edge);
    const double outerStart = horizontal ? outer.minX() : outer.minY();
    const double outerLength = horizontal ? outer.width() : outer.height();
    const double innerStart = horizontal ? inner.minX() : inner.minY();
    const double innerLength = horizontal ? inner.width() : inner.height();
    // Without spare length any share would fit and the division below would blow up, so the result
    // is empty and the caller has to choose.
    if (std::fabs(outerLength - innerLength) <= 0.001) {
        return std::nullopt;
    }
    // Also works when inner is the longer one, as both signs flip: outer from 0 to 100 and inner
    // from -20 to 120 give -20 / -40 = 0.5. The share is measured from the minimum on both axes.
    const double share = (innerStart - outerStart) / (outerLength - innerLength);
    // NaN passes the comparison above, so coordinates that are not finite are caught here, ahead
    // of the clamp.
    if (!std::isfinite(share)) {
        return std::nullopt;
    }
    return std::clamp(share, 0.0, 1.0);
}

// Measures the metrics at their own runtime scale and forwards to the overload below. Use that one
// directly for a length at another scale.
double resolveAnchoredOffset(PaletteAnchor anchor, const std::optional<PalettePlacement::Reference>& reference,
                             double offset, double edgeLength, const EdgeCornerExclusions& exclusions,
                             const PaletteMetrics& metrics) {
    GeometryInputRepair repair("resolveAnchoredOffset");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& usable = usableMetrics(metrics, storage, repair);
    return resolveAnchoredOffset(anchor, reference, offset, edgeLength, exclusions, usable.margin,
                                 usable.contentLength());
}

double resolveAnchoredOffset(PaletteAnchor anchor, const std::optional<PalettePlacement::Reference>& reference,
                             double offset, double edgeLength, const EdgeCornerExclusions& exclusions, double margin,
                             double contentLength) {
    GeometryInputRepair repair("resolveAnchoredOffset");
    offset = repair.length(offset, "offset");
    edgeLength = repair.length(edgeLength, "edge length");
    margin = repair.length(margin, "margin");
    contentLength = repair.length(contentLength, "content length");
    const double lower = exclusions.lowerClearance(margin);
    // Not below lower, even when the content is too long, so the clamps below have ordered bounds
    // and an oversized palette starts at the lower clearance.
    const double latestStart = std::max(lower, exclusions.endLimit(margin, edgeLength) - contentLength);
    switch (anchor) {
    case PaletteAnchor::cornerMin:
        return lower;
    case PaletteAnchor::cornerMax:
        return latestStart;
    case PaletteAnchor::center:
        // The centre of the whole edge, pushed inwards only when a clearance demands it.
        return std::min(std::max(lower, (edgeLength - contentLength) / 2), latestStart);
    case PaletteAnchor::free:
        break;
    }
    // A reference replaces the plain offset and fixes a point of the body rather than its start.
    // With reference offset 300 and a fraction of 0.5, length 80 starts at 260 and length 60 at
    // 270, so the palette shrinks around that point.
    const double wanted = reference ? repair.length(reference->offset, "reference offset") -
                                          contentLength * anchorFraction(reference->anchor)
                                    : offset;
    return std::min(std::max(lower, wanted), latestStart);
}

// Compares which items there are, not their sizes. Kinds known on one side only count as a
// difference.
bool hasDifferentItems(const PaletteMetrics& a, const PaletteMetrics& b) {
    if (a.itemCount != b.itemCount) {
        return true;
    }
    if (a.layoutItemKinds.has_value() != b.layoutItemKinds.has_value()) {
        return true;
    }
    // By now both sides have kinds or neither does, so testing a is enough before reading b. With
    // neither, equal counts mean no difference.
    return a.layoutItemKinds && *a.layoutItemKinds != *b.layoutItemKinds;
}

} // namespace zelmar
