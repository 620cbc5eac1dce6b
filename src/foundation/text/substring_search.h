#pragma once

// Finding a text inside another, as a search field does: at Unicode scalar boundaries, either
// exactly or ignoring case (full case folding, with the dotted and dotless i of Turkish and
// Azeri when the locale is one of them). Diacritics and widths always count. Positions are byte
// offsets into the UTF-8 text searched; ill-formed bytes count as one scalar each. Any thread.

#include <cstddef>
#include <optional>
#include <string_view>

namespace zelmar {

struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(const TextRange&) const = default;
};

enum class CaseMatching { sensitive, insensitive };

// The first occurrence of `query` in `text` that starts at or after `from` (a byte offset); none
// for an empty query. `locale` is a locale identifier ("en_US", "tr_TR").
std::optional<TextRange> findSubstring(std::string_view text, std::string_view query, std::size_t from,
                                       CaseMatching matching, std::string_view locale);

// The offset of the scalar after the one starting at `at` (the text's size at its end).
std::size_t nextScalarBoundary(std::string_view text, std::size_t at);

} // namespace zelmar
