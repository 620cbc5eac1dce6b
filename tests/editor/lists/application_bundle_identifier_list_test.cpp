/*
 * Checks the functions that turn stored bundle identifiers and built-in ones into a displayed
 * list, an edited list or a reason why nothing can be removed. Identifiers match regardless of
 * letter case, empty ones are dropped, and the first spelling is kept, with a built-in's spelling
 * ahead of a stored one. An edit returns the list to store together with the next selection;
 * built-ins can be part of that selection but are not written into the stored list.
 */
#include "editor/lists/application_bundle_identifier_list.h"

#include <gtest/gtest.h>

namespace zelmar::editor {
namespace {

using List = std::vector<std::string>;
using Set = BundleIdentifierSet;

// Code point order puts "Zeta" before "alpha", since capital letters come before small ones.
// Stored entries keep their own order behind the built-ins, and a stored entry that differs from a
// built-in only in case vanishes into it.
TEST(ApplicationBundleIdentifierListTest, DisplayedListPutsBuiltInsFirstInCodePointOrder) {
    struct Case {
        List stored;
        Set builtIns;
        List displayed;
    };
    for (const Case& test : {
             Case{{"b", "", "B", "a"}, {}, {"b", "a"}},
             Case{{"x"}, {"alpha", "Zeta"}, {"Zeta", "alpha", "x"}},
             Case{{"com.adobe.photoshop", "y"}, {"com.adobe.Photoshop"}, {"com.adobe.Photoshop", "y"}},
             Case{{}, {"com.adobe.Photoshop"}, {"com.adobe.Photoshop"}},
         }) {
        EXPECT_EQ(displayedBundleIdentifiers(test.stored, test.builtIns), test.displayed);
    }
}

TEST(ApplicationBundleIdentifierListTest, AddingAppendsNewEntriesAndSelectsTheLastGivenInItsListedForm) {
    struct Case {
        const char* name;
        List stored;
        Set builtIns;
        List given;
        // A selection of nullopt means that nothing usable was given, which differs from an empty
        // set. In the first case the last usable entry is "COM.EXAMPLE.B", and the selection holds
        // it as "com.example.B", the form in which it was listed first.
        BundleIdentifierListEdit edit;
    };
    for (const Case& test : {
             Case{"mixed case repeats",
                  {"com.example.A"},
                  {},
                  {"com.example.B", "com.example.a", "COM.EXAMPLE.B", ""},
                  {{"com.example.A", "com.example.B"}, Set{"com.example.B"}}},
             Case{"a built-in in other letters",
                  {},
                  {"com.adobe.Photoshop"},
                  {"COM.ADOBE.PHOTOSHOP"},
                  {{}, Set{"com.adobe.Photoshop"}}},
             Case{"nothing but empty", {"b", "", "B", "a"}, {}, {""}, {{"b", "a"}, std::nullopt}},
             Case{"nothing given", {"a"}, {}, {}, {{"a"}, std::nullopt}},
         }) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(addingBundleIdentifiers(test.stored, test.builtIns, test.given), test.edit);
    }
}

TEST(ApplicationBundleIdentifierListTest, AddingAThousandApplicationsKeepsThemAllInOrder) {
    List given;
    for (int index = 0; index < 1000; ++index) {
        given.push_back("com.example.app" + std::to_string(index));
    }
    const BundleIdentifierListEdit edit = addingBundleIdentifiers({}, {}, given);
    EXPECT_EQ(edit.bundleIdentifiers, given);
    // Indexes run from 0 to 999, so the last one given, and thus selected, is app999.
    EXPECT_EQ(edit.selection, Set{"com.example.app999"});
}

// Removing b and c from a, b, c, d frees index 1 first, and d is what stands there afterwards.
// When the last entry goes, no entry takes its index, so the selection falls back to the new last
// one. Selected built-ins stay selected, and identifiers not in the list are ignored.
TEST(ApplicationBundleIdentifierListTest, RemovingMovesTheSelectionToTheEntryInTheFirstRemovedPlace) {
    struct Case {
        const char* name;
        List stored;
        Set builtIns;
        Set selection;
        BundleIdentifierListEdit edit;
    };
    for (const Case& test : {
             Case{"middle", {"a", "b", "c", "d"}, {}, {"b", "c"}, {{"a", "d"}, Set{"d"}}},
             Case{"last", {"a", "b", "c"}, {}, {"c"}, {{"a", "b"}, Set{"b"}}},
             Case{"everything", {"a", "b"}, {}, {"a", "b"}, {{}, Set{}}},
             Case{"a built-in stays selected", {"x", "y"}, {"B"}, {"B", "x"}, {{"y"}, Set{"B"}}},
             Case{"only built-ins", {"x"}, {"B"}, {"B", "gone"}, {{"x"}, Set{"B"}}},
             Case{"normalized back", {"b", "", "B", "a"}, {}, {"a"}, {{"b"}, Set{"b"}}},
         }) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(removingSelectedBundleIdentifiers(test.stored, test.builtIns, test.selection), test.edit);
    }
}

TEST(ApplicationBundleIdentifierListTest, RemoveReasonSaysWhyNothingCanBeRemoved) {
    EXPECT_EQ(removeReason({"a"}, {}, {}), BundleIdentifierRemoveReason::nothingSelected);
    EXPECT_EQ(removeReason({}, {"com.adobe.Photoshop"}, {"com.adobe.Photoshop"}),
              BundleIdentifierRemoveReason::onlyBuiltInsSelected);
    // No reason means that the removal can go ahead.
    EXPECT_EQ(removeReason({"a"}, {}, {"a"}), std::nullopt);
}

} // namespace
} // namespace zelmar::editor
