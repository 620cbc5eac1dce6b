/*
 * Computes how far magnification extends from a palette and uses that geometry to answer pointer
 * questions. magnifiedReach turns icon size and amount into a distance, and extendTowardInterior
 * applies it to a rectangle on the side facing the screen's interior. The region test and the
 * interest list both build on that growth. All functions depend on their arguments alone and keep
 * no state.
 */
#include "palette/window/magnification/magnified_reach.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

double magnifiedReach(double iconSize, double magnificationAmount) {
    const double s = iconSize;
    double fraction = 0;
    if (!std::isfinite(magnificationAmount)) {
        fraction = 0.49 / 0.99;
    } else if (magnificationAmount > 0.01) {
        fraction = (std::min(magnificationAmount, 1.0) - 0.01) / 0.99;
    }
    // Interpolates between 1 + s and the larger of 2s and 128, then subtracts s. For s = 48 and
    // amount 1 that is 79 + 49 - 48 = 80; at fraction 0 it gives 1, which the floor raises to 5.
    const double reach = (((std::max(s + s, 128.0) - (1 + s)) * fraction) + (1 + s)) - s;
    // NaN needs its own test because it compares false with 5.
    return std::isnan(reach) || reach < 5 ? 5 : reach;
}

Rect extendTowardInterior(const Rect& rect, PaletteEdge edge, double reach) {
    switch (edge) {
    case PaletteEdge::top:
        // With y pointing up, growing down from the top edge lowers minY by the reach; the upper
        // side stays put.
        return Rect(rect.minX(), rect.minY() - reach, rect.width(), rect.height() + reach);
    case PaletteEdge::bottom:
        return Rect(rect.minX(), rect.minY(), rect.width(), rect.height() + reach);
    case PaletteEdge::left:
        return Rect(rect.minX(), rect.minY(), rect.width() + reach, rect.height());
    case PaletteEdge::right:
        return Rect(rect.minX() - reach, rect.minY(), rect.width() + reach, rect.height());
    }
    return rect;
}

double magnificationDrawingOutset(double iconSize) {
    const double s = iconSize;
    // The formula of magnifiedReach at fraction 1, without the floor of 5.
    const double reach = ((std::max(s + s, 128.0) - (1 + s)) + (1 + s)) - s;
    const double outset = 4 * reach;
    return reach < 0 || outset < 0 || std::isnan(outset) ? 0 : outset;
}

bool isInMagnificationRegion(Point point, const MagnificationRegionInputs& inputs) {
    // During a slide this overrides every test below, the margin band included.
    if (inputs.transitionScreenFrame && !inputs.transitionScreenFrame->contains(point)) {
        return false;
    }
    if (inputs.marginBand.contains(point)) {
        return true;
    }
    const Rect background = inputs.pointerIsMagnifying && inputs.magnifiedBackgroundFrame
                                ? *inputs.magnifiedBackgroundFrame
                                : inputs.backgroundFrame;
    const double reach = inputs.pointerIsMagnifying ? magnifiedReach(inputs.iconSize, inputs.magnificationAmount) : 5.0;
    if (extendTowardInterior(background, inputs.edge, reach).contains(point)) {
        return true;
    }
    if (inputs.pointerIsMagnifying && inputs.magnifiedMarginFrame && inputs.magnifiedMarginFrame->contains(point)) {
        return true;
    }
    // Unlike the magnified margin, this does not depend on pointerIsMagnifying.
    return inputs.magnifiedEditFrame && inputs.magnifiedEditFrame->contains(point);
}

bool passesClicksThrough(Point point, bool hitsInteractiveContent, const std::optional<Rect>& transitionScreenFrame) {
    if (!hitsInteractiveContent) {
        return true;
    }
    return transitionScreenFrame && !transitionScreenFrame->contains(point);
}

std::vector<Rect> pointerInterestRegions(const PointerInterestInputs& inputs) {
    std::vector<Rect> regions;
    Rect palette = inputs.paletteFrame.unionWith(inputs.interactionFrame);
    for (const Rect& frame : inputs.tooltipFrames) {
        palette = palette.unionWith(frame);
    }
    regions.push_back(palette);
    if (inputs.tracksMagnification) {
        regions.push_back(extendTowardInterior(inputs.backgroundFrame, inputs.edge, inputs.reach));
        if (inputs.magnifiedMarginFrame) {
            regions.push_back(*inputs.magnifiedMarginFrame);
        }
        if (inputs.magnifiedEditFrame) {
            regions.push_back(*inputs.magnifiedEditFrame);
        }
    }
    if (inputs.ghostWindowFrame) {
        regions.push_back(*inputs.ghostWindowFrame);
    }
    if (inputs.doneButtonFrame) {
        regions.push_back(*inputs.doneButtonFrame);
    }
    // Filtering keeps the order but shifts positions, so callers cannot identify a region by its
    // index.
    std::erase_if(regions, [](const Rect& region) { return region.isNull() || region.isEmpty(); });
    return regions;
}

} // namespace zelmar
