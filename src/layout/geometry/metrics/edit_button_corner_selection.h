#pragma once

// The corner of a palette where the Edit/Done button sits while the palette is edited: the palette
// corner nearest the middle of its display, kept while the palette only grows or shrinks on the
// same edge of the same display. Plain values; the palette window controller keeps one selection
// per window and resets it (to a new value) when editing ends or the palette is hidden. Frames that
// are not finite count with their non-finite parts as 0 (logged), and are stored so.

#include <optional>
#include <span>

#include "foundation/geometry.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

// Top and bottom as on screen: a top corner has the larger y.
enum class PaletteScreenCorner { topLeft, topRight, bottomLeft, bottomRight };
enum class DoneEditingButtonOrientation { horizontal, clockwise };
enum class DoneEditingButtonTitle { doneEditing, done, editPalette, edit };

inline constexpr DoneEditingButtonTitle kAllDoneEditingButtonTitles[] = {
    DoneEditingButtonTitle::doneEditing, DoneEditingButtonTitle::done, DoneEditingButtonTitle::editPalette,
    DoneEditingButtonTitle::edit};

// The corner of `paletteFrame` nearest the centre of `displayFrame`; within half a point, the right
// corner wins, then the lower one.
PaletteScreenCorner nearestPaletteCorner(const Rect& paletteFrame, const Rect& displayFrame);

struct EditButtonCornerSelection {
    std::optional<Rect> paletteFrame;
    std::optional<Rect> screenFrame;
    std::optional<PaletteEdge> edge;
    // The corner chosen last; the owner may replace it with the corner the button finally took.
    std::optional<PaletteScreenCorner> selectedCorner;

    // The stored corner while the palette keeps its edge and display and has not merely moved
    // (same size, other origin); otherwise the nearest corner. Remembers what it was given.
    PaletteScreenCorner select(PaletteEdge edge, const Rect& paletteFrame, const Rect& displayFrame);

    bool operator==(const EditButtonCornerSelection&) const = default;
};

} // namespace zelmar
