/*
 * Tests locale-aware ordering and its sort keys, matching that ignores case and accents, canonical
 * forms, grapheme clusters, trimming, display names and case mapping. Ordering and folding depend
 * on the process locale, which ScopedLocale sets and later restores, so the tests that need one
 * fix it first. Where simple text has a shortcut, its answers are compared with those of the
 * general rules over many inputs instead of being written out.
 */
#include "foundation/text/text.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using ::testing::ElementsAre;

// The same letter as one scalar and as e followed by a combining accent. The two are canonically
// equal but differ in bytes, two against three.
const std::string eAcuteComposed = "\u00E9";
const std::string eAcuteDecomposed = "e\u0301";

class TextTest : public ::testing::Test {
protected:
    // As a member it is set before each test body and restored after it. A ScopedLocale inside a
    // test nests within this one.
    ScopedLocale locale{"en_US"};
};

struct OrderCase {
    std::string a;
    std::string b;
    std::weak_ordering expected;
};

TEST_F(TextTest, StandardCompareIsTheFileBrowsersOrder) {
    using std::weak_ordering;
    // Digits compare by their number, so 2 comes before 10. Accents and case rank below the
    // letters: e, é, f, and a before A when nothing else differs. "File 02" and "File 2" have
    // equal numbers, yet they are still told apart.
    const std::vector<OrderCase> cases = {
        {"File 2", "File 10", weak_ordering::less},
        {"File 10", "File 9", weak_ordering::greater},
        {"a", "B", weak_ordering::less},
        {"B", "a", weak_ordering::greater},
        {"e", "\u00E9", weak_ordering::less},
        {"\u00E9", "f", weak_ordering::less},
        {"a", "A", weak_ordering::less},
        {"File 02", "File 2", weak_ordering::less},
        {"Caf" + eAcuteComposed, "Caf" + eAcuteDecomposed, weak_ordering::equivalent},
        {"", "a", weak_ordering::less},
        {"same", "same", weak_ordering::equivalent},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(localizedStandardCompare(a, b), expected) << a << " vs " << b;
        // Sort keys order as the comparison does, long names and ill-formed bytes included.
        EXPECT_EQ(localizedStandardSortKey(a) <=> localizedStandardSortKey(b), expected) << a << " vs " << b;
    }
    // Puts the first difference at the 301st character. For the ill-formed texts no particular
    // order is expected, only that keys and comparison agree.
    const std::string longName(300, 'x');
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {longName + "a", longName + "B"}, {"caf\xFF", "caf\xFE"}, {"Z\xFF", "z"}}) {
        EXPECT_EQ(localizedStandardSortKey(a) <=> localizedStandardSortKey(b), localizedStandardCompare(a, b))
            << a << " vs " << b;
    }

    std::vector<std::string> names = {"f", "File 10", "\u00E9", "E", "File 2", "e", "file 1"};
    // std::sort needs a strict ordering, so equivalent names must give false; <= 0 would break
    // that.
    std::sort(names.begin(), names.end(),
              [](const auto& x, const auto& y) { return localizedStandardCompare(x, y) < 0; });
    EXPECT_THAT(names, ElementsAre("e", "E", "\u00E9", "f", "file 1", "File 2", "File 10"));
}

TEST_F(TextTest, CaseInsensitiveCompareStillSeesAccents) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("Dock", "dOCK"), std::weak_ordering::equivalent);
    EXPECT_EQ(localizedCaseInsensitiveCompare("cafe", "caf\u00E9"), std::weak_ordering::less);
    // Digits are compared one by one here, unlike in the standard comparison: 2 is greater than 1,
    // so "File 2" comes after "File 10".
    EXPECT_EQ(localizedCaseInsensitiveCompare("File 2", "File 10"), std::weak_ordering::greater);
}

