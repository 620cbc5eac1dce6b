#pragma once

// The one per-user ownership lock of the Dock's minimize-effect takeover: a lock file in the
// user's runtime folder ($XDG_RUNTIME_DIR), or in the system's temporary folder where there is no
// runtime folder, named for the real user.

#include "dock/preferences/minimize/dock_minimization_ownership.h"
#include "platform/host.h"

namespace zelmar::app {

DockMinimizationOwnership minimizationOwnership(const platform::Host& host);

} // namespace zelmar::app
