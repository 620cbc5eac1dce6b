/*
 * Reads both permissions from the World's windows on each call, so a changed grant shows at the
 * next query.
 */
#include "platform/sim/system/sim_permissions.h"

#include "platform/sim/windows/world_windows.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

bool SimPermissions::isAccessibilityTrusted() const {
    return world_.windows().isTrusted();
}

bool SimPermissions::preflightScreenCapture() const {
    return world_.windows().isScreenCaptureAllowed();
}

} // namespace zelmar::platform::sim
