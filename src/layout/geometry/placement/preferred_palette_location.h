#pragma once

// Where a new palette goes on a display: an edge and a placement that do not cover the palettes
// already shown there. The caller's preferred locations are tried first, then the bottom, right and
// left edges at their corners and centre, then free slots between the palettes on each of those
// edges, and as a last resort the bottom position that overlaps least. A pure function: candidate
// palettes are placed with the same frame solution as real ones and their content rectangles are
// compared with the content rectangles of the palettes already there.
//
// Free slots are searched with the widest whole-point gap (up to the move tab's end inset) that
// still finds one, so the result starts on a whole point when the palettes around it do, and always
// fits with the gap it was found for.

#include <cstdint>
#include <functional>
#include <span>

#include "display/display_identity.h"
#include "foundation/geometry.h"
#include "model/palettes/palette_appearance.h"
#include "model/placement/palette_enumerations.h"
#include "model/placement/palette_placement.h"

namespace zelmar {

// A palette already on the display: its content rectangle in screen coordinates and its margin.
struct OccupiedPaletteFrame {
    Rect frame;
    double margin = 0;

    bool operator==(const OccupiedPaletteFrame&) const = default;
};

struct ChosenPaletteLocation {
    PaletteEdge edge = PaletteEdge::bottom;
    // Never with a reference.
    PalettePlacement placement;

    bool operator==(const ChosenPaletteLocation&) const = default;
};

// The appearance the new palette would have on an edge.
using EdgeAppearanceProvider = std::function<PaletteAppearance(PaletteEdge)>;

ChosenPaletteLocation choosePreferredPaletteLocation(const EdgeAppearanceProvider& appearance, std::int64_t itemCount,
                                                     std::span<const PreferredPaletteLocation> preferred,
                                                     std::span<const OccupiedPaletteFrame> occupied,
                                                     const DisplaySnapshot& display);

} // namespace zelmar
