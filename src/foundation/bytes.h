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

// The value of one hexadecimal digit of either case, or -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The octets as a string, unchanged (no UTF-8 validation).
inline std::string stringFromBytes(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace zelmar
