#pragma once

// The magnified reach of a palette: how far beyond its background frame, toward the screen's
// interior, magnified cells can extend. One rule serves the magnification region, the drawing
// outset and the interest regions the palette hands to the global pointer monitor.

#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <optional>
#include <vector>

namespace zelmar {

// `iconSize` is the metrics' icon size times their runtime scale. At least 5 points; an amount that
// is not a number counts as 0.5, anything at or below 0.01 as none, anything above 1 as 1.
double magnifiedReach(double iconSize, double magnificationAmount);

// The rectangle grown by `reach` away from the palette's edge.
Rect extendTowardInterior(const Rect& rect, PaletteEdge edge, double reach);

// How far the panel's drawing space reaches beyond its frame while magnification is possible: four
// times the full magnified reach (320 points for a 48-point icon), never negative.
double magnificationDrawingOutset(double iconSize);

struct MagnificationRegionInputs {
    // Screen space. The slide's display frame during an auto-hide transition.
    std::optional<Rect> transitionScreenFrame;
    Rect backgroundFrame;
    Rect marginBand;
    // The pointer is over the palette now (the magnification pointer has a current point).
    bool pointerIsMagnifying = false;
    std::optional<Rect> magnifiedBackgroundFrame;
    std::optional<Rect> magnifiedMarginFrame;
    // Only while the palette is being edited.
    std::optional<Rect> magnifiedEditFrame;
    PaletteEdge edge = PaletteEdge::bottom;
    double iconSize = 0;
    double magnificationAmount = 1;
};

// Whether a screen point lies where the palette magnifies: its margin band, its background (the
// magnified one while magnifying) grown by the reach (5 points while not magnifying), the magnified
// margin while magnifying, or the magnified edit frame while editing.
bool isInMagnificationRegion(Point point, const MagnificationRegionInputs& inputs);

// Whether the panel lets a click at a screen point through its drawing space: always over empty
// space; over its interactive content only during a slide, where the point is off the display.
bool passesClicksThrough(Point point, bool hitsInteractiveContent, const std::optional<Rect>& transitionScreenFrame);

struct PointerInterestInputs {
    // The panel's presented frame, or the slide's target frame during an auto-hide transition.
    Rect paletteFrame;
    Rect interactionFrame;
    // Cell and margin frames of the presented tooltip hit regions.
    std::vector<Rect> tooltipFrames;
    bool tracksMagnification = false;
    // Screen space; with the presented magnified background united in.
    Rect backgroundFrame;
    PaletteEdge edge = PaletteEdge::bottom;
    double reach = 5;
    std::optional<Rect> magnifiedMarginFrame;
    // Only while the palette is being edited.
    std::optional<Rect> magnifiedEditFrame;
    std::optional<Rect> ghostWindowFrame;
    // Only during a quick edit with the Done button shown.
    std::optional<Rect> doneButtonFrame;
};

// The regions in order (palette, magnified reach, margin, edit frame, ghost, Done button); null and
// empty rectangles are dropped.
std::vector<Rect> pointerInterestRegions(const PointerInterestInputs& inputs);

} // namespace zelmar
