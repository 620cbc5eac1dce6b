// The popup's filter: which names match, where, and when highlights may be trusted.

#include "items/folder_contents/folder_contents_search.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// The URL follows from the name, so an entry made again with the same name has the same URL. The
// position test below relies on this to look entries up.
FolderContentsEntry entry(const std::string& name) {
    return {Url::fileURL("/Work/" + name), name};
}

// A range holds its first byte and the byte after its last. In "baaab", "aa" occurs at 1 to 3 and
// 2 to 4, which merge into 1 to 4. In "abab", "ab" gives 0 to 2 and 2 to 4, which touch and become
// 0 to 4, while the two single letters "a" stay apart.
TEST(FolderContentsSearchTest, MatchRangesFindEveryOccurrenceAndMergeOverlappingAndAdjacentOnes) {
    struct Case {
        std::string query;
        std::string name;
        bool caseSensitive;
        std::string locale;
        std::vector<TextRange> ranges;
    };
    // The é of "le café" takes two bytes, so the match starting at 3 ends at 8. The ß of "Straße"
    // also takes two and folds to "ss", hence 4 to 6. In the last case the literal is split
    // because "b" is a hexadecimal digit and would otherwise be read as part of the escape.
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
    const auto shared = std::make_shared<const std::vector<FolderContentsEntry>>(
        std::vector{entry("Reports"), entry("notes"), entry("report.pdf")});
    const std::vector<FolderContentsEntry>& entries = *shared;
    const FolderContentsSearchResult all = FolderContentsSearch{"", false, "en_US"}.apply(shared);
    // Compares the pointers, not the lists, so an equal copy would fail.
    EXPECT_EQ(all.shown, shared) << "an empty query shares the list it searched, never copies it";
    EXPECT_TRUE(all.highlightsByURL.empty());

    const FolderContentsSearchResult found = FolderContentsSearch{"rep", false, "en_US"}.apply(shared);
    ASSERT_EQ(found.entries().size(), 2u);
    EXPECT_EQ(found.entries()[0].name, "Reports");
    EXPECT_EQ(found.entries()[1].name, "report.pdf");
    EXPECT_EQ(found.highlightRanges(entries[0]), (std::vector<TextRange>{{0, 3}}));
    EXPECT_TRUE(found.highlightRanges(entries[1]).empty()) << "not a match";

    // The URL is still that of "Reports", but the text is another. Using the stored range 0 to 3
    // would mark "Old", while the match now lies at 4 to 7.
    FolderContentsEntry renamed = entries[0];
    renamed.name = "Old Reports";
    EXPECT_TRUE(found.highlightRanges(renamed).empty()) << "ranges of another text are never used";
}

// Found outward from the position given, wherever that lies, and never past either end.
TEST(FolderContentsSearchTest, AnEntryIsFoundFromAnyPositionGiven) {
    std::vector<FolderContentsEntry> entries;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        entries.push_back(entry(name));
    }
    FolderContentsSearchResult result;
    result.shown = std::make_shared<const std::vector<FolderContentsEntry>>(entries);
    struct Case {
        std::string name;
        // Where the search starts. It is a hint only: 99 lies far past five entries and "b" is
        // still found at 1.
        std::size_t near;
        std::optional<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {"a", 0, 0}, {"e", 0, 4}, {"a", 4, 0},  {"c", 2, 2},
        {"d", 1, 3}, {"b", 3, 1}, {"b", 99, 1}, {"z", 2, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name + " from " + std::to_string(each.near));
        EXPECT_EQ(result.indexOf(entry(each.name).url, each.near), each.expected);
    }
    // A result that was given no list finds nothing, whatever the position.
    EXPECT_EQ(FolderContentsSearchResult{}.indexOf(entries[0].url, 3), std::nullopt);
}

} // namespace
} // namespace zelmar
