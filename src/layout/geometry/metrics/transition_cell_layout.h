#pragma once

// The geometry of cells that arrive or leave: every cell carries a scale between 0 and 1 and its
// frame shrinks or grows in its slot (cell plus spacing), so neighbours close in evenly from both
// sides; the palette's length follows the scaled cells but never drops below one cell. Run on every
// animation frame: one pass over the cells.
//
// Scales: a finite scale is clamped to 0...1; a non-finite one counts as 1. Kinds: when not given,
// the metrics' own; a cell beyond the kinds counts as `item`. Frames are in the palette body's
// coordinates, as `PaletteMetrics::cellFrames` gives them.

#include <optional>
#include <span>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_metrics.h"

namespace zelmar {

// Borrows the metrics, which must outlive it.
class PaletteTransitionCellLayout {
public:
    PaletteTransitionCellLayout(const PaletteMetrics& metrics, std::span<const double> scales,
                                std::optional<std::span<const PaletteLayoutItemKind>> kinds = std::nullopt);

    // The frame of cell `index`; indices outside the scales use scale 1.
    Rect frame(std::int64_t index) const;

private:
    const PaletteLayoutItemKind& kindAt(std::size_t index) const;

    const PaletteMetrics& metrics_;
    std::vector<double> scales_;
    std::vector<PaletteLayoutItemKind> kinds_;
    std::vector<double> prefixLengths_;
    double leadingSlack_ = 0;
};

std::vector<Rect> transitionCellFrames(const PaletteMetrics& metrics, std::span<const double> scales,
                                       std::optional<std::span<const PaletteLayoutItemKind>> kinds = std::nullopt);
Rect transitionCellFrame(const PaletteMetrics& metrics, std::int64_t index, std::span<const double> scales,
                         std::optional<std::span<const PaletteLayoutItemKind>> kinds = std::nullopt);
// The content length with every cell scaled, floored at one cell.
double scaledContentLength(const PaletteMetrics& metrics, std::span<const double> scales,
                           std::optional<std::span<const PaletteLayoutItemKind>> kinds = std::nullopt);
// The offset that places content of length `content` in `available` at `alignment` (0: the left
// end or the bottom end, 1: the right end or the top; a non-finite alignment centres it). Lengths
// below 0 count as 0; a non-finite length takes the other one, and both non-finite give no offset.
Size contentAlignmentOffset(PaletteEdge edge, double available, double content, double alignment);

} // namespace zelmar
