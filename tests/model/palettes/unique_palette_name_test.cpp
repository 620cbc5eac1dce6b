/*
 * Checks how uniquePaletteName picks a free name. A proposed name not in use is kept, cut to 80
 * user-perceived characters if longer; otherwise it gains a space and one more than the highest
 * number in use. The number counts towards the limit, so the name gives up characters to make room
 * for it.
 */
#include "model/palettes/unique_palette_name.h"

#include <gtest/gtest.h>

#include "foundation/text/text.h"

namespace zelmar {
namespace {

TEST(UniquePaletteName, NumbersFollowTheHighestNumberInUse) {
    struct Case {
        const char* proposed;
        std::set<std::string> inUse;
        const char* expected;
    };
    // Gaps are not filled: 2 and 5 in use give 6. 007 is read as 7, while 0 still leads to 2.
    // Different case, a double space or trailing letters disqualify a name. The 30-digit row
    // exceeds a 64-bit integer, so the number cannot be held in one.
    const Case cases[] = {
        {"Palette", {}, "Palette"},
        {"Palette", {"Palette"}, "Palette 2"},
        {"Palette", {"Palette", "Palette 2"}, "Palette 3"},
        {"Palette", {"Palette", "Palette 2", "Palette 5"}, "Palette 6"},
        {"Palette", {"Palette", "Palette 007"}, "Palette 8"},
        {"Palette", {"Palette", "Palette 0"}, "Palette 2"},
        {"Palette", {"Palette", "Palette 9"}, "Palette 10"},
        {"Palette", {"Palette", "Palette 99"}, "Palette 100"},
        {"Palette", {"Palette", "palette 4"}, "Palette 2"},
        {"Palette", {"Palette", "Palette x2", "Palette 2a", "Palette  7"}, "Palette 2"},
        {"App Switcher", {"App Switcher", "App Switcher 3"}, "App Switcher 4"},
        {"Palette", {"Palette", "Palette 123456789012345678901234567890"}, "Palette 123456789012345678901234567891"},
        {"Dock", {"Dock", "Dock 3", "Dock 4"}, "Dock 5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.proposed);
        EXPECT_EQ(uniquePaletteName(test.proposed, test.inUse), test.expected);
    }
}

TEST(UniquePaletteName, LongNamesAreShortenedToFitTheNumber) {
    const std::string long85(85, 'a');
    EXPECT_EQ(uniquePaletteName(long85, {}), std::string(80, 'a'));

    const std::string first80(80, 'a');
    const std::string first78 = std::string(78, 'a');
    // The suffix " 2" takes two of the 80 characters, leaving 78 of the name.
    EXPECT_EQ(uniquePaletteName(long85, {first80}), first78 + " 2");
    EXPECT_EQ(uniquePaletteName(long85, {first80, first78 + " 2"}), first78 + " 3");

    const std::string name79(79, 'b');
    // With its space, 13 needs three characters, so 77 letters remain. The existing name ending in
    // 12 counts although its stem is shortened too.
    EXPECT_EQ(uniquePaletteName(name79, {name79, std::string(77, 'b') + " 12"}), std::string(77, 'b') + " 13");
}

TEST(UniquePaletteName, CountsUserPerceivedCharacters) {
    // A family emoji and an "e" with a combining acute accent are one character each.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
    std::string name;
    // 45 rounds of two characters give 90, enough to pass the limit of 80.
    for (int index = 0; index < 45; ++index) {
        name += family + "e\u0301";
    }
    const std::string free = uniquePaletteName(name, {});
    EXPECT_EQ(graphemeCount(free), 80u);
    const std::string numbered = uniquePaletteName(name, {free});
    EXPECT_EQ(graphemeCount(numbered), 80u);
    EXPECT_TRUE(numbered.ends_with(" 2"));
    EXPECT_EQ(numbered.substr(0, numbered.size() - 2), graphemePrefix(name, 78));
}

TEST(UniquePaletteName, ANumberLongerThanTheLimitIsCutFromTheFront) {
    const std::string nines(80, '9');
    const std::string result = uniquePaletteName("P", {"P", "P " + nines.substr(0, 78)});
    // Adding 1 to 78 nines gives 79 digits. With the space that fills all 80 characters, so no
    // room is left for P.
    EXPECT_EQ(result, " 1" + std::string(78, '0'));
}

} // namespace
} // namespace zelmar
