#pragma once

// Palettes shown or auto-hidden by name (the Shortcuts actions), and whether a palette that makes
// the system Dock reserve space is shown on an attached display (the screenshot-protection demand
// and a reason to monitor running applications). Main thread only.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "foundation/uuid.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

class ZelmarStore;

// Sets the visibility (and every per-display override of it) of each stored palette whose name
// equals one of `names` ignoring case, and writes them back; answers how many matched. Nothing is
// written when none did.
std::size_t storeVisibilityOfPalettesNamed(ZelmarStore& store, PaletteVisibility visibility,
                                           const std::vector<std::string>& names);

bool hasSpaceReservingPalette(const ZelmarStore& store, const std::set<Uuid>& attachedDisplayRecordIDs);

} // namespace zelmar
