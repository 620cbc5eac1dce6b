/*
 * Computes from plain rectangles where a palette's window rests when hidden and which part of it
 * may draw on the way, holding no state of its own beyond the frames it is given.
 */
#include "palette/window/auto_hide/auto_hide_transition.h"

#include <algorithm>

namespace zelmar {

Rect AutoHideTransition::hiddenFrame() const {
    Point origin = targetFrame.origin;
    switch (edge) {
    case PaletteEdge::top:
        origin.y = screenFrame.maxY();
        break;
    case PaletteEdge::bottom:
        origin.y = screenFrame.minY() - targetFrame.height();
        break;
    case PaletteEdge::left:
        origin.x = screenFrame.minX() - targetFrame.width();
        break;
    case PaletteEdge::right:
        origin.x = screenFrame.maxX();
        break;
    }
    return Rect(origin, targetFrame.size);
}

std::optional<Rect> autoHideClipRect(const std::optional<Rect>& screenFrame, const std::optional<Rect>& envelopeFrame,
                                     const Rect& bounds) {
    if (!screenFrame || !envelopeFrame) {
        return bounds;
    }
    const double minX = std::max(screenFrame->minX(), envelopeFrame->minX());
    const double maxX = std::min(screenFrame->maxX(), envelopeFrame->maxX());
    const double minY = std::max(screenFrame->minY(), envelopeFrame->minY());
    const double maxY = std::min(screenFrame->maxY(), envelopeFrame->maxY());
    // Edges that merely touch count as no overlap, so a window resting at hiddenFrame draws
    // nothing.
    if (maxX <= minX || maxY <= minY) {
        return std::nullopt;
    }
    // The y offset is measured down from the window's top: a window from y 950 to 1030 on a
    // display ending at 1000 gives offset 30 and height 50.
    return Rect(minX - envelopeFrame->minX(), envelopeFrame->maxY() - maxY, maxX - minX, maxY - minY);
}

} // namespace zelmar
