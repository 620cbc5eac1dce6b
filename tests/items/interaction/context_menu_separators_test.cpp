// Separator tidying, checked on every menu of up to seven entries: no separator first, last,
// doubled or beside a header, and every other entry kept in order.

#include "items/interaction/context_menu_separators.h"

#include <gtest/gtest.h>

#include <string>

namespace zelmar {
namespace {

// Any character other than '-' and 'H' is an item, so tests can use different letters to make the
// order visible.
MenuEntryRole roleOf(char entry) {
    return entry == '-' ? MenuEntryRole::separator : entry == 'H' ? MenuEntryRole::sectionHeader : MenuEntryRole::item;
}

std::string tidy(const std::string& menu) {
    const std::vector<char> kept = removeRedundantSeparators(std::vector<char>(menu.begin(), menu.end()), roleOf);
    return {kept.begin(), kept.end()};
}

TEST(ContextMenuSeparatorsTest, TidiesKnownMenus) {
    // The two leading separators go, the pair between a and b shrinks to one, and the last one
    // goes, which leaves "a-b".
    EXPECT_EQ(tidy("--a--b-"), "a-b");
    EXPECT_EQ(tidy("a-H-b"), "aHb");
    EXPECT_EQ(tidy("-H"), "H") << "a header may end the menu";
    EXPECT_EQ(tidy("Ha-"), "Ha");
    EXPECT_EQ(tidy(""), "");
}

TEST(ContextMenuSeparatorsTest, NoSeparatorIsFirstLastDoubledOrBesideAHeaderAndNothingElseIsLost) {
    const std::string alphabet = "-Ha";
    for (int length = 0; length <= 7; ++length) {
        // Ends as 3 to the power of length, the number of menus of that length. Lengths 0 to 7
        // make 3280 menus together.
        int count = 1;
        for (int i = 0; i < length; ++i) {
            count *= 3;
        }
        for (int code = 0; code < count; ++code) {
            std::string menu;
            // Reads code as a base-3 number, lowest digit first. For length 2, code 5 gives digits
            // 2 and 1, which is "aH".
            for (int i = 0, rest = code; i < length; ++i, rest /= 3) {
                menu.push_back(alphabet[static_cast<std::size_t>(rest % 3)]);
            }
            const std::string out = tidy(menu);
            // With the separators taken out of both strings, equality proves that no other entry
            // was lost, added or reordered.
            std::string others = menu;
            std::erase(others, '-');
            std::string outOthers = out;
            std::erase(outOthers, '-');
            ASSERT_EQ(outOthers, others) << menu;
            ASSERT_TRUE(out.empty() || (out.front() != '-' && out.back() != '-')) << menu;
            ASSERT_EQ(out.find("--"), std::string::npos) << menu;
            ASSERT_EQ(out.find("-H"), std::string::npos) << menu;
            ASSERT_EQ(out.find("H-"), std::string::npos) << menu;
            // A separator between two items survives.
            if (menu.find("a-a") != std::string::npos) {
                // Guards against an implementation that meets the rules above by removing every
                // separator.
                ASSERT_NE(out.find('-'), std::string::npos) << menu;
            }
        }
    }
}

} // namespace
} // namespace zelmar
