/*
 * Carries the value's fields over to a view: `makeView` gives the version to the constructor and
 * the rest to setters, while `update` gives all six to setters, so a field added to the struct
 * needs a line in both.
 */
#include "palette/material/tamberlin_background.h"

namespace zelmar {

std::unique_ptr<TamberlinView> TamberlinBackground::makeView(platform::CoreAnimationFilters& coreAnimation,
                                                             std::optional<Appearance> effectiveAppearance) const {
    // The appearance is handed over only here; `update` does not touch it.
    auto view = std::make_unique<TamberlinView>(version, coreAnimation, effectiveAppearance);
    view->setOrientation(orientation);
    view->setLiquidGlassTintAmount(liquidGlassTintAmount);
    view->setCornerRadius(cornerRadius);
    view->setCornerCurve(cornerCurve);
    view->setRoundedCorners(roundedCorners);
    return view;
}

void TamberlinBackground::update(TamberlinView& view) const {
    view.setVersion(version);
    view.setOrientation(orientation);
    view.setLiquidGlassTintAmount(liquidGlassTintAmount);
    view.setCornerRadius(cornerRadius);
    view.setCornerCurve(cornerCurve);
    view.setRoundedCorners(roundedCorners);
}

} // namespace zelmar
