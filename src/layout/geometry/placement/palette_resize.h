#pragma once

// The resize of one palette on its edge: the room it has between the corners' claims and the
// palettes around it, the largest runtime scale at which its content fits that room, and where it
// then lies. A palette that does not fit shrinks as a whole, never below 16-point icons, instead of
// overflowing. Pure values; names are measured with the metrics' breaker.

#include <optional>
#include <span>
#include <vector>

#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/placement/edge_geometry.h"

namespace zelmar {

enum class PreviousLayoutUse { ignore, keepWhenUnchanged };

struct PaletteResizeRequest {
    // How the palette holds on while its length changes; `free` decides from the limits it touches.
    PaletteAnchor anchor = PaletteAnchor::free;
    // The palette's metrics at runtime scale 1.
    PaletteMetrics metrics;
    // The layout metrics applied last, if any.
    std::optional<PaletteMetrics> previousMetrics;
    PreviousLayoutUse previousLayoutUse = PreviousLayoutUse::ignore;
    EdgeCornerExclusions exclusions;
    // The palette's current content start and length on the edge.
    double offset = 0;
    double length = 0;
    double previousRuntimeScale = 1;
    double edgeLength = 0;
    // Spans of the edge taken by other palettes.
    std::vector<EdgeObstacle> obstacles;
};

struct PaletteResizeResult {
    // The metrics to lay the palette out with, unscaled: the given ones, or the previous ones when
    // nothing that shows changed.
    PaletteMetrics layoutMetrics;
    double resolvedOffset = 0;
    double runtimeScale = 1;
    // The content at scale 1 did not fit the room.
    bool isLimited = false;

    bool operator==(const PaletteResizeResult&) const = default;
};

PaletteResizeResult resolvePaletteResize(const PaletteResizeRequest& request);

// 1 when `metrics` fit `available` within `tolerance`; else the largest scale at which they fit,
// or the minimum scale when none does.
double fittingRuntimeScale(const PaletteMetrics& metrics, double available, double tolerance);
std::optional<double> largestFittingRuntimeScale(const PaletteMetrics& metrics, double minimumScale, double available,
                                                 double tolerance);

} // namespace zelmar
