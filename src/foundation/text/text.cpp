#include "foundation/text/text.h"
#include "foundation/text/name_characters.h"

#include <algorithm>
#include <memory>

#include "foundation/text/utf.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace zelmar {

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string normalized(std::string_view text, const icu::Normalizer2* (*instance)(UErrorCode&)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = instance(status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    const icu::UnicodeString source = fromUtf8(text);
    const icu::UnicodeString result = normalizer->normalize(source, status);
    return U_SUCCESS(status) ? toUtf8(result) : toUtf8(source);
}

// Byte offsets just past each of the first `limit` grapheme clusters; the last one seen is returned
// together with how many clusters were found, and every one of them goes to `ends` when given.
struct GraphemeScan {
    std::size_t count = 0;
    std::size_t end = 0;
};

// In ASCII every character is a cluster of its own except CR LF, which is one: the rules need no
// iterator (nor ICU's break data) for it.
GraphemeScan scanAsciiGraphemes(std::string_view text, std::size_t limit, std::vector<std::size_t>* ends) {
    GraphemeScan scan;
    while (scan.end < text.size() && scan.count < limit) {
        scan.end += text[scan.end] == '\r' && scan.end + 1 < text.size() && text[scan.end + 1] == '\n' ? 2 : 1;
        ++scan.count;
        if (ends) {
            ends->push_back(scan.end);
        }
    }
    return scan;
}

GraphemeScan scanGraphemes(std::string_view text, std::size_t limit, std::vector<std::size_t>* ends = nullptr) {
    if (isAscii(text)) {
        return scanAsciiGraphemes(text, limit, ends);
    }
    // Building a break iterator loads rules; each thread keeps its own, as iterators hold state.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    GraphemeScan scan;
    if (text.empty() || limit == 0 || !iterator) {
        return scan;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator->setText(utext, status);
    if (U_SUCCESS(status)) {
        iterator->first();
        for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE && scan.count < limit;
             boundary = iterator->next()) {
            ++scan.count;
            scan.end = static_cast<std::size_t>(boundary);
            if (ends) {
                ends->push_back(scan.end);
            }
        }
    }
    // Detach the iterator from the caller's bytes before they go away.
    iterator->setText(icu::UnicodeString());
    utext_close(utext);
    return scan;
}

bool isWhitespaceOrNewline(UChar32 c) {
    return c >= 0 && u_isUWhiteSpace(c);
}

} // namespace

std::string precomposed(std::string_view text) {
    // ASCII text is in every normal form; most identifiers are ASCII.
    if (isAscii(text)) {
        return std::string(text);
    }
    return normalized(text, &icu::Normalizer2::getNFCInstance);
}

std::string decomposed(std::string_view text) {
    return normalized(text, &icu::Normalizer2::getNFDInstance);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    return !(isAscii(a) && isAscii(b)) && precomposed(a) == precomposed(b);
}

std::size_t graphemeCount(std::string_view text) {
    return scanGraphemes(text, text.size()).count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, scanGraphemes(text, count).end));
}

std::string graphemeSuffix(std::string_view text, std::size_t count) {
    std::vector<std::size_t> ends;
    const GraphemeScan scan = scanGraphemes(text, text.size(), &ends);
    if (scan.count <= count) {
        return std::string(text);
    }
    return std::string(text.substr(ends[scan.count - count - 1]));
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
    std::vector<std::size_t> ends;
    scanGraphemes(text, text.size(), &ends);
    std::vector<std::string_view> clusters;
    clusters.reserve(ends.size());
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        clusters.push_back(text.substr(start, end - start));
        start = end;
    }
    return clusters;
}

namespace {

// `text` with each well-formed code point for which `replacement` answers a text put in its place;
// everything else, ill-formed bytes too, is kept.
template <typename Replacement> std::string replacingCodePoints(std::string_view text, Replacement replacement) {
    if (isAscii(text) && std::none_of(text.begin(), text.end(), [&](char c) { return replacement(c).has_value(); })) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t position = 0;
    while (position < length) {
        const int32_t start = position;
        UChar32 c = 0;
        U8_NEXT(bytes, position, length, c);
        const std::optional<std::string_view> replaced = c < 0 ? std::nullopt : replacement(c);
        if (replaced) {
            result.append(*replaced);
        } else {
            result.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(position - start)));
        }
    }
    return result;
}

std::optional<std::string_view> withoutBidiControl(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ? std::optional<std::string_view>("") : std::nullopt;
}

} // namespace

std::string displayedName(std::string_view name) {
    return replacingCodePoints(name, withoutBidiControl);
}

std::string nameWithoutControlCharacters(std::string_view name) {
    return replacingCodePoints(name, [](UChar32 c) -> std::optional<std::string_view> {
        const std::int8_t category = u_charType(c);
        if (category == U_CONTROL_CHAR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR) {
            return " ";
        }
        return withoutBidiControl(c);
    });
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!isWhitespaceOrNewline(c)) {
            break;
        }
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (!isWhitespaceOrNewline(c)) {
            break;
        }
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        std::string result(text);
        for (char& character : result) {
            if (character >= 'A' && character <= 'Z') {
                character = static_cast<char>(character - 'A' + 'a');
            }
        }
        return result;
    }
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}

bool equalsLowercased(std::string_view a, std::string_view b) {
    // ASCII maps to one ASCII character each, so while both texts are ASCII their lowercase forms
    // stay aligned and one differing character decides. A mapping outside ASCII can change the
    // length, yield ASCII (the Kelvin sign lowercases to "k") or depend on what precedes it (a
    // final sigma), so from the first such character on the whole texts are mapped.
    const auto ascii = [](char character) { return static_cast<unsigned char>(character) < 0x80; };
    const auto lower = [](char character) {
        return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    };
    std::size_t index = 0;
    for (; index < a.size() && index < b.size(); ++index) {
        if (!ascii(a[index]) || !ascii(b[index])) {
            return lowercased(a) == lowercased(b);
        }
        if (lower(a[index]) != lower(b[index])) {
            return false;
        }
    }
    const std::string_view rest = index < a.size() ? a.substr(index) : b.substr(index);
    if (rest.empty()) {
        return true;
    }
    // An ASCII character left over on one side makes that side's lowercase form longer.
    return !ascii(rest.front()) && lowercased(a) == lowercased(b);
}

std::string uppercased(std::string_view text) {
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

std::string localizedDecimalString(double value, int minimumFractionDigits, int maximumFractionDigits) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(processLocale().c_str());
    const icu::UnicodeString formatted =
        icu::number::NumberFormatter::withLocale(locale)
            .precision(icu::number::Precision::minMaxFraction(minimumFractionDigits, maximumFractionDigits))
            .grouping(UNUM_GROUPING_OFF)
            .formatDouble(value, status)
            .toString(status);
    if (U_FAILURE(status)) {
        return std::to_string(value);
    }
    return toUtf8(formatted);
}

} // namespace zelmar
