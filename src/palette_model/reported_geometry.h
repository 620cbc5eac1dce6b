#pragma once

// ReportedGeometry: what the palette's window side last told its model about how the palette is
// shown: the metrics it rendered with and its backing scale, the outcome of the placement solver
// (anchor, offset, whether it was bumped from a corner or may overlap), and where the content sits
// along the palette's length. Every write compares first, so repeated reports notify nobody; a
// not-a-number double always counts as changed. Main thread only.

#include <optional>

#include "foundation/observation/observed.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/edge_layout_solver.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

class ReportedGeometry {
public:
    double runtimeScale() const { return runtimeScale_.get(); }
    const std::optional<PaletteMetrics>& renderedMetrics() const { return renderedMetrics_.get(); }
    double resolvedOffset() const { return resolvedOffset_.get(); }
    PaletteAnchor currentAnchor() const { return currentAnchor_.get(); }
    // A whole-palette drag shows the anchor the palette would get before the layout is solved again.
    void setCurrentAnchor(PaletteAnchor anchor) { currentAnchor_.set(anchor); }
    double contentLengthAlignment() const { return contentLengthAlignment_.get(); }
    bool isBumpedFromCorner() const { return isBumpedFromCorner_.get(); }
    void setIsBumpedFromCorner(bool bumped) { isBumpedFromCorner_.set(bumped); }
    bool overlapAllowed() const { return overlapAllowed_.get(); }

    // Stores the metrics at `scale` (their name line counts measured again when the scale differs
    // from theirs) with `flexibleSpacerExtraLength`.
    void updateRenderedMetrics(PaletteMetrics metrics, double scale, double flexibleSpacerExtraLength);
    void applyResolvedPalette(const ResolvedPalette& resolved, const PaletteMetrics& metrics);
    // Ignores values that are not finite; clamps the others to 0 ... 1.
    void setContentLengthAlignment(double value);

private:
    Observed<double> runtimeScale_{1};
    Observed<std::optional<PaletteMetrics>> renderedMetrics_;
    Observed<double> resolvedOffset_{0};
    Observed<PaletteAnchor> currentAnchor_{PaletteAnchor::free};
    Observed<double> contentLengthAlignment_{0.5};
    Observed<bool> isBumpedFromCorner_{false};
    Observed<bool> overlapAllowed_{false};
};

} // namespace zelmar
