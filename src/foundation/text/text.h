#pragma once

// Unicode text handling on ICU: locale-aware comparison, canonical forms, user-perceived characters,
// trimming and case mapping. All texts are UTF-8; ill-formed bytes are read as U+FFFD, never as
// undefined behaviour.
//
// - The process locale ("en_US" by default from the environment) drives the localized functions.
//   Tests pin it with `ScopedLocale`. Collators are built once per locale and shared; every function
//   here may be called from any thread.
// - `localizedStandardCompare` is the file browser's order: letters first by base letter ignoring
//   case, then by accents, then by case ("e" < "E" < "é" < "f"), and digit runs by numeric value
//   ("File 2" < "File 10"). Texts are equivalent only when canonically equivalent (a precomposed
//   and a decomposed "é"), so sorting is total and repeatable.
// - `localizedCaseInsensitiveCompare` ignores case but not accents.
// - `equalsIgnoringCaseAndDiacritics` and `localizedStandardContains` fold case (with the locale's
//   dotted and dotless i rules) and drop combining marks: "Café" equals "cafe" and contains "CAF".
//   An empty part is never contained, as with the platform's search.
// - Characters are extended grapheme clusters: a flag, a family emoji joined with ZWJ, a skin-tone
//   modified emoji and a letter with combining marks each count as one.
// - Whitespace and newlines are the Unicode White_Space characters (spaces of every width, tab,
//   line and paragraph separators, NEL …).

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

// "en_US", "de_DE", "tr_TR"; BCP 47 tags ("en-US") are accepted too. Unknown locales use the
// root collation.
void setProcessLocale(std::string_view identifier);
std::string processLocale();

// `value` as a decimal number in the process locale's notation, with between `minimumFractionDigits`
// and `maximumFractionDigits` digits after its separator (rounded half-even); no grouping.
std::string localizedDecimalString(double value, int minimumFractionDigits, int maximumFractionDigits);

// Pins the process locale for its lifetime and restores the previous one.
class ScopedLocale {
public:
    explicit ScopedLocale(std::string_view identifier);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    std::string previous_;
};

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b);
// Bytes that order as `localizedStandardCompare` orders the texts (compared as plain strings), for
// sorting many texts with one collation pass each.
std::string localizedStandardSortKey(std::string_view text);
std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);
bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b);
// The form in which texts equal ignoring case and diacritics are the same text: comparing these
// forms answers equalsIgnoringCaseAndDiacritics, for callers that compare one text with many.
std::string foldedCaseAndDiacritics(std::string_view text);
bool localizedStandardContains(std::string_view text, std::string_view part);

// Canonical composition (NFC) and decomposition (NFD).
std::string precomposed(std::string_view text);
std::string decomposed(std::string_view text);
bool canonicallyEqual(std::string_view a, std::string_view b);

std::size_t graphemeCount(std::string_view text);
// The first `count` user-perceived characters (all of the text when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);
// The last `count` user-perceived characters (all of the text when it has fewer).
std::string graphemeSuffix(std::string_view text, std::size_t count);
// The text cut into its user-perceived characters, in order; views into `text`.
std::vector<std::string_view> graphemeClusters(std::string_view text);

std::string trimmingWhitespaceAndNewlines(std::string_view text);

// A name (of a file, an item, a window) as it is shown: without the characters that direct the
// order of the text around them (Unicode's Bidi_Control: U+061C, U+200E, U+200F, U+202A–U+202E,
// U+2066–U+2069), so that no name shows its characters in another order than they are in
// ("invoice\u202Efdp.exe" shows as "invoicefdp.exe"). Everything else, ill-formed bytes too, is
// kept. Made where a name becomes a display text; the name itself is stored as it is.
std::string displayedName(std::string_view name);

// Locale-independent full case mapping ("ß" uppercases to "SS").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Whether `lowercased(a) == lowercased(b)`; builds neither when both are ASCII.
bool equalsLowercased(std::string_view a, std::string_view b);

} // namespace zelmar
