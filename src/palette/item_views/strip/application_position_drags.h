#pragma once

// Where a running or saved application dragged among its palette's applications would go if
// dropped: for a point in the strip (y down), the drop gap among the other cells and the
// application position it means there. A point inside an open drop gap counts as the gap's start,
// one after it is measured as if the gap were closed; a gap the application's section does not
// allow, a pending divider preview or a point outside the window means nothing. Pure.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/presentation/gapped_layout.h"

namespace zelmar {

struct ApplicationPositionDrop {
    // The gap the application is inserted at (one cell) and its position there.
    std::int64_t gapIndex = 0;
    std::int64_t position = 0;

    bool operator==(const ApplicationPositionDrop&) const = default;
};

// The other cells as the drag sees them.
struct ApplicationPositionDragCells {
    std::vector<PaletteLayoutItemKind> kinds;
    // One per other cell: whether it holds a position.
    std::vector<bool> positionable;
    // The previewed positions of the positionable ones, in order.
    std::vector<std::optional<std::int64_t>> previewedPositions;
    std::set<std::int64_t> allowedGaps;
};

// The place the drag starts from: 1-based among the positionable cells, its position then.
struct ApplicationPositionDragStart {
    std::int64_t initialIndex = 1;
    std::int64_t initialPosition = 1;
};

// The position of the 1-based place `index` among `count` positionable cells, counted from the end
// in the back half when the palette places applications from the end.
std::int64_t defaultApplicationPosition(std::int64_t index, std::int64_t count, bool palettePlacesFromTheEnd);

// None when nothing would happen. `openGap`: a drop gap that is fully open (scale 1).
std::optional<ApplicationPositionDrop>
applicationPositionDragUpdate(std::optional<Point> stripPoint, bool dividersMatchLayout, const PaletteMetrics& metrics,
                              const ApplicationPositionDragCells& cells, const std::optional<GapState>& openGap,
                              const ApplicationPositionDragStart& start);

} // namespace zelmar
