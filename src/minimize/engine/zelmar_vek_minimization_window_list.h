#pragma once

// ZelmarVekMinimizationWindowList: what the engine reads of other applications' windows straight
// from the window server's list, beside Accessibility: their titles and their stacking on screen.
//
// - `nativeWindowTitles` asks once for the distinct non-zero numbers, in ascending order, and keeps
//   a title only for a window that was asked for, belongs to `pid` and has a name; a list the
//   server cannot give is logged once on "windows" and answers no titles.
// - `windowStackOrder` maps each on-screen window's number to its position, 0 the frontmost; a
//   number listed twice keeps its later position. No list answers an empty map.
// - Entries whose values are missing or mistyped are passed over.
// Free functions with no state; any thread.

#include "platform/identifiers.h"
#include "platform/windows/window_server.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmar::ZelmarVekMinimizationWindowList {

std::map<platform::WindowNumber, std::string> nativeWindowTitles(const platform::WindowServer& server,
                                                                 const std::vector<platform::WindowNumber>& numbers,
                                                                 platform::Pid pid);

std::unordered_map<platform::WindowNumber, int> windowStackOrder(const platform::WindowServer& server);

} // namespace zelmar::ZelmarVekMinimizationWindowList
