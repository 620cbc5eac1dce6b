/*
 * Turns window-side reports into observed values: the placement path goes through the metrics path
 * first, then stores the solver's outcome field by field.
 */
#include "palette_model/reported_geometry.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

void ReportedGeometry::updateRenderedMetrics(PaletteMetrics metrics, double scale, double flexibleSpacerExtraLength) {
    // Measures the names again only when the scale differs from the metrics' own (NaN differs).
    metrics.setRuntimeScale(scale);
    // Scale and extra length go into the by-value copy, so the caller's metrics stay unchanged.
    metrics.flexibleSpacerExtraLength = flexibleSpacerExtraLength;
    if (!(runtimeScale_.get() == scale)) {
        runtimeScale_.set(scale);
    }
    renderedMetrics_.set(std::move(metrics));
}

void ReportedGeometry::applyResolvedPalette(const ResolvedPalette& resolved, const PaletteMetrics& metrics) {
    updateRenderedMetrics(metrics, resolved.runtimeScale, resolved.flexibleSpacerExtraLength);
    currentAnchor_.set(resolved.anchor);
    resolvedOffset_.set(resolved.resolvedOffset);
    isBumpedFromCorner_.set(resolved.isBumpedFromCorner);
    overlapAllowed_.set(resolved.overlapAllowed);
}

void ReportedGeometry::setContentLengthAlignment(double value) {
    // Infinity leaves the last value in place instead of clamping to 1, while a finite 1.3 is
    // stored as 1.
    if (!std::isfinite(value)) {
        return;
    }
    contentLengthAlignment_.set(std::clamp(value, 0.0, 1.0));
}

} // namespace zelmar
