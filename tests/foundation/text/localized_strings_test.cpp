/*
 * Tests how localizedString looks a key up in the current table, falls back to the key itself, and
 * fills its %@ placeholders. The table is global state, so PinnedTable swaps one in and puts the
 * previous one back when its scope ends.
 */
#include "foundation/text/localized_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zelmar {
namespace {

// Pins a table for one test and restores the previous one.
class PinnedTable {
public:
    // setLocalizedStringTable returns the table it replaces, and the destructor needs it to undo
    // the change.
    explicit PinnedTable(LocalizedStringTable table) : previous_(setLocalizedStringTable(std::move(table))) {}
    ~PinnedTable() { setLocalizedStringTable(std::move(previous_)); }

private:
    LocalizedStringTable previous_;
};

TEST(LocalizedStrings, KeysAreTheEnglishFallbackAndTranslationsReplaceThem) {
    // Runs before the pin, so it holds only while the table in force has no entry for this key.
    EXPECT_EQ(localizedString("Open in Finder"), "Open in Finder");
    const PinnedTable german(LocalizedStringTable{{"Open in Finder", "Im Finder öffnen"}});
    EXPECT_EQ(localizedString("Open in Finder"), "Im Finder öffnen");
    EXPECT_EQ(localizedString("Sort By"), "Sort By");
}

TEST(LocalizedStrings, ArgumentsFillThePlaceholdersInOrder) {
    struct Case {
        std::string_view key;
        std::initializer_list<std::string_view> arguments;
        std::string expected;
    };
    // Each placeholder takes the next argument. With "%@" and "x" the first goes in as plain text,
    // and "x" still fills the key's own second placeholder. Without arguments the placeholder
    // stays.
    const Case cases[] = {
        {"About %@", {"Zelmar Vek"}, "About Zelmar Vek"},
        {"The icon for “%@” could not be applied. %@",
         {"Notes", "It is gone."},
         "The icon for “Notes” could not be applied. It is gone."},
        // An argument holding a placeholder is not filled again.
        {"The icon for “%@” could not be applied. %@", {"%@", "x"}, "The icon for “%@” could not be applied. x"},
        {"About %@", {}, "About %@"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(localizedString(each.key, each.arguments), each.expected) << each.key;
    }
    // The lookup uses the key with its %@ still in place; the translation is filled afterwards.
    const PinnedTable french(LocalizedStringTable{{"About %@", "À propos de %@"}});
    EXPECT_EQ(localizedString("About %@", {"Zelmar Vek"}), "À propos de Zelmar Vek");
}

TEST(LocalizedStrings, EveryKeyIsListedOnce) {
    const std::set<std::string_view> keys(std::begin(kLocalizedStringKeys), std::end(kLocalizedStringKeys));
    // A set drops duplicates, so a key listed twice would make it smaller than the array.
    EXPECT_EQ(keys.size(), std::size(kLocalizedStringKeys));
    EXPECT_TRUE(keys.contains("Shortcut Action Failed"));
    EXPECT_TRUE(keys.contains("Choose Another Shortcut…"));
}

} // namespace
} // namespace zelmar
