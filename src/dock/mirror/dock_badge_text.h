#pragma once

// dockBadgeText: what a palette shows for a label read from a Dock tile. The label comes from
// another process and may be anything: invalid UTF-8 is repaired, direction controls (which would
// reorder what follows the badge) are dropped, and the text is cut to a few characters before any
// layout. A label empty after trimming shows no badge, as on the Dock itself. Pure; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

inline constexpr std::size_t kDockBadgeTextLimit = 16;

std::optional<std::string> dockBadgeText(std::string_view label);

} // namespace zelmar
