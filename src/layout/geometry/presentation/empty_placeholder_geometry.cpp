#include "layout/geometry/presentation/empty_placeholder_geometry.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

double roundToDevicePixels(double value, double displayScale) {
    const double k = std::isfinite(displayScale) ? std::max(1.0, displayScale) : 1.0;
    return std::round(value * k) / k;
}

DashedOutlineStyle dashedOutlineStyle(double scaledIconSize, double displayScale) {
    const double n = scaledIconSize / 64;
    return {{roundToDevicePixels(6 * n, displayScale), roundToDevicePixels(4 * n, displayScale)},
            roundToDevicePixels(8 * n, displayScale),
            roundToDevicePixels(2 * n, displayScale)};
}

bool showsEmptyPlaceholder(bool displayedItemsAreEmpty, const std::optional<PalettePresentationItemID>& hiddenItemID) {
    return displayedItemsAreEmpty && !hiddenItemID;
}

Rect placeholderFrame(const PaletteMetrics& metrics, double displayScale) {
    const double s = metrics.runtimeScale();
    const double icon = metrics.iconSize * s;
    const double inset = roundToDevicePixels(icon / 8, displayScale);
    const double content = metrics.contentLength();
    const double length = std::max(content - 2 * inset, 0.0);
    const double band = icon + 2 * metrics.iconPadding * s;
    const double depth = std::max(band - 2 * inset, 0.0);
    const double shortSide = std::min(length / 3, depth);
    const double start = (content - 3 * shortSide) / 2;
    if (metrics.isHorizontal) {
        return {start, inset, 3 * shortSide, shortSide};
    }
    return {inset, start, shortSide, 3 * shortSide};
}

} // namespace zelmar
