#pragma once

// The gaps of a palette's cells where something dragged may be dropped. Gap i lies before cell i;
// gap 0 before the first cell, gap n after the last one.
//
// - `insertableGapIndices`: where an item may go; never after a minimized-window cell of the same
//   section, since those end their section.
// - `sectionGapIndices`: the insertable gaps inside one section (clamped to the sections there are),
//   never after its Handoff cell: where a running application may be dragged.
// - `dividerGapIndices`: where a divider may go (a divider section assignment exists).
//
// Pure value code.

#include <cstdint>
#include <set>
#include <vector>

#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

using GapIndices = std::set<std::int64_t>;

GapIndices insertableGapIndices(const std::vector<PalettePresentationItem>& cells);
GapIndices sectionGapIndices(std::int64_t section, const std::vector<PalettePresentationItem>& cells);
GapIndices dividerGapIndices(const std::vector<PalettePresentationItem>& cells, std::int64_t runningApplicationSection);

} // namespace zelmar
