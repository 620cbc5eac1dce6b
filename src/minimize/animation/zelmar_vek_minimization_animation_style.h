#pragma once

// ZelmarVekMinimizationAnimationStyle: one effect of the flights between a window and its palette
// cell: how long a minimize and a restore last and how much of the screen the effect may paint.
// The genie flies 0.5 s both ways, the scale 0.35 s in and 0.25 s out, "no effect" acts at once;
// a palette without a style of its own takes the genie. Pure values; any thread.

#include "model/palettes/cells/minimized_window_animation.h"
#include "model/placement/palette_enumerations.h"

#include "foundation/geometry.h"

#include <optional>

namespace zelmar {

struct ZelmarVekMinimizationAnimationStyle {
    enum class Direction { minimize, restore };

    MinimizedWindowAnimation animation = MinimizedWindowAnimation::genie;
    double minimizeDuration = 0;
    double restoreDuration = 0;

    static const ZelmarVekMinimizationAnimationStyle& of(std::optional<MinimizedWindowAnimation> animation);

    double duration(Direction direction) const {
        return direction == Direction::minimize ? minimizeDuration : restoreDuration;
    }
    // The screen rectangle the effect paints between `source` and `destination`.
    Rect drawingBounds(Rect source, Rect destination, Direction direction, PaletteEdge edge) const;
};

} // namespace zelmar
