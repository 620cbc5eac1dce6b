#pragma once

// Positioned resident placement: lays out the running-application section of a palette as one row
// of numbered cells.
//
// Every cell that has a place of its own (a resident: a pinned item with its saved position, an
// application with its fixed position, or a cell that keeps its index) goes as near to that place
// as it can without changing the order the places imply: positive places count from the leading
// end, negative ones from the trailing end, the leading side is placed first. The cells of the
// groups without a position (the fill-ins) then take the free cells, from the leading end when
// `layoutStartPosition` is 1 or more, else from the trailing end.
//
// Saved applications hidden outside edit mode are not laid out here: the positions of the others
// count the cells the palette shows, as the write-back of an arrangement counts them, and the
// caller inserts the saved applications at their own positions afterwards. Repairs (a zero
// position, a resident without room) are logged on the items logger and never fail the placement.

#include <cstdint>
#include <vector>

#include "layout/content/running/pending_application_layout_group.h"
#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

// `cells` holds the section's cells on entry and the laid-out section on return.
void placePositionedResidents(std::vector<PendingApplicationLayoutGroup> ungroupedGroups,
                              std::int64_t layoutStartPosition, bool collapsesGaps,
                              std::vector<PalettePresentationItem>& cells);

} // namespace zelmar
