#pragma once

// The icon sizes of a resize-ring drag: how far the pointer moved away from the palette's screen
// edge is added to the starting icon size; with Option held the size snaps to the common sizes
// (16, 24, 32, 48, 64, 128, 256; with Shift too, to multiples of 10) when one lies within 10 points;
// the size stays within 16 ... 256. A palette whose padding and spacing follow its icon size keeps
// their proportions, or, when it still has the Dock's metrics, takes the Dock's for the new size.
// Halves round away from zero. Pure values.

#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_enumerations.h"

#include "platform/windows/input_event.h"

#include "foundation/geometry.h"

namespace zelmar {

struct ResizeRingStart {
    enum class Mode { proportional, dockLike };

    PaletteAppearance appearance;
    Mode mode = Mode::proportional;
    double paddingRatio = 0;
    double spacingRatio = 0;

    static ResizeRingStart of(const PaletteAppearance& appearance);
};

// The start size plus the distance the pointer moved away from the palette's screen edge.
double unsnappedIconSize(double startSize, PaletteEdge edge, Point start, Point pointer);
double resizeRingIconSize(double unsnapped, platform::ModifierFlags modifiers);
PaletteAppearance resizeRingAppearance(const ResizeRingStart& start, double iconSize);

} // namespace zelmar
