/*
 * Converts between octets and padded Base64 text. Both directions move 24 bits at a time through a
 * 32-bit accumulator: the encoder splits three bytes into four 6-bit values, and the decoder
 * shifts four of them back together. The decoder looks characters up in a table computed at
 * compile time from the same alphabet string the encoder indexes, so the two cannot disagree. A
 * failed decode returns an error value, and the bytes gathered so far are dropped.
 */
#include "foundation/base64.h"

#include <array>

#include <fmt/format.h>

namespace zelmar {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real table entries are 0 to 63, so this marker cannot collide with a decoded value.
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

Unexpected<Base64Error> failure(Base64Error::Kind kind, std::size_t position) {
    return unexpected(Base64Error{kind, position});
}

} // namespace

std::string Base64Error::description() const {
    switch (kind) {
    case Kind::invalidLength:
        return fmt::format("Base64 text has length {}, which is not a multiple of 4", position);
    case Kind::invalidCharacter:
        return fmt::format("Base64 text has a character outside the alphabet at offset {}", position);
    case Kind::invalidPadding:
        return fmt::format("Base64 text has misplaced padding at offset {}", position);
    }
    return "Base64 text is invalid";
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 1 byte gives (1 + 2) / 3 * 4 = 4 characters, and 4 bytes give 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits. The single byte 77
        // gives the 6-bit values 19 and 16, so the text is "TQ==".
        const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

Expected<Bytes, Base64Error> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return failure(Base64Error::Kind::invalidLength, text.size());
    }
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // The length is a nonzero multiple of 4 here, so reading the second-last character stays
        // in bounds.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t start = 0; start < text.size(); start += 4) {
        const bool lastGroup = start + 4 == text.size();
        // Only the last group may be short. An "=" at any earlier place still goes through the
        // table and fails there, so "A===" is reported as misplaced padding at offset 1.
        const std::size_t dataChars = lastGroup ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[start + j];
            std::uint8_t sextet = 0;
            if (j < dataChars) {
                // The cast keeps characters above 127 from becoming negative indexes where char is
                // signed.
                sextet = kDecodeTable[static_cast<unsigned char>(c)];
                if (sextet == kInvalid) {
                    const auto kind =
                        c == '=' ? Base64Error::Kind::invalidPadding : Base64Error::Kind::invalidCharacter;
                    return failure(kind, start + j);
                }
            }
            // Padding shifts in zero bits, so the bytes sit at the same positions in short and
            // full groups.
            group = (group << 6) | sextet;
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        // Two data characters carry one byte, three carry two and four carry three.
        if (dataChars > 2) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        }
        if (dataChars > 3) {
            bytes.push_back(static_cast<std::uint8_t>(group));
        }
    }
    return bytes;
}

} // namespace zelmar
