/*
 * Orders folder entries for display and reads and writes the stored view settings. A sort first
 * builds one key per entry, sorts the keys with EntryOrder, then moves the entries into that order
 * and reverses the whole list if asked. The settings nest: a map from view style to view settings,
 * each holding sort settings, and each level reads and writes itself through the keyed coders.
 * Default view settings are represented by the absence of an entry, and both the setter and the
 * decoder keep to that.
 */
#include "model/items/folder_contents_settings.h"

#include <algorithm>
#include <compare>
#include <optional>

#include "foundation/text/text.h"

namespace zelmar {

std::string_view title(FolderContentsSortField field) {
    switch (field) {
    case FolderContentsSortField::name:
        return "Name";
    case FolderContentsSortField::size:
        return "Size";
    case FolderContentsSortField::dateAdded:
        return "Date Added";
    case FolderContentsSortField::dateModified:
        return "Date Modified";
    case FolderContentsSortField::dateCreated:
        return "Date Created";
    case FolderContentsSortField::kind:
        return "Kind";
    }
    // Reached only by a value outside the enumeration, since each case returns above.
    return "Name";
}

namespace {

// What one entry is compared by, computed once per sort. Names and kinds are case-folded first:
// the file browser's order treats texts that differ only in letter case as the same, so that
// such entries fall through to the path. They are kept as collation keys, so that a sort collates
// each text once instead of at every comparison.
struct SortKey {
    std::size_t index = 0;
    std::string nameKey;
    std::optional<std::string> kindKey;
    std::string path;
};

// Lowercasing comes before the key is made, so "README" and "readme" get the same key and count as
// equal names.
std::string collationKey(const std::string& text) {
    return localizedStandardSortKey(lowercased(text));
}

// Present values first; among present values the larger (the later date) first.
template <typename T> std::weak_ordering largestFirst(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) {
        return a.has_value() ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // Both are present or both absent here, so testing one is enough, and it has to come before
    // the dereference. With sizes 9, 5 and none the order is 9, 5, none.
    if (!a || *a == *b) {
        return std::weak_ordering::equivalent;
    }
    return *a > *b ? std::weak_ordering::less : std::weak_ordering::greater;
}

// Present kinds come first, as in largestFirst, but ascending. The arguments are collation keys
// already, so a plain string comparison gives the localized order.
std::weak_ordering kindFirst(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) {
        return a.has_value() ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return a ? std::weak_ordering(*a <=> *b) : std::weak_ordering::equivalent;
}

// Holds references to the entries and settings, so it must not outlive them, and the entries must
// keep their places while it is in use.
class EntryOrder {
public:
    EntryOrder(const std::vector<FolderContentsEntry>& entries, const FolderContentsSortSettings& settings,
               bool groupsFolders)
        : entries_(entries), settings_(settings), groupsFolders_(groupsFolders) {}

    bool operator()(const SortKey& a, const SortKey& b) const { return compare(a, b) < 0; }

private:
    // Compares by folder grouping, then the chosen field, then name, then path; a later step
    // counts only when the earlier ones tie.
    std::weak_ordering compare(const SortKey& a, const SortKey& b) const {
        const FolderContentsEntry& first = entries_[a.index];
        const FolderContentsEntry& second = entries_[b.index];
        if (groupsFolders_ && first.isDirectory != second.isDirectory) {
            // Inverted while reversed, so that folders are still on top after the final reversal.
            return first.isDirectory != settings_.isReversed ? std::weak_ordering::less : std::weak_ordering::greater;
        }
        if (const std::weak_ordering byField = compareField(a, b, first, second); byField != 0) {
            return byField;
        }
        if (const std::weak_ordering byName = a.nameKey <=> b.nameKey; byName != 0) {
            return byName;
        }
        return a.path <=> b.path;
    }

    std::weak_ordering compareField(const SortKey& a, const SortKey& b, const FolderContentsEntry& first,
                                    const FolderContentsEntry& second) const {
        switch (settings_.field) {
        case FolderContentsSortField::name:
            // A tie on purpose: compare goes on to the name keys itself, so comparing them here
            // would only do it twice.
            return std::weak_ordering::equivalent;
        case FolderContentsSortField::size:
            return largestFirst(first.size, second.size);
        case FolderContentsSortField::dateAdded:
            return largestFirst(first.dateAdded, second.dateAdded);
        case FolderContentsSortField::dateModified:
            return largestFirst(first.dateModified, second.dateModified);
        case FolderContentsSortField::dateCreated:
            return largestFirst(first.dateCreated, second.dateCreated);
        case FolderContentsSortField::kind:
            return kindFirst(a.kindKey, b.kindKey);
        }
        return std::weak_ordering::equivalent;
    }

