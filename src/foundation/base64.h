#pragma once

// Base64 with the standard alphabet (A–Z a–z 0–9 + /) and "=" padding, as RFC 4648 section 4.
//
// Encoding always pads. Decoding is strict: the text must be a whole number of four-character
// groups, use only the alphabet, and carry padding only at the very end (one or two "="). Line
// breaks, spaces and the URL-safe alphabet are rejected, each with an error naming the offending
// position. Unused low bits of the last group are not checked; callers that need the canonical
// form compare the re-encoded text.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/expected.h"

namespace zelmar {

struct Base64Error {
    enum class Kind { invalidLength, invalidCharacter, invalidPadding };
    Kind kind = Kind::invalidLength;
    std::size_t position = 0; // offset of the offending character, or the text's length

    std::string description() const;
    bool operator==(const Base64Error&) const = default;
};

std::string base64Encode(std::span<const std::uint8_t> bytes);
Expected<Bytes, Base64Error> base64Decode(std::string_view text);

} // namespace zelmar
