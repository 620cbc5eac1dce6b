/*
 * Computes a palette's interaction frames, resize band and cursor, concealment offset and fitted
 * rectangles from plain values, keeping no state. Base frames are laid out inside the presented
 * window and shifted into panel coordinates; a second pass replaces those for which magnified ones
 * are reported. Since y points up, the inner side of a top palette is its `minY`.
 */
#include "palette/window/controller/geometry/palette_window_geometry.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

PaletteInteractionFrames baseInteractionFrames(const PaletteInteractionFrameInputs& inputs) {
    PaletteInteractionFrames frames;
    // The solution's rectangles serve only until a geometry has been presented; after that the
    // division is redone for the presented frame's actual size.
    if (!inputs.hasPresentedGeometry && inputs.solution) {
        frames = {inputs.solution->contentRect, inputs.solution->clickableMarginBand};
    } else {
        const double endInset = inputs.editMoveTabEndInset;
        const double band = std::min(PaletteFrameSolution::kLargestClickableBand, inputs.margin);
        const auto division = PaletteFrameSolution::contentAndMarginBand(
            inputs.edge, inputs.presentedFrame.size.width, inputs.presentedFrame.size.height, band, endInset);
        frames = {division.contentRect, division.clickableMarginBand};
    }
    // Moves from the presented frame's origin to the panel's: with a presented `minX` of 110 and a
    // panel `minX` of 100, the frames shift right by 10.
    const double dx = inputs.presentedFrame.minX() - inputs.panelFrame.minX();
    const double dy = inputs.presentedFrame.minY() - inputs.panelFrame.minY();
    return {frames.background.offsetBy(dx, dy), frames.marginBand.offsetBy(dx, dy)};
}

// Each frame is replaced on its own, so one may be magnified while the other stays as it was. The
// magnified ones are in screen space, hence the subtracted panel origin.
PaletteInteractionFrames interactionFrames(const PaletteInteractionFrames& base,
                                           const std::optional<PalettePresentedWindowGeometry>& geometry,
                                           const Rect& panelFrame) {
    PaletteInteractionFrames frames = base;
    if (!geometry) {
        return frames;
    }
    if (geometry->magnifiedBackgroundFrame) {
        frames.background = geometry->magnifiedBackgroundFrame->offsetBy(-panelFrame.minX(), -panelFrame.minY());
    }
    if (geometry->magnifiedMarginFrame) {
        frames.marginBand = geometry->magnifiedMarginFrame->offsetBy(-panelFrame.minX(), -panelFrame.minY());
    }
    return frames;
}

// For a bottom palette with x from 0 to 200 and `maxY` 50, the point (10, 55) is 5 away and 10
// from the nearer end, so it is inside; (3, 55) is only 3 from the end and is not. The distances
// to the ends are absolute, so the excluded cone opens to both sides of an end.
bool isInResizeBand(Point point, const Rect& background, PaletteEdge edge) {
    double distance = 0;
    double along = 0;
    double low = 0;
    double high = 0;
    switch (edge) {
    case PaletteEdge::top:
        distance = background.minY() - point.y;
        break;
    case PaletteEdge::bottom:
        distance = point.y - background.maxY();
        break;
    case PaletteEdge::left:
        distance = point.x - background.maxX();
        break;
    case PaletteEdge::right:
        distance = background.minX() - point.x;
        break;
    }
    if (isHorizontal(edge)) {
        along = point.x;
        low = background.minX();
        high = background.maxX();
    } else {
        along = point.y;
        low = background.minY();
        high = background.maxY();
    }
    return distance > 0 && distance <= std::min(std::abs(along - low), std::abs(along - high));
}

// Growth points away from the palette's edge and shrinking towards it. A bottom palette gets
// `resizeUp` at 16, `resizeUpDown` at 48 and `resizeDown` at 256.
platform::Cursor resizeCursor(PaletteEdge edge, double iconSize) {
    using platform::Cursor;
    if (iconSize <= 16) {
        switch (edge) {
        case PaletteEdge::top:
            return Cursor::resizeDown;
        case PaletteEdge::bottom:
            return Cursor::resizeUp;
        case PaletteEdge::left:
            return Cursor::resizeRight;
        case PaletteEdge::right:
            return Cursor::resizeLeft;
        }
    }
    if (iconSize >= 256) {
        switch (edge) {
        case PaletteEdge::top:
            return Cursor::resizeUp;
        case PaletteEdge::bottom:
            return Cursor::resizeDown;
        case PaletteEdge::left:
            return Cursor::resizeLeft;
        case PaletteEdge::right:
            return Cursor::resizeRight;
        }
    }
    return isHorizontal(edge) ? Cursor::resizeUpDown : Cursor::resizeLeftRight;
}

// With a display `minY` of 0, a bottom frame at y 10 and 80 high moves by -90, which leaves its
// top touching the display's edge.
Size concealedOffset(PaletteEdge edge, const Rect& frame, const Rect& displayFrame) {
    switch (edge) {
    case PaletteEdge::top:
        return {0, displayFrame.maxY() - frame.minY()};
    case PaletteEdge::bottom:
        return {0, displayFrame.minY() - frame.size.height - frame.minY()};
    case PaletteEdge::left:
        return {displayFrame.minX() - frame.size.width - frame.minX(), 0};
    case PaletteEdge::right:
        return {displayFrame.maxX() - frame.minX(), 0};
    }
    return {};
}

std::optional<Rect> fittedRect(const Rect& area, Size contentSize) {
    const double w = contentSize.width;
    const double h = contentSize.height;
    // Rejected before the divisions below, which would otherwise meet zero or NaN.
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) {
        return std::nullopt;
    }
    // The tighter side decides, and the scale may exceed 1. A 200 by 200 content in a 100 by 50
    // area gets scale 0.25 and becomes 50 by 50.
    const double scale = std::min(area.size.width / w, area.size.height / h);
    const Size size(w * scale, h * scale);
    return Rect(area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height);
}

bool isUsableFrame(const Rect& frame) {
    return !frame.isNull() && !frame.isEmpty();
}

} // namespace zelmar
