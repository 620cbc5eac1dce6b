#pragma once

// AutoHideTransition: the frames an auto-hide slide moves between, kept from the first reveal or
// conceal that needs them until the slide has finished, so both directions use the same frames.
// Plus the two pure rules around it: where the hidden palette goes (just beyond its display along
// its edge, same size) and which part of the window may draw while it slides (the part on its own
// display, so it never shows on a neighbouring one). Screen space is y up.

#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <optional>

namespace zelmar {

struct AutoHideTransition {
    // The shown palette's window frame.
    Rect targetFrame;
    // The palette's content rectangle on screen.
    Rect backgroundFrame;
    // The whole frame of the palette's display (not its visible frame).
    Rect screenFrame;
    PaletteEdge edge = PaletteEdge::bottom;

    bool operator==(const AutoHideTransition&) const = default;

    // Where the concealed window's frame goes; a reveal slides back from here.
    Rect hiddenFrame() const;
};

// The clip of a sliding palette's content, in the view's own space (top-left origin, y down) of a
// window whose frame is `envelopeFrame`: everything while no slide is prepared (either frame
// missing), nothing when the window has left the display, else the part on the display.
std::optional<Rect> autoHideClipRect(const std::optional<Rect>& screenFrame, const std::optional<Rect>& envelopeFrame,
                                     const Rect& bounds);

} // namespace zelmar
