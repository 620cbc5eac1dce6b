#pragma once

// Whether the window server places a window on a Space, read through its private Space membership
// call: true when the answer lists a Space for the window, false when it lists none, nothing when
// the call is missing, failed or answered something other than a list of Space numbers (whole
// numbers above 0). A failed call is a debug line, a malformed answer an error line.

#include "platform/identifiers.h"
#include "platform/windows/window_server.h"

#include "foundation/plist/plist_value.h"

#include <optional>

namespace zelmar::platform {

std::optional<bool> windowHasAssignedSpace(const WindowServer& server, WindowNumber window);

// The reading of one answer of the call, for `window`'s log lines.
std::optional<bool> readSpaceMembership(const std::optional<PlistValue>& answer, WindowNumber window);

} // namespace zelmar::platform
