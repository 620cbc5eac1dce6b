#pragma once

// Where a running or saved application dragged among its palette's applications would go if
// dropped: for a point in the strip (y down), the drop gap among the other cells and the
// application position it means there. A point inside an open drop gap counts as the gap's start,
// one after it is measured as if the gap were closed; a gap the application's section does not
// allow, a pending divider preview or a point outside the window means nothing.
//
// `applicationPositionDragStart` and `applicationPositionUpdate` read the palette model and its
// drop state for the drag of one tile: the cells counted are those the palette displays without the
// insertion previews; those holding positions are the ordered cells the placement does not exclude,
// without the Handoff cell. Main thread only; the rest is pure.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "dragdrop/sources/application_position_drag_update.h"
#include "foundation/geometry.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "layout/geometry/metrics/palette_metrics.h"
#include "layout/geometry/presentation/gapped_layout.h"

namespace zelmar {

class PaletteModel;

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

// The start of the drag of `cell`: its place among the positionable cells (1 when it is not among
// them) and the position it previews, else the default position of that place.
ApplicationPositionDragStart applicationPositionDragStart(PaletteModel& model, const PaletteDropState& drop,
                                                          const PalettePresentationItem& cell);

// What dropping the dragged tile `draggedID` at `stripPoint` would mean: an insertion of one cell
// at a gap with the position there, or nothing (no position, no strip point).
ApplicationPositionDragUpdate applicationPositionUpdate(PaletteModel& model, const PaletteDropState& drop,
                                                        const PalettePresentationItemID& draggedID,
                                                        const ApplicationPositionDragStart& start,
                                                        std::optional<Point> stripPoint, const PaletteMetrics& metrics);

// A screen point (AppKit space) in the strip's coordinates (origin at its top left, y down), from
// where the strip's origin lies on screen; none outside the window's frame.
std::optional<Point> stripContentPoint(const Rect& windowFrame, Point contentOriginInScreen, Point screenPoint);

} // namespace zelmar
