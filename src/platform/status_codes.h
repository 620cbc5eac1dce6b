#pragma once

// OSStatus codes that more than one facility answers, with the platform's values (an OSStatus is 32
// bits). Codes of one facility stand in its header (the Apple Event errors in apple_events.h).

#include <cstdint>

namespace zelmar::platform {

// The process asked for is not running: a target of an Apple event, or a process serial number.
inline constexpr std::int32_t procNotFound = -600;

} // namespace zelmar::platform
