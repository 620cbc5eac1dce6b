#pragma once

// Fixed identifiers for tests, so that records and log lines can be named and read back.
// `uuidNumber(0x2A)` is 00000000-0000-0000-0000-00000000002A: the number fills the last bytes,
// big-endian, and reads as hexadecimal in the text form. `uuidFromString` takes the full text and
// throws on a malformed one, which is a mistake in the test itself.

#include "foundation/uuid.h"

#include <cstdint>
#include <string_view>

namespace zelmar::test_support {

inline Uuid uuidNumber(std::uint64_t number) {
    Uuid::ByteArray bytes{};
    for (std::size_t index = bytes.size(); index-- > bytes.size() - sizeof number; number >>= 8) {
        bytes[index] = static_cast<std::uint8_t>(number & 0xFF);
    }
    return Uuid(bytes);
}

inline Uuid uuidFromString(std::string_view text) {
    return Uuid::fromString(text).value();
}

} // namespace zelmar::test_support
