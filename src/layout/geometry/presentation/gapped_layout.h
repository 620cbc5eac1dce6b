#pragma once

// The cells of a palette with a drop gap opened among them, and where each displayed item lies in
// that list while the gap opens, closes or moves. Pure functions, one pass over the cells each; the
// root view runs them on every interpolated frame, and the strip, the window controller and the drop
// side compute the same frames with them, so hit areas, drop targets and drawn cells agree.
//
// Clamps used throughout: a cell scale that is infinite or NaN counts as 1, one at or below 0 as 0,
// otherwise at most 1; spacing is the larger of the metrics' icon spacing and 0, at the runtime
// scale. A non-finite gap offset counts as no movement; a non-finite expansion as none.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "layout/geometry/metrics/palette_metrics.h"

namespace zelmar {

// A drop gap: where it opens among the visible cells, how many cells it spans and their kind.
struct GapState {
    std::int64_t index = 0;
    std::int64_t cellCount = 1;
    PaletteLayoutItemKind layoutItemKind = PaletteLayoutItemKind::item();

    bool operator==(const GapState&) const = default;
};

// A half-open range of cell indices.
struct CellRange {
    std::int64_t lowerBound = 0;
    std::int64_t upperBound = 0;

    bool isEmpty() const { return upperBound <= lowerBound; }
    bool contains(std::int64_t index) const { return index >= lowerBound && index < upperBound; }
    bool operator==(const CellRange&) const = default;
};

// The cells with the gap cells inserted. Invariants: kinds and scales have the same count; every
// item cell index and the whole gap range lie inside it; item cells keep their order and none lies
// inside the gap.
struct GappedLayout {
    std::vector<PaletteLayoutItemKind> layoutItemKinds;
    std::vector<double> cellScales;
    // For each displayed item, in order, the index of its cell.
    std::vector<std::int64_t> itemCellIndices;
    CellRange gapRange;

    bool operator==(const GappedLayout&) const = default;
};

// The cell scale clamp.
double clampedCellScale(double scale);

// `hiddenIndex`: the item dragged out of this palette, still listed but invisible; the gap index
// counts positions among the visible items and lands after the hidden item's cell. A scale list of
// another length than the kinds is cut or padded with 1.
GappedLayout insertGapCells(std::span<const PaletteLayoutItemKind> kinds, std::span<const double> scales,
                            const std::optional<GapState>& gap, std::optional<std::int64_t> hiddenIndex,
                            double gapScale);

// One frame per displayed item: the transition frames of the gapped cells, each item moved across
// the gap by its offset (0 before the gap, 1 after it). Without offsets items stay where the gapped
// layout puts them.
std::vector<Rect> computeGappedItemFrames(const PaletteMetrics& metrics,
                                          const std::optional<std::vector<double>>& offsets,
                                          const GappedLayout& layout);

// The extra length of each flexible spacer when they share `expansion`, each by its scale.
double distributeFlexibleSpacerExpansion(std::span<const PaletteLayoutItemKind> kinds, std::span<const double> scales,
                                         double expansion);

} // namespace zelmar
