#include "editor/view/limited_name_edit.h"

#include "foundation/text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar::editor {
namespace {

struct EditCase {
    std::string previous;
    std::string proposed;
    std::size_t maximum;
    std::string accepted;
    bool wasLimited;
};

TEST(LimitedNameEditTest, ShortensOnlyTheInsertedRun) {
    const EditCase cases[] = {
        {"abc", "abcd", 5, "abcd", false},
        {"abc", "abXYZc", 5, "abXYc", true},
        {"abcde", "abcdeX", 5, "abcde", true},
        {"abcde", "Xabcde", 5, "abcde", true},
        {"abcde", "abXcde", 5, "abcde", true},
        {"abcde", "aXYZWe", 5, "aXYZe", true},
        {"", "abcdefg", 5, "abcde", true},
        {"abcdefgh", "abcdefghX", 5, "abcde", true},
        // Exactly the limit is never touched, whatever came before.
        {"something else entirely", "vwxyz", 5, "vwxyz", false},
        {"", "", 0, "", false},
        {"", "a", 0, "", true},
        {"ab", "", 5, "", false},
    };
    for (const EditCase& c : cases) {
        EXPECT_EQ(limitedNameEdit(c.previous, c.proposed, c.maximum), (LimitedNameEdit{c.accepted, c.wasLimited}))
            << c.previous << " → " << c.proposed;
    }
}

TEST(LimitedNameEditTest, CountsAndCutsWholeUserPerceivedCharacters) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 👨‍👩‍👧
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";                    // 🇫🇷
    const std::string combined = "e\xCC\x81";                                       // e + ◌́
    // Four characters of many code points fit a limit of four.
    EXPECT_EQ(limitedNameEdit("", family + flag + combined + "x", 4).wasLimited, false);
    // A pasted emoji run is cut between characters, never inside one.
    const LimitedNameEdit cut = limitedNameEdit("ab", "a" + family + flag + combined + "b", 3);
    EXPECT_EQ(cut, (LimitedNameEdit{"a" + family + "b", true}));
    EXPECT_EQ(graphemeCount(cut.text), 3U);
}

TEST(LimitedNameEditTest, UntouchedEndsMatchUnderCanonicalEquivalence) {
    // The field reports the precomposed é where the name held e + combining acute: still untouched,
    // and the accepted text keeps the previous text's spelling of it.
    const std::string decomposedE = "e\xCC\x81";
    const std::string precomposedE = "\xC3\xA9";
    const LimitedNameEdit edit = limitedNameEdit("ab" + decomposedE, "abXY" + precomposedE, 4);
    EXPECT_EQ(edit, (LimitedNameEdit{"abX" + decomposedE, true}));
    const LimitedNameEdit atStart = limitedNameEdit(decomposedE + "bc", precomposedE + "bcXY", 4);
    EXPECT_EQ(atStart, (LimitedNameEdit{decomposedE + "bcX", true}));
}

TEST(LimitedNameEditTest, APastedHundredCharactersKeepEighty) {
    const std::string hundred(100, 'n');
    const LimitedNameEdit edit = limitedNameEdit("", hundred, 80);
    EXPECT_TRUE(edit.wasLimited);
    EXPECT_EQ(edit.text, std::string(80, 'n'));
    // A previous name already over the limit (from the settings file) takes part only through its
    // first eighty characters.
    const LimitedNameEdit longer = limitedNameEdit(std::string(10'000, 'a'), std::string(10'000, 'a') + "b", 80);
    EXPECT_EQ(longer.text, std::string(80, 'a'));
}

} // namespace
} // namespace zelmar::editor
