/*
 * Maps text and query scalar by scalar to a searched form, scans for the mapped query, and
 * translates a hit back to byte offsets in the original. Both sides must be mapped with the same
 * case mode and Turkic choice, or equal texts would not meet. No state is kept between calls, so
 * each search maps the whole text again, even when it starts late in it.
 */
#include "foundation/text/substring_search.h"

#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace zelmar {

namespace {

bool isTurkic(std::string_view locale) {
    // Without a separator the position is npos and the whole identifier is taken, so "tr" works
    // like "tr_TR".
    const std::string_view language = locale.substr(0, locale.find_first_of("_-"));
    return language == "tr" || language == "az";
}

// The text as searched, one segment per scalar of the original, with where each segment starts
// in both. A match counts only when it starts and ends on segment boundaries, so its range maps
// back to whole scalars of the original.
struct Segmented {
    std::string searched;
    std::vector<std::size_t> searchedStarts;
    std::vector<std::size_t> originalStarts;
};

Segmented segmented(std::string_view text, CaseMatching matching, bool turkic) {
    Segmented result;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t start = offset;
        UChar32 scalar = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, text.size(), scalar);
        result.searchedStarts.push_back(result.searched.size());
        result.originalStarts.push_back(start);
        // Ill-formed bytes are copied unfolded, so they match only the same bytes.
        if (matching == CaseMatching::sensitive || scalar < 0) {
            result.searched.append(text.substr(start, offset - start));
        } else {
            icu::UnicodeString folded(scalar);
            folded.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
            folded.toUTF8String(result.searched);
        }
    }
    // Closing entry: n scalars give n + 1 starts, so the last segment has an end to look up too.
    result.searchedStarts.push_back(result.searched.size());
    result.originalStarts.push_back(text.size());
    return result;
}

std::string searchedQuery(std::string_view query, CaseMatching matching, bool turkic) {
    if (matching == CaseMatching::sensitive) {
        return std::string(query);
    }
    return segmented(query, matching, turkic).searched;
}

} // namespace

std::size_t nextScalarBoundary(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    std::size_t offset = at;
    UChar32 scalar = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, text.size(), scalar);
    (void)scalar;
    return offset;
}

std::optional<TextRange> findSubstring(std::string_view text, std::string_view query, std::size_t from,
                                       CaseMatching matching, std::string_view locale) {
    if (query.empty() || from >= text.size()) {
        return std::nullopt;
    }
    const bool turkic = isTurkic(locale);
    const Segmented haystack = segmented(text, matching, turkic);
    const std::string needle = searchedQuery(query, matching, turkic);
    if (needle.empty()) {
        return std::nullopt;
    }
    const std::size_t scalars = haystack.originalStarts.size() - 1;
    for (std::size_t index = 0; index < scalars; ++index) {
        // A `from` inside a scalar moves the search on to the next scalar.
        if (haystack.originalStarts[index] < from) {
            continue;
        }
        const std::size_t at = haystack.searchedStarts[index];
        if (haystack.searched.compare(at, needle.size(), needle) != 0) {
            continue;
        }
        const std::size_t matchEnd = at + needle.size();
        std::size_t end = index + 1;
        while (end < scalars && haystack.searchedStarts[end] < matchEnd) {
            ++end;
        }
        // Folding can lengthen a scalar: "ß" becomes "ss", with starts 0 and 2. The query "s" ends
        // at 1, inside the segment, and is refused; "SS" ends at 2 and gives the original bytes 0
        // to 2.
        if (haystack.searchedStarts[end] == matchEnd) {
            return TextRange{haystack.originalStarts[index], haystack.originalStarts[end]};
        }
    }
    return std::nullopt;
}

} // namespace zelmar
