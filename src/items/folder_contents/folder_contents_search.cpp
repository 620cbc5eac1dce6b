#include "items/folder_contents/folder_contents_search.h"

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

FolderContentsSearchResult FolderContentsSearch::apply(const std::vector<FolderContentsEntry>& entries) const {
    FolderContentsSearchResult result;
    if (query.empty()) {
        result.entries = entries;
        return result;
    }
    for (const FolderContentsEntry& entry : entries) {
        std::vector<TextRange> ranges = matchRanges(entry.name);
        if (ranges.empty()) {
            continue;
        }
        result.highlightsByURL.insert_or_assign(entry.url.absoluteString(), std::pair(entry.name, std::move(ranges)));
        result.entries.push_back(entry);
    }
    return result;
}

std::vector<TextRange> FolderContentsSearchResult::highlightRanges(const FolderContentsEntry& entry) const {
    const auto found = highlightsByURL.find(entry.url.absoluteString());
    if (found == highlightsByURL.end() || found->second.first != entry.name) {
        return {};
    }
    return found->second.second;
}

} // namespace zelmar
