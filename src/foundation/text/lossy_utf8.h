#pragma once

// decodingUtf8Lossily: bytes from outside (a child's output, a worker's diagnostics) as UTF-8 text,
// each invalid sequence replaced by U+FFFD: one replacement for a cut sequence and its
// continuation bytes, one for every other stray byte.

#include <cstdint>
#include <span>
#include <string>

namespace zelmar {

std::string decodingUtf8Lossily(std::span<const std::uint8_t> bytes);

} // namespace zelmar
