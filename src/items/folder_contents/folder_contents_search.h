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
// - A result shares the list it was searched in when it keeps every entry, so that an empty query
//   costs no copy of a huge folder; its entries are never changed in place. Results compare by
//   their entries and highlights, shared or not.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/substring_search.h"
#include "foundation/url.h"
#include "model/items/folder_contents_entry.h"

namespace zelmar {

struct FolderContentsSearchResult {
    using Entries = std::vector<FolderContentsEntry>;

    std::shared_ptr<const Entries> shown = std::make_shared<const Entries>();
    // Entry URL (its text) to the name as searched and its matching ranges.
    std::map<std::string, std::pair<std::string, std::vector<TextRange>>> highlightsByURL;

    const Entries& entries() const { return *shown; }
    // The position of the entry with `url`, looked for outward from `near`: a row next to one
    // whose position is known is found at once, whatever the folder's size.
    std::optional<std::size_t> indexOf(const Url& url, std::size_t near = 0) const;
    std::vector<TextRange> highlightRanges(const FolderContentsEntry& entry) const;
    bool operator==(const FolderContentsSearchResult& other) const {
        return (shown == other.shown || *shown == *other.shown) && highlightsByURL == other.highlightsByURL;
    }
};

struct FolderContentsSearch {
    std::string query;
    bool isCaseSensitive = false;
    std::string locale;

    std::vector<TextRange> matchRanges(std::string_view name) const;
    FolderContentsSearchResult apply(std::shared_ptr<const std::vector<FolderContentsEntry>> entries) const;
    bool operator==(const FolderContentsSearch&) const = default;
};

} // namespace zelmar