TEST_F(TextTest, CaseAndDiacriticInsensitiveMatching) {
    // Folding can change the length: ß becomes ss, so "straße" equals "STRASSE".
    const std::vector<std::pair<std::string, std::string>> equal = {
        {"Caf\u00E9", "cafe"},
        {"CAF" + eAcuteDecomposed, "caf" + eAcuteComposed},
        {"Cr\u00E8me Br\u00FBl\u00E9e", "creme brulee"},
        {"Default", "DEFAULT"},
        {"stra\u00DFe", "STRASSE"},
    };
    for (const auto& [a, b] : equal) {
        EXPECT_TRUE(equalsIgnoringCaseAndDiacritics(a, b)) << a << " vs " << b;
    }
    // Nothing beyond case and accents is ignored; an extra letter or an inner space still makes
    // the texts differ.
    EXPECT_FALSE(equalsIgnoringCaseAndDiacritics("Dock", "Docks"));
    EXPECT_FALSE(equalsIgnoringCaseAndDiacritics("Custom", "Cust om"));

    EXPECT_TRUE(localizedStandardContains("Caf\u00E9 Menu", "CAFE"));
    EXPECT_TRUE(localizedStandardContains("Photos Library", "lib"));
    EXPECT_FALSE(localizedStandardContains("Photos", "Videos"));
    // An empty search text matches nothing, whereas std::string::find would find it at position 0.
    EXPECT_FALSE(localizedStandardContains("Photos", ""));
}

TEST_F(TextTest, TurkishLocaleFoldsDottedAndDotlessI) {
    EXPECT_FALSE(equalsIgnoringCaseAndDiacritics("I", "\u0131"));
    {
        ScopedLocale turkish("tr_TR");
        EXPECT_EQ(processLocale(), "tr_TR");
        EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("I", "\u0131"));
        EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("\u0130", "i"));
    }
    EXPECT_EQ(processLocale(), "en_US");
}

TEST_F(TextTest, LocaleIdentifiersAreCanonical) {
    // An identifier written with a hyphen is reported back with an underscore.
    ScopedLocale tag("de-DE");
    EXPECT_EQ(processLocale(), "de_DE");
    setProcessLocale("sv_SE");
    // Swedish sorts "ä" after "z"; the process locale decides.
    EXPECT_EQ(localizedStandardCompare("\u00E4", "z"), std::weak_ordering::greater);
    // The new locale must count from the next comparison on. If the Swedish rules were kept, ä
    // would still come after z.
    setProcessLocale("de_DE");
    EXPECT_EQ(localizedStandardCompare("\u00E4", "z"), std::weak_ordering::less);
}

// An unset or "C" locale states no preference; its POSIX collation would put every capital before
// every small letter, so names differing only in case would never compare equal.
TEST_F(TextTest, PosixLocaleStandsForTheDefaultUserLocale) {
    for (const char* identifier : {"en_US_POSIX", "C", "c"}) {
        ScopedLocale posix(identifier);
        EXPECT_EQ(processLocale(), "en_US") << identifier;
        EXPECT_EQ(localizedCaseInsensitiveCompare("Studio Display", "STUDIO DISPLAY"), std::weak_ordering::equivalent)
            << identifier;
        // By character code B (0x42) would come before a (0x61), so this result shows that the
        // ordinary collation is in use.
        EXPECT_EQ(localizedStandardCompare("a", "B"), std::weak_ordering::less) << identifier;
    }
}

TEST(Text, CanonicalForms) {
    EXPECT_EQ(precomposed(eAcuteDecomposed), eAcuteComposed);
    EXPECT_EQ(decomposed(eAcuteComposed), eAcuteDecomposed);
    EXPECT_EQ(precomposed("plain"), "plain");
    EXPECT_TRUE(canonicallyEqual("Caf" + eAcuteComposed, "Caf" + eAcuteDecomposed));
    EXPECT_FALSE(canonicallyEqual("Cafe", "Caf" + eAcuteComposed));
    // The byte FF cannot occur in UTF-8. Normalizing replaces it with U+FFFD, while trimming and
    // displayedName leave such bytes as they are.
    EXPECT_EQ(precomposed("a\xFF"), "a\uFFFD");
}

