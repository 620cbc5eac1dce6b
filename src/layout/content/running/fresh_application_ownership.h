#pragma once

// The ownership a palette's running applications have when nothing is remembered yet, for a
// layout that is given no snapshot: the first pass of PaletteApplicationOwnership, with no earlier
// holders, reservations or explicit assignments.
//
// Running applications are offered in launch order. Each pinned application item (configuration
// order; resolved items that are not configured after them) takes the earliest launch of its
// application; then each claim (a fixed position whose application is not pinned) takes the
// earliest launch that is its application. No launch holds two places.

#include <vector>

#include "model/applications/palette_application_ownership_snapshot.h"
#include "model/applications/running_application_descriptor.h"
#include "model/items/resolved_item.h"
#include "model/palettes/palette_configuration.h"

namespace zelmar {

PaletteApplicationOwnershipSnapshot freshApplicationOwnership(const PaletteConfiguration& configuration,
                                                              const std::vector<const ResolvedItem*>& resolvedItems,
                                                              const std::vector<RunningApplicationDescriptor>& running);

} // namespace zelmar
