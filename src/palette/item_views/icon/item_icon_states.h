#pragma once

// What a cell's icon shows of its item's state, from the cell alone:
// - requires authorization: its resolved item (a file's, or a running application's pinned item)
//   awaits access again;
// - unavailable: a Shortcut that cannot be found, or a missing item that cannot be remounted (no
//   remount location, or the last attempt failed);
// - shown dimmed: either of those, an application shown after it quit, or an unmounted volume that
//   hides while not mounted;
// - running: a running application's cell. Pure.

#include <optional>

#include "model/palettes/cells/palette_presentation_item.h"

namespace zelmar {

bool requiresAuthorization(const PalettePresentationItem& cell);
bool isUnavailable(const PalettePresentationItem& cell);
bool isShownDimmed(const PalettePresentationItem& cell);
// The running application of a running cell.
const RunningApplicationDescriptor* runningApplication(const PalettePresentationItem& cell);

} // namespace zelmar
