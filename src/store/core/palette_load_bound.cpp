/*
 * Splits the stored palettes into a bounded part to show and the rest, which is kept unchanged.
 * The constructor applies three limits: palettes, items per palette and items in all. What is cut
 * off goes to `palettesBeyond_` or `itemsBeyond_`, and palettes that were shortened are also kept
 * whole, so that `restoreWholeEntries` can put the full value back.
 */
#include "store/core/palette_load_bound.h"

#include "store/core/stored_entries.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <vector>

namespace zelmar {

namespace {

// Null when the palette is no dictionary or has no `items` array. Such an entry counts as zero
// items and is shown as it is.
const PlistArray* storedItems(const PlistValue& palette) {
    const PlistDictionary* dictionary = palette.asDictionary();
    const PlistValue* items = dictionary ? dictionary->find("items") : nullptr;
    return items ? items->asArray() : nullptr;
}

} // namespace

// `shown_` starts as a copy of the stored value, so the early returns leave absent, malformed or
// small enough settings as they were.
PaletteLoadBound::PaletteLoadBound(const std::optional<PlistValue>& stored) : shown_(stored) {
    const PlistDictionary* entries = stored ? stored->asDictionary() : nullptr;
    if (!entries) {
        return;
    }
    // Cut in the order the entries are read in, so the palettes shown are the ones read first.
    const std::vector<const PlistDictionary::Entry*> ordered = stored_entries_detail::sortedEntries(*entries);
    std::vector<PlistDictionary::Entry> shown;
    shown.reserve(std::min(ordered.size(), kPalettes));
    std::size_t items = 0;
    std::size_t longest = 0;
    std::size_t index = 0;
    for (; index < ordered.size() && index < kPalettes; ++index) {
        const PlistDictionary::Entry& entry = *ordered[index];
        const PlistArray* list = storedItems(entry.second);
        // Capped before it is added, so items that will not be shown use up none of the total.
        const std::size_t count = list ? std::min(list->size(), kItemsPerPalette) : 0;
        // The first palette that does not fit ends the walk, even if a later one would fit. With a
        // total of 100 and 90 items taken, a palette of 20 stops it, and a following palette of 5
        // is left out too.
        if (items + count > kItems) {
            break;
        }
        items += count;
        if (!list || list->size() <= kItemsPerPalette) {
            shown.push_back(entry);
            continue;
        }
        longest = std::max(longest, list->size());
        // With a limit of 10, a list of 12 shows its first 10 items and keeps the last 2 here. The
        // shortened dictionary is a copy in which only `items` is replaced, so the palette's other
        // fields stay.
        itemsBeyond_.emplace(entry.first.str(), PlistArray(list->begin() + kItemsPerPalette, list->end()));
        wholeEntries_.emplace(entry.first.str(), entry.second);
        PlistDictionary within = *entry.second.asDictionary();
        within.set(PlistString("items"), PlistValue(PlistArray(list->begin(), list->begin() + kItemsPerPalette)));
        shown.emplace_back(entry.first, PlistValue(std::move(within)));
    }
    // Continues at the index where the walk stopped, so each entry ends up either shown or
    // retained.
    for (; index < ordered.size(); ++index) {
        palettesBeyond_.push_back(RetainedEntry{ordered[index]->first.str(), ordered[index]->second});
    }
    if (palettesBeyond_.empty() && itemsBeyond_.empty()) {
        return;
    }
    shown_ = PlistValue(PlistDictionary::fromEntries(std::move(shown)));
    if (!palettesBeyond_.empty()) {
        Loggers::storage.notice("The settings hold %{public}ld palettes, more than are shown (at most %{public}ld, "
                                "with %{public}ld items in all); the other %{public}ld stay stored as they are",
                                static_cast<long>(ordered.size()), static_cast<long>(kPalettes),
                                static_cast<long>(kItems), static_cast<long>(palettesBeyond_.size()));
    }
    if (!itemsBeyond_.empty()) {
        Loggers::storage.notice("%{public}ld shown palettes hold more than the %{public}ld items a palette shows, the "
                                "largest %{public}ld; their other items stay stored as they are",
                                static_cast<long>(itemsBeyond_.size()), static_cast<long>(kItemsPerPalette),
                                static_cast<long>(longest));
    }
}

// Entries whose palette was not shortened are left alone. For the others the tail is erased from
// `itemsBeyond_`, since the whole value already contains those items.
void PaletteLoadBound::restoreWholeEntries(RetainedEntries& entries) {
    for (RetainedEntry& entry : entries) {
        if (const auto whole = wholeEntries_.find(entry.key); whole != wholeEntries_.end()) {
            entry.rawValue = whole->second;
            itemsBeyond_.erase(entry.key);
        }
    }
}

} // namespace zelmar