    const std::vector<FolderContentsEntry>& entries_;
    const FolderContentsSortSettings& settings_;
    bool groupsFolders_;
};

} // namespace

std::vector<FolderContentsEntry> FolderContentsSortSettings::sortedEntries(std::vector<FolderContentsEntry> entries,
                                                                           bool foldersFirst) const {
    // The sort rearranges these keys, and each finds its entry again by index, so the entries
    // themselves stay in place until the order is known.
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const FolderContentsEntry& entry = entries[index];
        keys.push_back(SortKey{index, collationKey(entry.name),
                               entry.kind ? std::optional<std::string>(collationKey(*entry.kind)) : std::nullopt,
                               entry.url.path()});
    }
    // Grouping is decided here once: sorting by size with foldersFirst set still mixes folders and
    // documents.
    std::sort(keys.begin(), keys.end(),
              EntryOrder(entries, *this, foldersFirst && field == FolderContentsSortField::name));

    std::vector<FolderContentsEntry> sorted;
    sorted.reserve(entries.size());
    for (const SortKey& key : keys) {
        // Each index occurs in exactly one key, so no entry is moved from twice. This has to
        // follow the sort, because the comparison reads the entries.
        sorted.push_back(std::move(entries[key.index]));
    }
    // Reversing the finished list also turns around the name and path tie-breaks and the place of
    // absent values: 9, 5, none becomes none, 5, 9.
    if (isReversed) {
        std::reverse(sorted.begin(), sorted.end());
    }
    return sorted;
}

// The fields are read independently, so an unreadable field name still leaves a readable
// isReversed in force. The fallbacks are the struct's own initial values.
FolderContentsSortSettings FolderContentsSortSettings::decode(KeyedDecoder& decoder) {
    FolderContentsSortSettings settings;
    settings.field =
        decoder.decodeOptionalIgnoringErrors<FolderContentsSortField>("field", "FolderContentsSortSettings.field")
            .value_or(settings.field);
    settings.isReversed =
        decoder.decodeOptionalIgnoringErrors<bool>("isReversed", "FolderContentsSortSettings.isReversed")
            .value_or(settings.isReversed);
    return settings;
}

void FolderContentsSortSettings::encode(KeyedEncoder& encoder) const {
    encoder.encode("field", field);
    encoder.encode("isReversed", isReversed);
}

FolderContentsViewSettings FolderContentsViewSettings::decode(KeyedDecoder& decoder) {
    return FolderContentsViewSettings{
        decoder.decodeOptionalIgnoringErrors<FolderContentsSortSettings>("sort", "FolderContentsViewSettings.sort")
            .value_or(FolderContentsSortSettings{})};
}

void FolderContentsViewSettings::encode(KeyedEncoder& encoder) const {
    encoder.encode("sort", sort);
}

// Answers a shared empty map when nothing is held, so callers can search or iterate without
// checking the holder.
const FolderContentsSettings::Views& FolderContentsSettings::views() const {
    static const Views none;
    return views_ ? *views_ : none;
}

FolderContentsViewSettings FolderContentsSettings::viewSettings(FolderContentsStyle style) const {
    const Views& all = views();
    const auto found = all.find(std::string(rawValue(style)));
    // A style without an entry has the default settings, which is why defaults need not be stored.
    return found == all.end() ? FolderContentsViewSettings{} : found->second;
}

// Without views the holder stays empty, so that equal settings are held alike.
void FolderContentsSettings::setViewSettings(const FolderContentsViewSettings& settings, FolderContentsStyle style) {
    std::string key(rawValue(style));
    if (settings != FolderContentsViewSettings{}) {
        if (!views_) {
            views_.emplace();
        }
        views_.edit().insert_or_assign(std::move(key), settings);
    } else if (views_ && views_->contains(key)) {
        // Reached only when the key exists, so resetting a view that was never set does not touch
        // the holder. Erasing the last entry, say "list" alone, then empties the holder as well.
        views_.edit().erase(key);
        if (views_->empty()) {
            views_.reset();
        }
    }
}

FolderContentsSettings FolderContentsSettings::decode(KeyedDecoder& decoder) {
    Views views;
    // Goes through the stored keys rather than the known styles; this is what carries an unknown
    // style key through a read and a later write.
    for (const auto& [key, value] : decoder.dictionary()) {
        const std::optional<FolderContentsViewSettings> view =
            decoder.decodeOptionalIgnoringErrors<FolderContentsViewSettings>(key, "FolderContentsSettings." + key);
        if (view && *view != FolderContentsViewSettings{}) {
            views.emplace(key, *view);
        }
    }
    FolderContentsSettings settings;
    if (!views.empty()) {
        settings.views_ = std::move(views);
    }
    return settings;
}

// Writes nothing when no view is held, which decodes back to equal settings.
void FolderContentsSettings::encode(KeyedEncoder& encoder) const {
    for (const auto& [key, view] : views()) {
        encoder.encode(key, view);
    }
}

} // namespace zelmar
