#pragma once

// ParavelPaletteFrame: one shown palette window's frame for the companion app switcher. A palette
// shown on two displays gives two frames with the same palette identifier.

#include "foundation/geometry.h"
#include "foundation/uuid.h"

namespace zelmar {

struct ParavelPaletteFrame {
    Uuid paletteID;
    // Global screen space, y up.
    Rect frame;

    bool operator==(const ParavelPaletteFrame&) const = default;
};

} // namespace zelmar
