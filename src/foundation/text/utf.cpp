/*
 * Checks UTF-8 and converts between UTF-8 and UTF-16 without ever substituting a replacement
 * character. Validation and the conversion to UTF-16 share one strict decoder that moves a
 * position through the text; the conversion back pairs surrogates itself and leaves the encoding
 * to `appendUtf8`. Excerpts for messages first cut the text at a sequence boundary, then escape it
 * byte by byte. The functions share no state.
 */
#include "foundation/text/utf.h"

#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace zelmar {
namespace {

// Decodes one code point at `position` and advances past it; nothing on a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& position) {
    // Needs `position < text.size()`. On failure `position` stays where it was, since it moves
    // only after every check has passed.
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Written as a subtraction so a sequence cut off by the end of the text is caught before its
    // bytes are read.
    if (text.size() - position < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto continuation = static_cast<unsigned char>(text[position + i]);
        if ((continuation & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        value = (value << 6) | (continuation & 0x3F);
    }
    // `minimum` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    position += length;
    return value;
}

// Length of the leading run of ASCII bytes, checked a word at a time: most stored text is ASCII.
std::size_t asciiPrefixLength(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t position = 0;
    for (; position + 8 <= text.size(); position += 8) {
        std::uint64_t word = 0;
        // Copying avoids an unaligned read, and byte order is irrelevant because the mask is the
        // same for every byte. A word with a high bit is left for the loop below, which finds the
        // exact byte.
        std::memcpy(&word, text.data() + position, 8);
        if ((word & kHighBits) != 0) {
            break;
        }
    }
    while (position < text.size() && static_cast<unsigned char>(text[position]) < 0x80) {
        ++position;
    }
    return position;
}

} // namespace

void appendUtf8(std::string& text, char32_t value) {
    if (value < 0x80) {
        text += static_cast<char>(value);
    } else if (value < 0x800) {
        text += static_cast<char>(0xC0 | (value >> 6));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        text += static_cast<char>(0xE0 | (value >> 12));
        text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (value >> 18));
        text += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (value & 0x3F));
    }
}

bool isValidUtf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        // Each round skips an ASCII run, then decodes at most one longer sequence, so the position
        // advances or the text is rejected.
        position += asciiPrefixLength(text.substr(position));
        if (position < text.size() && !nextCodePoint(text, position)) {
            return false;
        }
    }
    return true;
}

bool isAscii(std::string_view text) {
    return asciiPrefixLength(text) == text.size();
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t cut = maxBytes;
    // `text[cut]` is the first byte left out. While it is a continuation byte the cut lies inside
    // a sequence, so it moves back to the lead byte, which is then left out too.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

std::string printableExcerpt(std::string_view text, std::size_t maxBytes) {
    const std::string_view shown = utf8Prefix(text, maxBytes);
    std::string result;
    // The three extra bytes are for the "…" mark; escapes can still make the result grow past this
    // and past `maxBytes`.
    result.reserve(shown.size() + 3);
    for (const char c : shown) {
        switch (c) {
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '"':
        case '\\':
            result += '\\';
            result += c;
            break;
        default:
            // The cast matters where `char` is signed: bytes of a multibyte sequence would be
            // negative and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                result += fmt::format("\\u{{{:X}}}", static_cast<int>(c));
            } else {
                result += c;
            }
        }
    }
    if (shown.size() < text.size()) {
        result += "…";
    }
    return result;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view text) {
    std::u16string result;
    // Enough for any input: one to three bytes give one unit, and four bytes give two.
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const auto value = nextCodePoint(text, position);
        if (!value) {
            return std::nullopt;
        }
        if (*value < 0x10000) {
            result += static_cast<char16_t>(*value);
        } else {
            // U+1F600 leaves the offset 0xF600, whose upper ten bits are 0x3D and lower ten 0x200,
            // giving D83D DE00.
            const char32_t offset = *value - 0x10000;
            result += static_cast<char16_t>(0xD800 + (offset >> 10));
            result += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
    }
    return result;
}

std::optional<std::string> utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The end test comes first so that a high surrogate in last place never reads past the
            // text.
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            appendUtf8(result, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            // The low surrogate is already used; visited again, it would be rejected as unpaired.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            appendUtf8(result, unit);
        }
    }
    return result;
}

} // namespace zelmar
