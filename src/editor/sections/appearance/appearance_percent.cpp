/*
 * Converts between the fractions an appearance stores and the whole percentages the editor shows,
 * with the final range repair left to PaletteAppearance.
 */
#include "editor/sections/appearance/appearance_percent.h"

#include "model/palettes/palette_appearance.h"

#include <algorithm>
#include <cmath>

namespace zelmar::editor {

double magnificationPercent(double amount) {
    return std::round(amount * 100);
}

double magnificationAmountForPercent(double percent) {
    return PaletteAppearance::magnificationAmountRange(percent / 100);
}

double liquidGlassOverrideAmount(double fraction) {
    return PaletteAppearance::liquidGlassOverrideAmountRange(fraction);
}

double liquidGlassOverrideAmountForPercent(double percent) {
    return liquidGlassOverrideAmount(std::clamp(percent, 0.0, 100.0) / 100);
}

std::optional<std::int64_t> temporaryItemSize(double iconSize, double runtimeScale) {
    // The negated comparison also catches NaN, which gives nothing. A size of 65 at scale 0.5 is
    // 32.5 and becomes 33.
    if (!(runtimeScale < 0.999)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::round(iconSize * runtimeScale));
}

} // namespace zelmar::editor
