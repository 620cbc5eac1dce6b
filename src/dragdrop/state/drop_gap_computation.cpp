/*
 * Maps a pointer to a drop meaning in stages: reject a pointer that is not finite, settle an empty
 * palette, undo the shift of the shown gap, then search the cells for an insertion index or a
 * target. It keeps no state, so the caller passes in the gap currently on screen.
 */
#include "dragdrop/state/drop_gap_computation.h"

#include <cmath>
#include <vector>

#include "layout/geometry/geometry_input_repair.h"
#include "layout/geometry/presentation/empty_placeholder_geometry.h"

namespace zelmar {

DropMeaning resolveDropMeaning(const PaletteMetrics& metrics, std::span<const DropZoneItem> zoneItems,
                               bool insertionOnly, const std::optional<GapState>& presentedGap, std::int64_t cellCount,
                               double x, double y, const GapIndices& allowedGaps) {
    // A pointer that is nowhere points at no gap and no cell; compared with the cells' centres it
    // would mean the last gap.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        GeometryInputRepair("resolveDropMeaning").note("pointer");
        return DropMeaning::none();
    }
    std::vector<PaletteLayoutItemKind> kinds;
    kinds.reserve(zoneItems.size());
    for (const DropZoneItem& item : zoneItems) {
        kinds.push_back(item.layoutItemKind);
    }
    const auto n = static_cast<std::int64_t>(kinds.size());
    if (n == 0) {
        if (!insertionOnly && !placeholderFrame(metrics, 2).contains(Point{x, y})) {
            return DropMeaning::none();
        }
        return allowedGaps.contains(0) ? DropMeaning::insert(0, cellCount) : DropMeaning::none();
    }
    double c = metrics.isHorizontal ? x : y;
    if (presentedGap) {
        const double start = metrics.leadingLength(presentedGap->index, kinds);
        const double length = (metrics.scaledSpacing() + metrics.cellLength(presentedGap->layoutItemKind)) *
                              static_cast<double>(presentedGap->cellCount);
        // With a gap from 100 to 160, a pointer at 170 becomes 110, one at 130 becomes 100 and one
        // at 80 stays 80. Without this the cells below, laid out without the gap, would be
        // compared with a shifted pointer.
        c = c >= start + length ? c - length : std::min(start, c);
    }
    const std::vector<Rect> cells = metrics.cellFrames(kinds);
    if (insertionOnly) {
        // Stays n when the pointer is past every centre, which means appending after the last
        // cell.
        std::int64_t index = n;
        for (std::int64_t i = 0; i < n; ++i) {
            const Rect& cell = cells[static_cast<std::size_t>(i)];
            if ((metrics.isHorizontal ? cell.midX() : cell.midY()) > c) {
                index = i;
                break;
            }
        }
        return allowedGaps.contains(index) ? DropMeaning::insert(index, cellCount) : DropMeaning::none();
    }
    // Only the main axis was mapped back; the other keeps the raw pointer, so a pointer beside the
    // strip hits no cell.
    const Point point = metrics.isHorizontal ? Point{c, y} : Point{x, c};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].contains(point)) {
            continue;
        }
        const DropZoneItem& item = zoneItems[i];
        const auto kind = item.layoutItemKind.kind();
        if (item.isTargetable && kind != PaletteLayoutItemKind::Case::spacer &&
            kind != PaletteLayoutItemKind::Case::divider) {
            return DropMeaning::targetItem(item.id);
        }
        // The first cell containing the pointer decides: a spacer, divider or untargetable cell
        // ends the search with nothing.
        return DropMeaning::none();
    }
    return DropMeaning::none();
}

} // namespace zelmar
