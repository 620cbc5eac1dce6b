/*
 * Only the major number counts; `closestTamberlinVersion` does the matching.
 */
#include "palette/material/tamberlin_current_version.h"

namespace zelmar {

TamberlinVersion currentTamberlinVersion(const platform::SystemInfo& system) {
    return closestTamberlinVersion(system.osVersion().major);
}

} // namespace zelmar
