#pragma once

// Where the Done button of an edited palette stands: at the palette corner nearest the middle of
// its display, 10 points above or below the palette, centred on it when it is wide enough, with the
// long title when the palette is wider than that button. A left or right palette with no room above
// or below gets the short title beside it, turned clockwise. While the pointer is inside a left or
// right palette the button keeps clear of the edit outline's move tabs and may switch sides.
//
// Pure; screen coordinates (AppKit space). The corner selection is the window's and is updated with
// the corner finally used, so a side switch persists into the next placement.

#include "layout/geometry/metrics/edit_button_corner_selection.h"
#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

namespace zelmar {

struct DoneButtonPlacementInputs {
    // The palette's background frame on screen.
    Rect paletteFrame;
    PaletteEdge edge = PaletteEdge::bottom;
    Rect displayFrame;
    Rect visibleFrame;
    // The outset of the edit outline's move tabs, for the palette's thickness.
    double moveTabOutset = 0;
    bool pointerIsInsideWindow = false;
    // Quick edit shows "Edit Palette" / "Edit"; plain edit "Done Editing" / "Done".
    bool isQuickEdit = false;
    Size longTitleSize;
    Size shortTitleSize;
};

struct DoneButtonPlacement {
    Rect frame;
    DoneEditingButtonTitle title = DoneEditingButtonTitle::doneEditing;
    DoneEditingButtonOrientation orientation = DoneEditingButtonOrientation::horizontal;

    bool operator==(const DoneButtonPlacement&) const = default;
};

DoneEditingButtonTitle longDoneButtonTitle(bool isQuickEdit);
DoneEditingButtonTitle shortDoneButtonTitle(bool isQuickEdit);

// The area a Done button may use: the visible frame's width, from the display's bottom (under a
// Dock at the bottom) up to the visible frame's top (below the menu bar).
Rect doneButtonBounds(const Rect& displayFrame, const Rect& visibleFrame);

DoneButtonPlacement placeDoneButton(const DoneButtonPlacementInputs& inputs, EditButtonCornerSelection& corners);

} // namespace zelmar
