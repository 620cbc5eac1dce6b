#pragma once

// The size of a palette's presentation while it animates, and the fitting of its runtime scale to
// the space its window may take. A presentation is the palette body with room at both ends for the
// edit-mode move tabs and, across, the margin band (at most 15 points) and the 9-point edit ring.
// Pure; run on every interpolated frame, so the fit tries the unchanged metrics first and only then
// searches, re-measuring names only at scales other than the metrics' own.
//
// Scales are clamped as the gapped layout clamps them; an empty fraction that is not finite counts
// as 0.

#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "layout/geometry/metrics/palette_metrics.h"

namespace zelmar {

// What the empty fraction adds to the body's length while the palette empties or fills.
double emptyFractionLength(const PaletteMetrics& metrics, std::span<const PaletteLayoutItemKind> kinds,
                           double fraction);

// The presentation's size (length and depth, turned for a vertical palette) with each cell scaled.
Size animatedPresentationSize(const PaletteMetrics& metrics, std::span<const double> scales,
                              std::span<const PaletteLayoutItemKind> kinds, double emptyFraction);

// The name line counts that shape the palette at the metrics' scale: empty when names take one line,
// one entry on a horizontal palette, one per cell on a vertical one.
std::vector<int> nameLineSignature(const PaletteMetrics& metrics, std::span<const PaletteLayoutItemKind> kinds);

// The metrics at the largest runtime scale whose presentation fits `width` × `height` (within
// 0.001); the metrics unchanged when they fit. Never fails: the worst answer is runtime scale 0,
// logged when even that does not fit.
PaletteMetrics fitPresentationMetrics(const PaletteMetrics& metrics, std::span<const double> scales,
                                      std::span<const PaletteLayoutItemKind> kinds, double emptyFraction, double width,
                                      double height);

} // namespace zelmar
