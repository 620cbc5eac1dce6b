/*
 * Checks how a typed list of bundle identifiers is normalised, using a table of given and expected
 * lists.
 */
#include "settings/apps/bundle_identifier_list.h"

#include <gtest/gtest.h>

namespace zelmar::settings {
namespace {

TEST(BundleIdentifierList, EntriesAreTrimmedAndDuplicatesEmptiesAndControlCharactersDropped) {
    // Duplicates are matched without regard to case and the first spelling wins. Order is kept,
    // not sorted, and a control character drops the whole entry.
    const struct {
        std::vector<std::string> given;
        std::vector<std::string> kept;
    } cases[] = {
        {{"com.apple.Safari", " com.apple.Safari ", "COM.APPLE.SAFARI"}, {"com.apple.Safari"}},
        {{"", "  ", "com.a\x01pp", "com.b\x7f"}, {}},
        {{"com.b", "com.a", "com.b"}, {"com.b", "com.a"}},
        {{"line\nbreak"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizedBundleIdentifiers(c.given), c.kept);
    }
}

} // namespace
} // namespace zelmar::settings
