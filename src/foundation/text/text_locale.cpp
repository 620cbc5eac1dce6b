// The process locale, its shared collators, and the comparisons built on them.

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "foundation/text/text.h"
#include "foundation/text/utf.h"

namespace zelmar {

namespace {

std::unique_ptr<icu::Collator> makeCollator(const icu::Locale& locale, UColAttributeValue strength, bool numeric);

// A collator made on first use: making one loads ICU's collation tables, about 2 MB, which texts
// of plain words never need (see compareWords).
class LazyCollator {
public:
    LazyCollator(icu::Locale locale, UColAttributeValue strength, bool numeric)
        : locale_(std::move(locale)), strength_(strength), numeric_(numeric) {}

    const icu::Collator& get() const {
        std::call_once(made_, [this] { collator_ = makeCollator(locale_, strength_, numeric_); });
        return *collator_;
    }

private:
    icu::Locale locale_;
    UColAttributeValue strength_;
    bool numeric_;
    mutable std::once_flag made_;
    mutable std::unique_ptr<icu::Collator> collator_;
};

// Everything the comparisons need for one locale. Built once and never destroyed, so a thread that
// read the current entry may keep using it after the locale changes. ICU collators are safe to use
// from several threads through their const members.
struct LocaleText {
    LocaleText(const icu::Locale& locale)
        : name(locale.getName()), standard(locale, UCOL_IDENTICAL, true),
          caseInsensitive(locale, UCOL_SECONDARY, false) {
        const std::string_view language = locale.getLanguage();
        turkicCase = language == "tr" || language == "az";
        wordsAsRoot = language.empty() || language == "en";
    }

    std::string name;
    LazyCollator standard;
    LazyCollator caseInsensitive;
    bool turkicCase = false;
    // The locale orders letters, digits and spaces as the root collation does (compareWords).
    bool wordsAsRoot = false;
};

std::unique_ptr<icu::Collator> makeCollator(const icu::Locale& locale, UColAttributeValue strength, bool numeric) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    collator->setAttribute(UCOL_STRENGTH, strength, status);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, status);
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return collator;
}

// The C/POSIX locale (what ICU reports when LANG is unset or "C") states no preference, and its
// collation orders every capital before every small letter, so case would never compare equal.
// It stands for the default user locale instead.
icu::Locale withoutPosixVariant(const icu::Locale& locale) {
    const std::string_view variant = locale.getVariant();
    const std::string_view language = locale.getLanguage();
    if (variant == "POSIX" || language == "c" || language.empty()) {
        return icu::Locale::getUS();
    }
    return locale;
}

icu::Locale localeFromIdentifier(std::string_view identifier) {
    const std::string text(identifier);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = text.find('-') != std::string::npos ? icu::Locale::forLanguageTag(text, status)
                                                             : icu::Locale::createCanonical(text.c_str());
    return U_FAILURE(status) || locale.isBogus() ? icu::Locale::getRoot() : withoutPosixVariant(locale);
}

class LocaleRegistry {
public:
    LocaleRegistry() { current_.store(&entry(withoutPosixVariant(icu::Locale::getDefault()))); }

    const LocaleText& current() const { return *current_.load(std::memory_order_acquire); }
    void select(std::string_view identifier) {
        current_.store(&entry(localeFromIdentifier(identifier)), std::memory_order_release);
    }

private:
    const LocaleText& entry(const icu::Locale& locale) {
        std::lock_guard lock(mutex_);
        auto& slot = entries_[locale.getName()];
        if (!slot) {
            slot = std::make_unique<LocaleText>(locale);
        }
        return *slot;
    }

    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<LocaleText>> entries_;
    std::atomic<const LocaleText*> current_{nullptr};
};

std::atomic<const LocaleRegistry*> madeRegistry{nullptr};

// Never destroyed, so comparisons made while static objects are torn down still work.
LocaleRegistry& registry() {
    static auto* instance = [] {
        auto* made = new LocaleRegistry();
        madeRegistry.store(made, std::memory_order_release);
        return made;
    }();
    return *instance;
}

// Whether the locale ICU takes from the environment is one that orders plain words as the root
// collation does, told without ICU, whose locale data takes about 1 MB to load: every variable ICU
// may read it from names English, "C" or "POSIX" (which stand for "en_US"), or is unset.
bool environmentOrdersWordsAsRoot() {
    const auto english = [](const char* value) {
        const std::string_view text = value == nullptr ? std::string_view() : std::string_view(value);
        const auto bare = [&](std::string_view language) {
            return text.starts_with(language) &&
                   (text.size() == language.size() ||
                    std::string_view("_.@").find(text[language.size()]) != std::string_view::npos);
        };
        return text.empty() || bare("C") || bare("POSIX") || bare("en");
    };
    return english(std::getenv("LC_ALL")) && english(std::getenv("LC_MESSAGES")) && english(std::getenv("LC_CTYPE")) &&
           english(std::getenv("LANG")) && english(std::setlocale(LC_MESSAGES, nullptr)) &&
           english(std::setlocale(LC_CTYPE, nullptr));
}

// The current locale orders plain words as the root collation does; until anything else needs the
// locale, decided from the environment alone.
bool ordersWordsAsRoot() {
    if (const LocaleRegistry* made = madeRegistry.load(std::memory_order_acquire)) {
        return made->current().wordsAsRoot;
    }
    static const bool fromEnvironment = environmentOrdersWordsAsRoot();
    return fromEnvironment;
}

