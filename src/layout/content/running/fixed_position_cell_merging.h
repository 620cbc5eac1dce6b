#pragma once

// Fixed-position cell merging: how the running-application section brings its parts together.
//
// `mergeApplicationGroups` appends the groups that carry a fixed position to the section's cells
// (leading positions first, nearest the leading end first; then trailing ones, nearest the trailing
// end first, each such group's cells reversed) and lays the section out with the groups without a
// position as fill-ins. `insertingFixedPositionCells` then puts set-aside cells before the base
// cell their position names (bucket n after the last base cell); within one bucket the cell whose
// raw slot is smaller comes first, then the leading side, then the smaller bundle identifier.
// Cells without a position, or at 0, are left out. Out-of-range positions are clamped where they
// are compared, with one storage line per clamped group.

#include <cstdint>
#include <vector>

#include "layout/content/running/pending_application_layout_group.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

// `cells` holds the section's cells on entry and the laid-out section on return.
void mergeApplicationGroups(std::vector<PendingApplicationLayoutGroup> groups, std::int64_t layoutStartPosition,
                            bool collapsesGaps, std::vector<PalettePresentationItem>& cells);

std::vector<PalettePresentationItem> insertingFixedPositionCells(std::vector<PalettePresentationItem> positionedCells,
                                                                 std::vector<PalettePresentationItem> baseCells);

} // namespace zelmar
