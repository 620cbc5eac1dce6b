#pragma once

// Whether the window server places a window on a Space, read through its private Space membership
// call: true when the answer lists a Space for the window, false when it lists none, nothing when
// the call is missing, failed or answered something other than a list of numbers.

#include "platform/identifiers.h"
#include "platform/windows/window_server.h"

#include <optional>

namespace zelmar::platform {

std::optional<bool> windowHasAssignedSpace(const WindowServer& server, WindowNumber window);

} // namespace zelmar::platform
