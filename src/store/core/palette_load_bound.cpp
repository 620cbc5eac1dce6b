#include "store/core/palette_load_bound.h"

#include "store/core/stored_entries.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <vector>

namespace zelmar {

PaletteLoadBound::PaletteLoadBound(const std::optional<PlistValue>& stored) : shown_(stored) {
    const PlistDictionary* entries = stored ? stored->asDictionary() : nullptr;
    if (!entries) {
        return;
    }
    // Cut in the order the entries are read in, so the palettes shown are the ones read first.
    const std::vector<const PlistDictionary::Entry*> ordered = stored_entries_detail::sortedEntries(*entries);
    const std::size_t shownCount = std::min(ordered.size(), kPalettes);
    bool cut = ordered.size() > shownCount;
    std::vector<PlistDictionary::Entry> shown;
    shown.reserve(shownCount);
    std::size_t longest = 0;
    for (std::size_t index = 0; index < shownCount; ++index) {
        const PlistDictionary::Entry& entry = *ordered[index];
        const PlistDictionary* palette = entry.second.asDictionary();
        const PlistValue* items = palette ? palette->find("items") : nullptr;
        const PlistArray* list = items ? items->asArray() : nullptr;
        if (!list || list->size() <= kItemsPerPalette) {
            shown.push_back(entry);
            continue;
        }
        longest = std::max(longest, list->size());
        itemsBeyond_.emplace(entry.first.str(), PlistArray(list->begin() + kItemsPerPalette, list->end()));
        wholeEntries_.emplace(entry.first.str(), entry.second);
        PlistDictionary within = *palette;
        within.set(PlistString("items"), PlistValue(PlistArray(list->begin(), list->begin() + kItemsPerPalette)));
        shown.emplace_back(entry.first, PlistValue(std::move(within)));
        cut = true;
    }
    for (std::size_t index = shownCount; index < ordered.size(); ++index) {
        palettesBeyond_.push_back(RetainedEntry{ordered[index]->first.str(), ordered[index]->second});
    }
    if (!cut) {
        return;
    }
    shown_ = PlistValue(PlistDictionary::fromEntries(std::move(shown)));
    if (!palettesBeyond_.empty()) {
        Loggers::storage.notice("The settings hold %{public}ld palettes, more than the %{public}ld that are shown; "
                                "the other %{public}ld stay stored as they are",
                                static_cast<long>(ordered.size()), static_cast<long>(kPalettes),
                                static_cast<long>(palettesBeyond_.size()));
    }
    if (!itemsBeyond_.empty()) {
        Loggers::storage.notice("%{public}ld shown palettes hold more than the %{public}ld items a palette shows, the "
                                "largest %{public}ld; their other items stay stored as they are",
                                static_cast<long>(itemsBeyond_.size()), static_cast<long>(kItemsPerPalette),
                                static_cast<long>(longest));
    }
}

void PaletteLoadBound::restoreWholeEntries(RetainedEntries& entries) {
    for (RetainedEntry& entry : entries) {
        if (const auto whole = wholeEntries_.find(entry.key); whole != wholeEntries_.end()) {
            entry.rawValue = whole->second;
            itemsBeyond_.erase(entry.key);
        }
    }
}

} // namespace zelmar
