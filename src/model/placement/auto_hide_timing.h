#pragma once

// decodeAutoHideTiming: reads an auto-hide duration in milliseconds under `key`. Shared by every
// record that stores the two auto-hide timings, so they all repair the same way:
// absent, or a value below 1, reads as 0; an unreadable value reads as 0 and logs
// "Could not decode auto-hide timing at <path.key>: <error>" on the storage logger.

#include <cstdint>
#include <string_view>

#include "foundation/coding/keyed_decoder.h"

namespace zelmar {

std::int64_t decodeAutoHideTiming(std::string_view key, const KeyedDecoder& decoder);

} // namespace zelmar