TEST(Text, GraphemeClustersCountAsOne) {
    // The family is four emoji linked by zero width joiners (U+200D). The flags are four regional
    // indicators, which pair up as FR and DE. The thumb is followed by a skin tone modifier that
    // belongs to the same cluster.
    const std::string family = "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    const std::string flags = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA";
    const std::string thumbsUpDark = "\U0001F44D\U0001F3FF";
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"abc", 3},
        {family, 1},
        {flags, 2},
        {eAcuteDecomposed, 1},
        {"e\u0301\u0302x", 2},
        {thumbsUpDark + "!", 2},
        {"\r\n", 1},
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(graphemeCount(text), count) << text;
    }
    // Cuts fall only between clusters, so a prefix of one takes both scalars of the first flag,
    // eight bytes. A count beyond the end gives the whole text, and 0 gives an empty one.
    EXPECT_EQ(graphemePrefix(flags, 1), "\U0001F1EB\U0001F1F7");
    EXPECT_EQ(graphemePrefix("Caf" + eAcuteDecomposed + "s", 4), "Caf" + eAcuteDecomposed);
    EXPECT_EQ(graphemePrefix(family + "x", 1), family);
    EXPECT_EQ(graphemePrefix("ab", 5), "ab");
    EXPECT_EQ(graphemePrefix("ab", 0), "");
    EXPECT_EQ(graphemeSuffix(flags, 1), "\U0001F1E9\U0001F1EA");
    EXPECT_EQ(graphemeSuffix("x" + family, 1), family);
    EXPECT_EQ(graphemeSuffix("s" + eAcuteDecomposed + "t", 2), eAcuteDecomposed + "t");
    EXPECT_EQ(graphemeSuffix("a\r\n", 1), "\r\n");
    EXPECT_EQ(graphemeSuffix("ab", 5), "ab");
    EXPECT_EQ(graphemeSuffix("ab", 0), "");
}

// ASCII text takes a shorter road than other text; appending a non-ASCII cluster sends the same
// text down the general one, which must agree for every pair of ASCII characters.
TEST_F(TextTest, AsciiTextCountsAndFoldsAsTheGeneralRulesDo) {
    const std::string eAcute = "\u00E9";
    // Tries all 128 × 128 = 16,384 pairs, control characters included. Single characters would not
    // be enough, because CR followed by LF forms one cluster.
    for (int first = 0; first < 128; ++first) {
        for (int second = 0; second < 128; ++second) {
            // The braces list the two characters, so a NUL is kept as part of the text and does
            // not end it.
            const std::string text{static_cast<char>(first), static_cast<char>(second)};
            // The appended é adds one cluster and folds to a plain e, which the + 1 here and the
            // "e" below account for.
            ASSERT_EQ(graphemeCount(text) + 1, graphemeCount(text + eAcute)) << first << " " << second;
            ASSERT_EQ(graphemePrefix(text, 1), graphemePrefix(text + eAcute, 1)) << first << " " << second;
            ASSERT_EQ(foldedCaseAndDiacritics(text) + "e", foldedCaseAndDiacritics(text + eAcute))
                << first << " " << second;
        }
    }
    // CR LF is one cluster but LF CR is two, so the text splits into a, CR LF, b, LF and CR.
    EXPECT_EQ(graphemeCount("a\r\nb\n\r"), 5u);
    EXPECT_TRUE(equalsIgnoringCaseAndDiacritics("Photos Library", "PHOTOS library"));
    EXPECT_FALSE(equalsIgnoringCaseAndDiacritics("Photos", "Photo"));

    ScopedLocale turkish("tr_TR");
    EXPECT_EQ(foldedCaseAndDiacritics("DOCK"), "dock");
    EXPECT_EQ(foldedCaseAndDiacritics("IDLE"), "\u0131dle");
    EXPECT_FALSE(equalsIgnoringCaseAndDiacritics("Icon", "icon"));
}

