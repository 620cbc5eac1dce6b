#pragma once

// The identifiers the platform layer shares across facilities. "NSScreenNumber", the direct
// display ID and the display number are all one DisplayID.

#include <cstdint>
#include <string_view>

namespace zelmar::platform {

using Pid = std::int32_t;
using DisplayID = std::uint32_t;
using WindowNumber = std::uint32_t; // 0 = none

// The Finder: the receiver of file Apple events and an application other code must recognize.
inline constexpr std::string_view kFinderBundleIdentifier = "com.apple.finder";

} // namespace zelmar::platform
