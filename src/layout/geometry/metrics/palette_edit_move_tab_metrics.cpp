/*
 * Derives the move tab's lengths from one repaired thickness, with lower bounds that keep the
 * outset and the grip usable on a thin palette.
 */
#include "layout/geometry/metrics/palette_edit_move_tab_metrics.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {

PaletteEditMoveTabMetrics PaletteEditMoveTabMetrics::forThickness(double thickness) {
    GeometryInputRepair repair("PaletteEditMoveTabMetrics");
    const double t = repair.length(thickness, "thickness");
    const double nonNegative = std::max(t, 0.0);
    PaletteEditMoveTabMetrics metrics;
    // Thickness 71 gives 15.62, rounded up to 16, and so an end inset of 18; below about 59 the
    // bound of 13 applies.
    metrics.outset = t > 0 ? std::ceil(std::max(0.22 * t, 13.0)) : 13;
    metrics.endInset = metrics.outset + 2;
    metrics.baseSpan = 0.87 * nonNegative;
    metrics.faceSpan = 0.25 * nonNegative;
    metrics.gripLength = 0.6 * metrics.faceSpan;
    metrics.gripThickness = std::max(1.0, 0.014 * nonNegative);
    metrics.gripSpacing = std::max(0.04 * nonNegative, 1 + metrics.gripThickness);
    return metrics;
}

} // namespace zelmar
