/*
 * Picks the shared timing record for an effect and works out the area its flight can paint,
 * handing only the genie case on, because a genie window can pull back beyond both end frames.
 */
#include "minimize/animation/zelmar_vek_minimization_animation_style.h"

#include "minimize/animation/zelmar_vek_minimization_genie_geometry.h"

namespace zelmar {

// Each style is a function-local static, built once on first use, so the returned reference can be
// kept.
const ZelmarVekMinimizationAnimationStyle&
ZelmarVekMinimizationAnimationStyle::of(std::optional<MinimizedWindowAnimation> animation) {
    static const ZelmarVekMinimizationAnimationStyle genie{MinimizedWindowAnimation::genie, 0.5, 0.5};
    static const ZelmarVekMinimizationAnimationStyle scale{MinimizedWindowAnimation::scale, 0.35, 0.25};
    static const ZelmarVekMinimizationAnimationStyle noEffect{MinimizedWindowAnimation::noEffect, 0, 0};
    switch (animation.value_or(MinimizedWindowAnimation::genie)) {
    case MinimizedWindowAnimation::genie:
        return genie;
    case MinimizedWindowAnimation::scale:
        return scale;
    case MinimizedWindowAnimation::noEffect:
        return noEffect;
    }
    return genie;
}

// The genie geometry reasons from window to thumbnail, so it must learn of a restore to swap the
// frames; the plain union is the same both ways.
Rect ZelmarVekMinimizationAnimationStyle::drawingBounds(Rect source, Rect destination, Direction direction,
                                                        PaletteEdge edge) const {
    if (animation == MinimizedWindowAnimation::genie) {
        return ZelmarVekMinimizationGenieGeometry::drawingBounds(source, destination, direction == Direction::restore,
                                                                 edge);
    }
    return source.unionWith(destination);
}

} // namespace zelmar
