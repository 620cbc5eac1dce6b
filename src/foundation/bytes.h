#pragma once

// Bytes: an owned run of octets (file contents, property-list data, bookmarks, hashes). A plain
// vector, so it moves cheaply and compares by contents; the helpers convert to and from text
// without any encoding step.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

using Bytes = std::vector<std::uint8_t>;

// The octets of `text`, unchanged.
inline Bytes bytesFromString(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The octets as a string, unchanged (no UTF-8 validation).
inline std::string stringFromBytes(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace zelmar
