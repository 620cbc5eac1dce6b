#pragma once

// The rows of a folder-contents list and their identities. An entry row stays the same row while
// its folder is read again, sorted or filtered, as long as the folder's URL and the entry's URL
// stay the same; each footer row has one identity per folder. URLs compare as written: two
// spellings of one folder are two folders. Main thread only, like the views that hold them.

#include <cstddef>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "foundation/url.h"
#include "items/folder_contents/folder_contents_presentation.h"
#include "model/items/folder_contents_entry.h"

namespace zelmar {

struct FolderContentsRowID {
    enum class Kind { entry, sortBy, openInFinder };
    Kind kind = Kind::entry;
    Url directory;
    // The entry's URL; only for `entry`.
    std::optional<Url> item;

    static FolderContentsRowID entry(Url directory, Url item) { return {Kind::entry, directory, item}; }
    static FolderContentsRowID sortBy(Url directory) { return {Kind::sortBy, directory, std::nullopt}; }
    static FolderContentsRowID openInFinder(Url directory) { return {Kind::openInFinder, directory, std::nullopt}; }

    bool operator==(const FolderContentsRowID& other) const {
        return kind == other.kind && directory == other.directory && (kind != Kind::entry || item == other.item);
    }
};

struct FolderContentsRow {
    struct SortBy {
        bool operator==(const SortBy&) const = default;
    };
    struct OpenInFinder {
        bool operator==(const OpenInFinder&) const = default;
    };
    using Content = std::variant<FolderContentsEntry, SortBy, OpenInFinder>;

    Url directoryURL;
    Content content;

    const FolderContentsEntry* entry() const { return std::get_if<FolderContentsEntry>(&content); }
    FolderContentsRowID id() const {
        if (const FolderContentsEntry* shown = entry()) {
            return FolderContentsRowID::entry(directoryURL, shown->url);
        }
        return std::holds_alternative<SortBy>(content) ? FolderContentsRowID::sortBy(directoryURL)
                                                       : FolderContentsRowID::openInFinder(directoryURL);
    }

    // One entry row per entry, in the given order, neither filtered nor de-duplicated.
    static std::vector<FolderContentsRow> entryRows(const std::vector<FolderContentsEntry>& entries,
                                                    const Url& directory) {
        std::vector<FolderContentsRow> rows;
        rows.reserve(entries.size());
        for (const FolderContentsEntry& each : entries) {
            rows.push_back({directory, each});
        }
        return rows;
    }

    // The list of a folder: its entry rows, then the footer rows its layout shows ("Sort By" and
    // "Open in Finder" for a list, "Open in Finder" alone for an icon grid).
    static std::vector<FolderContentsRow> rows(const std::vector<FolderContentsEntry>& entries, const Url& directory,
                                               FolderContentsFooterActionsLayout footer) {
        std::vector<FolderContentsRow> all = entryRows(entries, directory);
        if (footer == FolderContentsFooterActionsLayout::list) {
            all.push_back({directory, SortBy{}});
        }
        if (footer != FolderContentsFooterActionsLayout::none) {
            all.push_back({directory, OpenInFinder{}});
        }
        return all;
    }
};

// The row the presentation's keyboard selection designates in the folder `directory`: "Sort By"
// while it is selected (in the list layout; no row in the grid), the folder's own row for its own
// URL (no row without footer actions), else the entry of the selected URL, shown or not.
inline std::optional<FolderContentsRowID> selectedRowID(const FolderContentsPresentation& presentation,
                                                        const Url& directory) {
    const FolderContentsFooterActionsLayout footer = presentation.footerActionsLayout();
    if (presentation.isSortMenuSelected()) {
        return footer == FolderContentsFooterActionsLayout::list ? std::optional(FolderContentsRowID::sortBy(directory))
                                                                 : std::nullopt;
    }
    const std::optional<Url>& selected = presentation.selectedURL();
    if (!selected) {
        return std::nullopt;
    }
    if (*selected == directory) {
        return footer == FolderContentsFooterActionsLayout::none
                   ? std::nullopt
                   : std::optional(FolderContentsRowID::openInFinder(directory));
    }
    return FolderContentsRowID::entry(directory, *selected);
}

// The row the scrolling area brings into view: the selected row, except that the list's footer
// rows sit outside the scrolling area.
inline std::optional<FolderContentsRowID> scrollTargetRowID(const FolderContentsPresentation& presentation,
                                                            const Url& directory) {
    std::optional<FolderContentsRowID> selected = selectedRowID(presentation, directory);
    if (selected && presentation.style() == FolderContentsStyle::list &&
        selected->kind != FolderContentsRowID::Kind::entry) {
        return std::nullopt;
    }
    return selected;
}

} // namespace zelmar

// The case's number (0 entry, 1 sortBy, 2 openInFinder), then the folder, then an entry's item.
template <> struct std::hash<zelmar::FolderContentsRowID> {
    std::size_t operator()(const zelmar::FolderContentsRowID& id) const noexcept {
        std::size_t hash = std::hash<int>{}(static_cast<int>(id.kind));
        const auto combine = [&hash](std::size_t value) {
            hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        };
        combine(id.directory.hash());
        if (id.kind == zelmar::FolderContentsRowID::Kind::entry) {
            combine(id.item->hash());
        }
        return hash;
    }
};
