#pragma once

// TamberlinBackground: the wanted Dock-like material of a palette as a value. The palette
// background makes the view from it once (`makeView`) and hands every later value to that view
// (`update`); the view then acts only on what changed: a new version, orientation or tint amount
// applies its parameters again, a new corner radius, curve or set of rounded corners asks for
// layout. The view fills whatever it is offered; it has no size of its own. Main thread only.

#include "palette/material/tamberlin_view.h"

#include <memory>
#include <optional>

namespace zelmar {

struct TamberlinBackground {
    TamberlinVersion version = TamberlinVersion::macOS26;
    TamberlinOrientation orientation = TamberlinOrientation::horizontal;
    // Used by the macOS 27 look only.
    double liquidGlassTintAmount = 0.5;
    // None: the layout derives the radius from the material's parameters.
    std::optional<double> cornerRadius;
    platform::CALayerCornerCurve cornerCurve = platform::CALayerCornerCurve::continuous;
    platform::CACornerMask roundedCorners = platform::kCALayerAllCorners;

    bool operator==(const TamberlinBackground&) const = default;

    std::unique_ptr<TamberlinView> makeView(platform::CoreAnimationFilters& coreAnimation,
                                            std::optional<Appearance> effectiveAppearance) const;
    void update(TamberlinView& view) const;
};

} // namespace zelmar
