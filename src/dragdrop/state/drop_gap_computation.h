#pragma once

// Where a pointer over a palette would drop: into a gap between cells, onto one cell, or nowhere.
//
// - The location is in the palette content's coordinates (top left, y down); the main axis is x on a
//   horizontal palette and y on a vertical one.
// - Cells are laid out by the metrics from the zone items' kinds alone, as the palette draws them
//   without magnification; a target's hit rectangle is exactly the cell rectangle the metrics give
//   (`PaletteMetrics::cellFrames`), so hit areas and drawn cells share one shape.
// - An open gap that is shown pushes the cells after it: the pointer is mapped back into the layout
//   without the gap, and a pointer inside the gap counts as its start, so the gap holds still.
// - With `insertionOnly` the answer is an insertion at the first cell whose centre lies strictly
//   beyond the pointer (a pointer on a centre counts as past it), if that gap is allowed; otherwise
//   the answer is a target cell (targetable, not a spacer or divider) or nothing. An empty palette
//   takes an insertion at gap 0, outside insertion-only mode only over its placeholder.
// - A pointer that is not finite means nothing, with the geometry module's one line for it.
// Pure. Vertical palettes with multi-line names carry their measured line counts in the metrics, so
// callers measure names on the main thread before they ask (the metrics do it when made there).

#include <cstdint>
#include <optional>
#include <span>

#include "dragdrop/state/palette_drop_state.h"
#include "layout/content/positions/drop_gap_indices.h"
#include "layout/geometry/metrics/palette_metrics.h"

namespace zelmar {

DropMeaning resolveDropMeaning(const PaletteMetrics& metrics, std::span<const DropZoneItem> zoneItems,
                               bool insertionOnly, const std::optional<GapState>& presentedGap, std::int64_t cellCount,
                               double x, double y, const GapIndices& allowedGaps);

} // namespace zelmar
