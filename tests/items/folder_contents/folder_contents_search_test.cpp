// The popup's filter: which names match, where, and when highlights may be trusted.

#include "items/folder_contents/folder_contents_search.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

FolderContentsEntry entry(const std::string& name) {
    return {Url::fileURL("/Work/" + name), name};
}

TEST(FolderContentsSearchTest, MatchRangesFindEveryOccurrenceAndMergeOverlappingAndAdjacentOnes) {
    struct Case {
        std::string query;
        std::string name;
        bool caseSensitive;
        std::string locale;
        std::vector<TextRange> ranges;
    };
    const std::vector<Case> cases{
        {"aa", "baaab", false, "en_US", {{1, 4}}},
        {"aa", "aaaa", false, "en_US", {{0, 4}}},
        {"a", "abab", false, "en_US", {{0, 1}, {2, 3}}},
        {"ab", "abab", false, "en_US", {{0, 4}}},
        {"REP", "report", false, "en_US", {{0, 3}}},
        {"REP", "report", true, "en_US", {}},
        {"rep", "report", true, "en_US", {{0, 3}}},
        {"", "report", false, "en_US", {}},
        {"x", "", false, "en_US", {}},
        // Diacritics count, case does not; positions are bytes of the name.
        {"cafe", "Café", false, "en_US", {}},
        {"CAFÉ", "le café", false, "en_US", {{3, 8}}},
        {"ss", "Straße", false, "en_US", {{4, 6}}},
        // The dotless i of Turkish folds only in a Turkish locale.
        {"i", "I", false, "tr_TR", {}},
        {"i", "I", false, "en_US", {{0, 1}}},
        // Ill-formed bytes are one scalar each and never match a letter.
        {"b",
         "a\xFF"
         "b",
         false,
         "en_US",
         {{2, 3}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.query + " in " + each.name);
        const FolderContentsSearch search{each.query, each.caseSensitive, each.locale};
        EXPECT_EQ(search.matchRanges(each.name), each.ranges);
    }
}

TEST(FolderContentsSearchTest, ApplyKeepsMatchingEntriesInOrderAndHighlightsOnlyTheNameSearched) {
    const std::vector<FolderContentsEntry> entries{entry("Reports"), entry("notes"), entry("report.pdf")};
    const FolderContentsSearchResult all = FolderContentsSearch{"", false, "en_US"}.apply(entries);
    EXPECT_EQ(all.entries, entries);
    EXPECT_TRUE(all.highlightsByURL.empty());

    const FolderContentsSearchResult found = FolderContentsSearch{"rep", false, "en_US"}.apply(entries);
    ASSERT_EQ(found.entries.size(), 2u);
    EXPECT_EQ(found.entries[0].name, "Reports");
    EXPECT_EQ(found.entries[1].name, "report.pdf");
    EXPECT_EQ(found.highlightRanges(entries[0]), (std::vector<TextRange>{{0, 3}}));
    EXPECT_TRUE(found.highlightRanges(entries[1]).empty()) << "not a match";

    FolderContentsEntry renamed = entries[0];
    renamed.name = "Old Reports";
    EXPECT_TRUE(found.highlightRanges(renamed).empty()) << "ranges of another text are never used";
}

} // namespace
} // namespace zelmar
