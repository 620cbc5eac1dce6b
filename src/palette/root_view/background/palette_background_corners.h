#pragma once

// The corner rule of a palette's background plate (and of its edit outline): a square style has
// square corners; otherwise every corner is rounded when the palette rounds corners on screen
// edges or keeps more than 2 points from the edge; else the corners touching the screen edge stay
// square, and a palette held in a corner (not bumped from it) also touches the perpendicular edge
// there, so only one corner stays rounded. The radius is the appearance's effective radius for
// the plate's depth. Circle-style corners are circular, the others continuous. Pure.

#include "foundation/geometry.h"
#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_enumerations.h"
#include "ui/drawing/rounded_rectangle.h"

namespace zelmar {

struct PaletteBackgroundCorners {
    // Top left, top right, bottom right, bottom left, as seen on screen.
    ui::CornerRadii radii;
    ui::CornerStyle style = ui::CornerStyle::continuous;

    bool operator==(const PaletteBackgroundCorners&) const = default;
};

// `radius`: the appearance's effective corner radius for the plate.
PaletteBackgroundCorners paletteBackgroundCorners(const PaletteAppearance& appearance, PaletteEdge edge,
                                                  PaletteAnchor anchor, bool isBumpedFromCorner, double radius);
// The radius for a plate of `size`.
double paletteBackgroundRadius(const PaletteAppearance& appearance, PaletteEdge edge, Size size);

} // namespace zelmar
