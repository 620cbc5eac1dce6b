#pragma once

// Strict UTF-8 checks and UTF-8 ↔ UTF-16 conversion for the file formats that store text as
// UTF-16 (binary property lists). Overlong forms, surrogates encoded in UTF-8, code points above
// U+10FFFF and unpaired UTF-16 surrogates are all rejected: such text cannot round-trip.

#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

bool isValidUtf8(std::string_view text);
// Appends the UTF-8 form of a code point (the caller checks it is a scalar value).
void appendUtf8(std::string& text, char32_t codePoint);
bool isAscii(std::string_view text);
// ASCII character classes, the same in every locale.
constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isAsciiUppercase(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isAsciiLetter(char c) {
    return isAsciiUppercase(c) || (c >= 'a' && c <= 'z');
}
// The longest prefix of at most `maxBytes` bytes that does not split a UTF-8 sequence.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);
// Untrusted text for a one-line message: cut to about `maxBytes` (with "…"), control characters
// and quotes escaped ("\n", "\u{7}", "\"").
std::string printableExcerpt(std::string_view text, std::size_t maxBytes);

// Nothing when `text` is not valid UTF-8.
std::optional<std::u16string> utf8ToUtf16(std::string_view text);

// Whether a UTF-16 unit ends a line wherever it stands: LF, VT, FF, CR, NEL, U+2028 or U+2029.
constexpr bool isLineBreakUnit(char16_t unit) {
    switch (unit) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}
// Nothing when `text` has an unpaired surrogate.
std::optional<std::string> utf16ToUtf8(std::u16string_view text);

} // namespace zelmar