TEST(Text, TrimmingRemovesUnicodeWhitespaceAtBothEnds) {
    // No-break, em and ideographic spaces are trimmed, as are U+0085 and the line and paragraph
    // separators. U+200B stays, since Unicode does not class it as whitespace despite its name. A
    // text of whitespace alone becomes empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  Palette  ", "Palette"},
        {"\t\n\r\v\f Name \u0085", "Name"},
        {"\u00A0\u2003\u3000Wide\u2028\u2029\u202F", "Wide"},
        {"inner  space", "inner  space"},
        {" \n ", ""},
        {"", ""},
        {"\u200BZero width stays\u200B", "\u200BZero width stays\u200B"},
        {" \xFF ", "\xFF"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(trimmingWhitespaceAndNewlines(text), expected);
    }
}

TEST(Text, DisplayedNamesLeaveOutEveryBidirectionalControl) {
    // In the first name U+202E makes the rest display from right to left, so "fdp.exe" would be
    // seen as "exe.pdf". Only such controls are removed: Hebrew letters, zero width characters and
    // ill-formed bytes are left in place.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
        {"\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee", "abcde"},
        {"\u2066a\u2067b\u2068c\u2069", "abc"},
        {"\u200Eleft\u200Fright\u061C", "leftright"},
        {"\u05E9\u05DC\u05D5\u05DD 2.txt", "\u05E9\u05DC\u05D5\u05DD 2.txt"},
        {"Caf\u00E9 \u200B\u200D\U0001F600", "Caf\u00E9 \u200B\u200D\U0001F600"},
        {"bad \xFF\xE2\x80 bytes", "bad \xFF\xE2\x80 bytes"},
        {"plain.txt", "plain.txt"},
        {"", ""},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(displayedName(name), expected);
    }
}

TEST(Text, CaseMappingIsFullAndLocaleIndependent) {
    EXPECT_EQ(lowercased("Caf\u00C9 DOCK"), "caf\u00E9 dock");
    EXPECT_EQ(uppercased("stra\u00DFe"), "STRASSE");
    // One scalar becomes two, i and a combining dot above, and two bytes become three, so the
    // result can be longer than the input.
    EXPECT_EQ(lowercased("\u0130"), "i\u0307");
    EXPECT_EQ(uppercased("i"), "I");
    EXPECT_EQ(lowercased("COM.APPLE.DOCK"), "com.apple.dock");
}

// The shortcut over ASCII must answer exactly what comparing the lowercase forms answers.
TEST(Text, EqualsLowercasedAgreesWithComparingLowercaseForms) {
    // Several pairs leave ASCII partway through: the Kelvin sign has to match a plain k, İ has to
    // match two scalars, and "ab" ends where the other text goes on with a non-ASCII character.
    // Comparing byte lengths first would reject texts that are equal once lowercased.
    const std::pair<std::string, std::string> cases[] = {
        {"com.apple.Dock", "COM.APPLE.DOCK"},
        {"com.apple.dock", "com.apple.docks"},
        {"com.apple.docks", "com.apple.dock"},
        {"", ""},
        {"", "a"},
        {"com.example.k", "com.example.\u212A"}, // the Kelvin sign lowercases to "k"
        {"i\u0307", "\u0130"},                   // İ lowercases to two scalars
        {"\u0130x", "i\u0307y"},
        {"A\u03A3", "a\u03C2"}, // a final sigma after a cased letter
        {"ab", "ab\u212A"},
        {"ab\u00C9", "AB\u00E9"},
        {"caf\xFF", "CAF\xFF"},
    };
    for (const auto& [a, b] : cases) {
        // The expected answer is computed from the lowercase forms, and each pair is tried both
        // ways round because the result must not depend on the order.
        EXPECT_EQ(equalsLowercased(a, b), lowercased(a) == lowercased(b)) << a << " / " << b;
        EXPECT_EQ(equalsLowercased(b, a), lowercased(a) == lowercased(b)) << b << " / " << a;
    }
    // States one answer outright, since the loop shows only that the two ways agree.
    EXPECT_TRUE(equalsLowercased("com.example.K", "com.example.\u212A"));
}

