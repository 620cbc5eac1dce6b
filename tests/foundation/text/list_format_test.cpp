/*
 * Checks how conjunctionList joins none, one, two and three items: two take "and" without a comma,
 * while three also have a comma before the "and".
 */
#include "foundation/text/list_format.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(ConjunctionList, JoinsWithAndAndASerialComma) {
    const struct {
        std::vector<std::string> items;
        std::string joined;
    } cases[] = {
        {{}, ""},
        {{"“A”"}, "“A”"},
        {{"“A”", "“B”"}, "“A” and “B”"},
        {{"“A”", "“B”", "“C”"}, "“A”, “B”, and “C”"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conjunctionList(c.items), c.joined);
    }
}

} // namespace
} // namespace zelmar