// Case folded, decomposed and without combining marks: the form in which "Café" and "CAFE" agree.
icu::UnicodeString foldedForSearch(std::string_view text, bool turkicCase) {
    icu::UnicodeString folded =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    folded.foldCase(turkicCase ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = icu::Normalizer2::getNFDInstance(status)->normalize(folded, status);
    icu::UnicodeString result;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) {
            result.append(c);
        }
        i += U16_LENGTH(c);
    }
    return result;
}

std::weak_ordering compareWith(const icu::Collator& collator, std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator.compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                             icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (result == UCOL_LESS) {
        return std::weak_ordering::less;
    }
    return result == UCOL_GREATER ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

} // namespace

void setProcessLocale(std::string_view identifier) {
    registry().select(identifier);
}

std::string processLocale() {
    return registry().current().name;
}

ScopedLocale::ScopedLocale(std::string_view identifier) : previous_(processLocale()) {
    setProcessLocale(identifier);
}

ScopedLocale::~ScopedLocale() {
    setProcessLocale(previous_);
}

namespace {

// One element of a text of plain words as the root collation weighs it first: a space, a run of
// digits by its value, or a letter by its lower-case form. Spaces come before digits, and digits
// before letters.
struct WordElement {
    int group = 0; // space, number, letter
    std::uint64_t value = 0;
    auto operator<=>(const WordElement&) const = default;
};

bool isWordCharacter(char c) {
    return c == ' ' || isAsciiDigit(c) || isAsciiLetter(c);
}

// Letters, digits and spaces only, and no run of digits too long for a number.
bool isPlainWords(std::string_view text) {
    std::size_t digits = 0;
    for (const char c : text) {
        if (!isWordCharacter(c)) {
            return false;
        }
        digits = isAsciiDigit(c) ? digits + 1 : 0;
        if (digits > 18) {
            return false;
        }
    }
    return true;
}

std::vector<WordElement> wordElements(std::string_view text) {
    std::vector<WordElement> elements;
    elements.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (isAsciiDigit(c)) {
            std::uint64_t value = 0;
            for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
                value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
            }
            elements.push_back({1, value});
            continue;
        }
        elements.push_back(c == ' ' ? WordElement{0, 0} : WordElement{2, static_cast<std::uint64_t>(c | 0x20)});
        ++i;
    }
    return elements;
}

// The standard order of two texts of plain words, as the numeric root collation at identical
// strength gives it: the elements (numbers by value, leading zeros aside), then the letters' case in
// order (small before capital), then the characters themselves.
std::weak_ordering compareWords(std::string_view a, std::string_view b) {
    if (const auto byElements = wordElements(a) <=> wordElements(b); byElements != 0) {
        return byElements;
    }
    std::string_view::size_type i = 0;
    std::string_view::size_type j = 0;
    while (true) {
        while (i < a.size() && !isAsciiLetter(a[i])) {
            ++i;
        }
        while (j < b.size() && !isAsciiLetter(b[j])) {
            ++j;
        }
        if (i == a.size() || j == b.size()) {
            break;
        }
        const bool aCapital = isAsciiUppercase(a[i]);
        if (aCapital != isAsciiUppercase(b[j])) {
            return aCapital ? std::weak_ordering::greater : std::weak_ordering::less;
        }
        ++i;
        ++j;
    }
    return a <=> b;
}

} // namespace

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    if (isPlainWords(a) && isPlainWords(b) && ordersWordsAsRoot()) {
        return compareWords(a, b);
    }
    return compareWith(registry().current().standard.get(), a, b);
}

std::string localizedStandardSortKey(std::string_view text) {
    const icu::Collator& collator = registry().current().standard.get();
    // Read as `compareUTF8` reads it: ill-formed bytes become U+FFFD.
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string key(64, '\0');
    int32_t length =
        collator.getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator.getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // The key ends with a zero byte, which no other byte of a key is.
    key.resize(static_cast<std::size_t>(std::max(length - 1, 0)));
    return key;
}

std::weak_ordering localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    return compareWith(registry().current().caseInsensitive.get(), a, b);
}

namespace {

// ASCII without a capital I folds the same in every locale (only Turkic case folding treats "I"
// apart) and has no marks to drop, so it needs neither the locale nor ICU's tables.
bool foldsAsPlainAscii(std::string_view text) {
    return isAscii(text) && text.find('I') == std::string_view::npos;
}

} // namespace

bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b) {
    if (foldsAsPlainAscii(a) && foldsAsPlainAscii(b)) {
        return equalsLowercased(a, b);
    }
    const bool turkic = registry().current().turkicCase;
    return foldedForSearch(a, turkic) == foldedForSearch(b, turkic);
}

std::string foldedCaseAndDiacritics(std::string_view text) {
    if (foldsAsPlainAscii(text)) {
        return lowercased(text);
    }
    std::string folded;
    foldedForSearch(text, registry().current().turkicCase).toUTF8String(folded);
    return folded;
}

bool localizedStandardContains(std::string_view text, std::string_view part) {
    const bool turkic = registry().current().turkicCase;
    const icu::UnicodeString needle = foldedForSearch(part, turkic);
    return !needle.isEmpty() && foldedForSearch(text, turkic).indexOf(needle) >= 0;
}

} // namespace zelmar
