/*
 * Opens a drop gap in a palette's cell list and computes the item frames while that gap moves.
 * insertGapCells builds the GappedLayout, with the gap cells in place and a map from items to
 * cells. computeGappedItemFrames lays out all those cells and then slides each item back or forth
 * across the gap by its offset. Scales are stored as given and clamped where lengths are summed.
 */
#include "layout/geometry/presentation/gapped_layout.h"

#include <algorithm>
#include <cmath>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/metrics/transition_cell_layout.h"

namespace zelmar {

double clampedCellScale(double scale) {
    if (!std::isfinite(scale)) {
        return 1;
    }
    return scale <= 0 ? 0 : std::min(scale, 1.0);
}

GappedLayout insertGapCells(std::span<const PaletteLayoutItemKind> kinds, std::span<const double> scales,
                            const std::optional<GapState>& gap, std::optional<std::int64_t> hiddenIndex,
                            double gapScale) {
    const auto n = static_cast<std::int64_t>(kinds.size());
    // An empty palette gets no gap cells, and a negative count is treated as 0.
    const std::int64_t cellCount = n == 0 || !gap ? 0 : std::max<std::int64_t>(gap->cellCount, 0);
    const bool hiddenCounts = hiddenIndex && *hiddenIndex >= 0 && *hiddenIndex < n;
    const std::int64_t hidden = hiddenCounts ? 1 : 0;
    // Without a gap the position ends up at n, so the gap range is empty and lies behind the last
    // cell.
    std::int64_t position = std::clamp<std::int64_t>(gap ? gap->index : n - hidden, 0, n - hidden);
    // Turns a position among the visible items into one in the full list. With three cells, the
    // second hidden and gap index 1, the position becomes 2, between the hidden cell and the
    // third.
    if (hiddenCounts && position >= *hiddenIndex) {
        ++position;
    }

    GappedLayout layout;
    layout.layoutItemKinds.assign(kinds.begin(), kinds.end());
    layout.cellScales.reserve(kinds.size() + static_cast<std::size_t>(cellCount));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        layout.cellScales.push_back(i < scales.size() ? scales[i] : 1.0);
    }
    if (gap && cellCount > 0) {
        layout.layoutItemKinds.insert(layout.layoutItemKinds.begin() + position, static_cast<std::size_t>(cellCount),
                                      gap->layoutItemKind);
        layout.cellScales.insert(layout.cellScales.begin() + position, static_cast<std::size_t>(cellCount), gapScale);
    }
    layout.itemCellIndices.reserve(kinds.size());
    // With three items, position 2 and two gap cells, the items map to cells 0, 1 and 4 and the
    // gap range is 2 to 4.
    for (std::int64_t i = 0; i < n; ++i) {
        layout.itemCellIndices.push_back(i < position ? i : i + cellCount);
    }
    layout.gapRange = {position, position + cellCount};
    return layout;
}

std::vector<Rect> computeGappedItemFrames(const PaletteMetrics& givenMetrics,
                                          const std::optional<std::vector<double>>& offsets,
                                          const GappedLayout& layout) {
    GeometryInputRepair repair("computeGappedItemFrames");
    std::optional<PaletteMetrics> storage;
    const PaletteMetrics& metrics = usableMetrics(givenMetrics, storage, repair);
    const std::vector<Rect> base = transitionCellFrames(metrics, layout.cellScales, layout.layoutItemKinds);
    double gapLength = 0;
    for (std::int64_t cell = layout.gapRange.lowerBound; cell < layout.gapRange.upperBound; ++cell) {
        const auto index = static_cast<std::size_t>(cell);
        // Each gap cell brings its own spacing, and both shrink with its scale, so a gap at scale
        // 0 moves nothing.
        gapLength += (metrics.cellLength(layout.layoutItemKinds[index]) + metrics.scaledSpacing()) *
                     clampedCellScale(layout.cellScales[index]);
    }
    std::vector<Rect> frames;
    frames.reserve(layout.itemCellIndices.size());
    for (std::size_t j = 0; j < layout.itemCellIndices.size(); ++j) {
        const std::int64_t cell = layout.itemCellIndices[j];
        // Requires a layout that keeps the GappedLayout invariants: the index is used without a
        // check.
        Rect frame = base[static_cast<std::size_t>(cell)];
        if (offsets && j < offsets->size()) {
            // The base frame already has the item on this side of the gap, so the shift covers
            // just the difference. An item after a gap of length 50 with offset 0.25 moves by
            // (0.25 - 1) * 50 = -37.5.
            const double side = cell >= layout.gapRange.upperBound ? 1 : 0;
            const double offset = (*offsets)[j];
            const double o = std::isfinite(offset) ? std::clamp(offset, 0.0, 1.0) : side;
            const double shift = (o - side) * gapLength;
            frame = metrics.isHorizontal ? frame.offsetBy(shift, 0) : frame.offsetBy(0, shift);
        }
        frames.push_back(frame);
    }
    return frames;
}

// The result is the length for a spacer at scale 1. With an expansion of 30 and two flexible
// spacers at scales 1 and 0.5, the share is 1.5 and the result 20, which the scales turn into 20
// and 10.
double distributeFlexibleSpacerExpansion(std::span<const PaletteLayoutItemKind> kinds, std::span<const double> scales,
                                         double expansion) {
    if (kinds.empty()) {
        return 0;
    }
    double share = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].isFlexibleSpacer()) {
            share += clampedCellScale(i < scales.size() ? scales[i] : 1.0);
        }
    }
    // Without a flexible spacer of positive scale there is nothing to divide by.
    if (!std::isfinite(expansion) || !(share > 0)) {
        return 0;
    }
    return std::max(expansion, 0.0) / share;
}

} // namespace zelmar
