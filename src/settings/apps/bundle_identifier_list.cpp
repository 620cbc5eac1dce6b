/*
 * Cleans a list in one pass, trimming and testing each entry and comparing a lower-case copy with
 * those already kept, while the kept entry retains its own spelling.
 */
#include "settings/apps/bundle_identifier_list.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace zelmar::settings {

namespace {

// The unsigned cast matters where `char` is signed: bytes of UTF-8 text above 0x7f would otherwise
// be negative and pass for control characters.
bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// In a text of blanks alone the two searches cross, and the comparison below turns that into an
// empty string.
std::string trimmed(const std::string& text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

std::vector<std::string> normalizedBundleIdentifiers(const std::vector<std::string>& identifiers) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string& identifier : identifiers) {
        std::string entry = trimmed(identifier);
        // The insertion comes last, so refused entries are never recorded as seen. From " com.a.B
        // " and "com.a.b" only "com.a.B" is kept.
        if (entry.empty() || hasControlCharacter(entry) || !seen.insert(folded(entry)).second) {
            continue;
        }
        kept.push_back(std::move(entry));
    }
    return kept;
}

} // namespace zelmar::settings
