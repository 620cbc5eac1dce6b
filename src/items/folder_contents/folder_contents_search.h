#pragma once

// FolderContentsSearch: the filter of a folder-contents popup: the entries whose displayed names
// contain the query, with where. Plain values, rebuilt for every search.
//
// - The query is used as typed (never trimmed); an empty query keeps every entry, in order, and
//   highlights nothing. Only names are searched, never paths or kinds.
// - Case is ignored unless asked for; diacritics and widths always count. `locale` decides the
//   case folding of the dotted and dotless i.
// - Ranges are byte ranges of the name searched, ascending, disjoint and never touching:
//   overlapping and adjacent occurrences merge ("aa" in "aaaa" is one range over all of it).
// - A result keeps each highlighted name beside its ranges, and answers no ranges for an entry
//   whose name changed since: never highlights that point into another text.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/substring_search.h"
#include "foundation/url.h"
#include "model/items/folder_contents_entry.h"

namespace zelmar {

struct FolderContentsSearchResult {
    std::vector<FolderContentsEntry> entries;
    // Entry URL (its text) to the name as searched and its matching ranges.
    std::map<std::string, std::pair<std::string, std::vector<TextRange>>> highlightsByURL;

    std::vector<TextRange> highlightRanges(const FolderContentsEntry& entry) const;
    bool operator==(const FolderContentsSearchResult&) const = default;
};

struct FolderContentsSearch {
    std::string query;
    bool isCaseSensitive = false;
    std::string locale;

    std::vector<TextRange> matchRanges(std::string_view name) const;
    FolderContentsSearchResult apply(const std::vector<FolderContentsEntry>& entries) const;
    bool operator==(const FolderContentsSearch&) const = default;
};

} // namespace zelmar
