/*
 * Places the button in two stages: it first picks the title size and checks for room above and
 * below, then either turns the button beside a left or right palette or computes a horizontal
 * frame from a corner. In the horizontal case the corner decides above or below, and left or right
 * only when the button is wider than the palette. Both paths clamp the frame and write a corner
 * back to the caller's selection, which makes the call stateful.
 */
#include "palette/window/edit/done_button_placement.h"

#include <algorithm>

namespace zelmar {

namespace {

constexpr double kGap = 10;

bool isTopCorner(PaletteScreenCorner corner) {
    return corner == PaletteScreenCorner::topLeft || corner == PaletteScreenCorner::topRight;
}

bool isRightCorner(PaletteScreenCorner corner) {
    return corner == PaletteScreenCorner::topRight || corner == PaletteScreenCorner::bottomRight;
}

PaletteScreenCorner oppositeSide(PaletteScreenCorner corner) {
    switch (corner) {
    case PaletteScreenCorner::topLeft:
        return PaletteScreenCorner::bottomLeft;
    case PaletteScreenCorner::topRight:
        return PaletteScreenCorner::bottomRight;
    case PaletteScreenCorner::bottomLeft:
        return PaletteScreenCorner::topLeft;
    case PaletteScreenCorner::bottomRight:
        return PaletteScreenCorner::topRight;
    }
    // Reached only by a value outside the four named corners, which is handed back unchanged.
    return corner;
}

// The lower bound first, then the upper: a bound range that is too small ends at the upper bound.
double clampLowerThenUpper(double value, double lower, double upper) {
    return std::min(std::max(value, lower), upper);
}

} // namespace

DoneEditingButtonTitle longDoneButtonTitle(bool isQuickEdit) {
    return isQuickEdit ? DoneEditingButtonTitle::editPalette : DoneEditingButtonTitle::doneEditing;
}

DoneEditingButtonTitle shortDoneButtonTitle(bool isQuickEdit) {
    return isQuickEdit ? DoneEditingButtonTitle::edit : DoneEditingButtonTitle::done;
}

Rect doneButtonBounds(const Rect& displayFrame, const Rect& visibleFrame) {
    return {visibleFrame.minX(), displayFrame.minY(), visibleFrame.size.width,
            visibleFrame.maxY() - displayFrame.minY()};
}

DoneButtonPlacement placeDoneButton(const DoneButtonPlacementInputs& inputs, EditButtonCornerSelection& corners) {
    const Rect& p = inputs.paletteFrame;
    const Rect bounds = doneButtonBounds(inputs.displayFrame, inputs.visibleFrame);
    const PaletteScreenCorner preferred = corners.select(inputs.edge, p, inputs.displayFrame);
    const bool fitsLong = p.size.width >= inputs.longTitleSize.width;
    const Size size = fitsLong ? inputs.longTitleSize : inputs.shortTitleSize;
    const bool sideways = inputs.edge == PaletteEdge::left || inputs.edge == PaletteEdge::right;
    // Room is judged with the basic gap, not the wider one used while the pointer is inside, so
    // the turned form does not depend on the pointer.
    const bool roomAbove = bounds.maxY() >= p.maxY() + kGap + size.height;
    const bool roomBelow = bounds.minY() <= p.minY() - kGap - size.height;

    DoneButtonPlacement placement;
    if (sideways && !roomAbove && !roomBelow) {
        // Width and height change places: a 60 x 24 title takes up 24 x 60, and beside a left
        // palette ending at x 70 it starts at x 80.
        const Size turned(inputs.shortTitleSize.height, inputs.shortTitleSize.width);
        const double x = inputs.edge == PaletteEdge::left ? p.maxX() + kGap : p.minX() - kGap - turned.width;
        const double y = p.midY() - turned.height / 2;
        // The inner maximum keeps the upper bound from falling below the lower, so a button larger
        // than the area starts at its minimum.
        placement.frame =
            Rect(clampLowerThenUpper(x, bounds.minX(), std::max(bounds.minX(), bounds.maxX() - turned.width)),
                 clampLowerThenUpper(y, bounds.minY(), std::max(bounds.minY(), bounds.maxY() - turned.height)),
                 turned.width, turned.height);
        placement.title = shortDoneButtonTitle(inputs.isQuickEdit);
        placement.orientation = DoneEditingButtonOrientation::clockwise;
        // No corner shapes this frame, so the preferred one is kept for later placements.
        corners.selectedCorner = preferred;
        return placement;
    }

    PaletteScreenCorner corner = preferred;
    double gap = kGap;
    if (sideways && inputs.pointerIsInsideWindow) {
        // An outset of 14 gives a gap of 16; one of 5 leaves it at 10.
        gap = std::max(kGap, inputs.moveTabOutset + 2);
        const bool fitsAbove = p.maxY() + gap + size.height <= bounds.maxY();
        const bool fitsBelow = p.minY() - gap - size.height >= bounds.minY();
        const bool fitsOwnSide = isTopCorner(corner) ? fitsAbove : fitsBelow;
        const bool fitsOtherSide = isTopCorner(corner) ? fitsBelow : fitsAbove;
        if (!fitsOwnSide) {
            if (fitsOtherSide) {
                corner = oppositeSide(corner);
            } else {
                // Neither side can hold the wider gap, so the button stays on its own side with
                // the basic one.
                gap = kGap;
            }
        }
    }
    double y = isTopCorner(corner) ? p.maxY() + gap : p.minY() - gap - size.height;
    double x = 0;
    if (p.size.width >= size.width) {
        x = p.midX() - size.width / 2;
    } else {
        // A button wider than the palette lines up with the corner's side and overhangs the other.
        x = isRightCorner(corner) ? p.maxX() - size.width : p.minX();
    }
    // An overhang leaving the area is turned the other way: for a palette from x 5 to 45 and a
    // button 100 wide, a right corner gives -55, so with the area starting at 0 the button moves
    // to 5.
    if (x < bounds.minX()) {
        x = p.minX();
    }
    if (x + size.width > bounds.maxX()) {
        x = p.maxX() - size.width;
    }
    x = clampLowerThenUpper(x, bounds.minX(), bounds.maxX() - size.width);
    y = clampLowerThenUpper(y, bounds.minY(), bounds.maxY() - size.height);
    placement.frame = Rect(x, y, size.width, size.height);
    placement.title = fitsLong ? longDoneButtonTitle(inputs.isQuickEdit) : shortDoneButtonTitle(inputs.isQuickEdit);
    placement.orientation = DoneEditingButtonOrientation::horizontal;
    corners.selectedCorner = corner;
    return placement;
}

} // namespace zelmar
