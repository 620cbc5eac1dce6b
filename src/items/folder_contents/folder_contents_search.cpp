/*
 * Finds the query in entry names and builds the filtered list with its highlights. apply() runs
 * matchRanges() on each name, keeps the entries with a match and records their ranges by URL,
 * which highlightRanges() later looks up.
 */
#include "items/folder_contents/folder_contents_search.h"

#include <algorithm>

namespace zelmar {

std::vector<TextRange> FolderContentsSearch::matchRanges(std::string_view name) const {
    std::vector<TextRange> ranges;
    if (query.empty() || name.empty()) {
        return ranges;
    }
    const CaseMatching matching = isCaseSensitive ? CaseMatching::sensitive : CaseMatching::insensitive;
    std::size_t start = 0;
    while (start < name.size()) {
        const std::optional<TextRange> found = findSubstring(name, query, start, matching, locale);
        if (!found || found->begin == found->end) {
            break;
        }
        // Using >= also joins ranges that only touch. "aa" in "aaaa" is found at 0-2, 1-3 and 2-4,
        // which grow into 0-4; "ab" in "abxab" stays 0-2 and 3-5.
        if (!ranges.empty() && ranges.back().end >= found->begin) {
            ranges.back().end = std::max(ranges.back().end, found->end);
        } else {
            ranges.push_back(*found);
        }
        // From one scalar past the occurrence's start, so that overlapping occurrences are found.
        start = nextScalarBoundary(name, found->begin);
    }
    return ranges;
}

// `entries` must not be null, even for an empty query, because the result dereferences the list it
// shares.
FolderContentsSearchResult
FolderContentsSearch::apply(std::shared_ptr<const std::vector<FolderContentsEntry>> entries) const {
    FolderContentsSearchResult result;
    if (query.empty()) {
        result.shown = std::move(entries);
        return result;
    }
    std::vector<FolderContentsEntry> found;
    for (const FolderContentsEntry& entry : *entries) {
        std::vector<TextRange> ranges = matchRanges(entry.name);
        if (ranges.empty()) {
            continue;
        }
        // If two entries share a URL, the later name and ranges replace the earlier ones.
        result.highlightsByURL.insert_or_assign(entry.url.absoluteString(), std::pair(entry.name, std::move(ranges)));
        found.push_back(entry);
    }
    result.shown = std::make_shared<const std::vector<FolderContentsEntry>>(std::move(found));
    return result;
}

// Steps outward, the later side first: from 2 in a list of 5 it looks at 2, 3, 1, 4, 0. A `near`
// past the end is clamped to the count, so the search then runs backward from the last entry. Each
// side's bound is tested before its index is used.
std::optional<std::size_t> FolderContentsSearchResult::indexOf(const Url& url, std::size_t near) const {
    const Entries& all = *shown;
    const std::size_t count = all.size();
    near = std::min(near, count);
    for (std::size_t distance = 0; distance <= std::max(near, count - near); ++distance) {
        if (distance < count - near && all[near + distance].url == url) {
            return near + distance;
        }
        if (distance > 0 && distance <= near && all[near - distance].url == url) {
            return near - distance;
        }
    }
    return std::nullopt;
}

std::vector<TextRange> FolderContentsSearchResult::highlightRanges(const FolderContentsEntry& entry) const {
    const auto found = highlightsByURL.find(entry.url.absoluteString());
    if (found == highlightsByURL.end() || found->second.first != entry.name) {
        return {};
    }
    return found->second.second;
}

} // namespace zelmar