// Names of plain words (letters, digits and spaces) are compared without the collator in locales
// that order them as the root collation does; the order must be the collator's, which the sort key
// always gives.
TEST(Text, PlainWordsCompareAsTheCollatorOrdersThem) {
    // These differ in case, spacing, leading zeros or the length of a number. The last number,
    // 12345678901234567890, is above the largest signed 64-bit integer, 9223372036854775807, so
    // holding it in one would overflow.
    std::vector<std::string> texts = {"",
                                      "File 10",
                                      "File 9",
                                      "File 010",
                                      "file 10",
                                      "file  10",
                                      "File10",
                                      "A 1 b",
                                      "a 1 B",
                                      "0",
                                      "00",
                                      "000 1",
                                      "Zz 99",
                                      "zZ 099",
                                      "123456789012345678",
                                      "123456789012345679",
                                      "1234567890123456789",
                                      "12345678901234567890 a"};
    // Every text of up to three characters from a small alphabet of each kind of element.
    const std::string alphabet = "aAbZ019 ";
    // Appends each of the 8 characters to each text, so the three levels hold 8, 64 and 512 texts,
    // 584 in all.
    const auto grow = [&](const std::vector<std::string>& shorter) {
        std::vector<std::string> longer;
        for (const std::string& text : shorter) {
            for (const char c : alphabet) {
                longer.push_back(text + c);
            }
        }
        return longer;
    };
    std::vector<std::string> level = {""};
    for (int length = 1; length <= 3; ++length) {
        // The new level replaces the old one, so each round extends only the texts of the previous
        // length.
        level = grow(level);
        texts.insert(texts.end(), level.begin(), level.end());
    }
    for (const char* identifier : {"en_US", "en_GB", "root"}) {
        ScopedLocale locale(identifier);
        // Sort keys belong to one locale, so they are built again for each. Building them per text
        // and not per pair takes 602 keys instead of two for each of 362,404 pairs.
        std::vector<std::string> keys;
        keys.reserve(texts.size());
        for (const std::string& text : texts) {
            keys.push_back(localizedStandardSortKey(text));
        }
        // Both loops stop after five mismatches, so one wrong rule does not print thousands of
        // failures. Each pair is compared in both orders, and each text with itself.
        int wrong = 0;
        for (std::size_t i = 0; i < texts.size() && wrong < 5; ++i) {
            for (std::size_t j = 0; j < texts.size() && wrong < 5; ++j) {
                if (localizedStandardCompare(texts[i], texts[j]) != (keys[i] <=> keys[j])) {
                    ++wrong;
                    ADD_FAILURE() << identifier << ": \"" << texts[i] << "\" vs \"" << texts[j] << "\"";
                }
            }
        }
    }
}

TEST(Text, ComparesFromSeveralThreads) {
    // Set before the threads start and kept until they are joined, so the locale does not change
    // while they compare.
    ScopedLocale locale("en_US");
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector is not resized while they run, so no
    // lock is needed.
    std::vector<int> wrong(4, 0);
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 500; ++i) {
                // The numbers rise by one, so the first name must come first, also from "File 9"
                // to "File 10". Mismatches are only counted here and are checked after the join.
                if (localizedStandardCompare("File " + std::to_string(i), "File " + std::to_string(i + 1)) >= 0 ||
                    graphemeCount("e\u0301x") != 2) {
                    ++wrong[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_THAT(wrong, ElementsAre(0, 0, 0, 0));
}

} // namespace
} // namespace zelmar
