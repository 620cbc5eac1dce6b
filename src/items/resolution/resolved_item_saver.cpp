#include "items/resolution/resolved_item_saver.h"

#include "items/resolution/palette_item_edits.h"

#include <algorithm>

namespace zelmar {
namespace {

// The stored item's presentation-only fields win over the resolver's copy.
void keepPresentation(PaletteItem& updated, const PaletteItem& stored) {
    updated.savedPosition = stored.savedPosition;
    updated.hideWhenNotMounted = stored.hideWhenNotMounted;
    updated.folderContentsSettings = stored.folderContentsSettings;
    updated.folderContentsStyle = stored.folderContentsStyle;
    updated.folderIconStyle = stored.folderIconStyle;
}

} // namespace

std::optional<PaletteItem> ResolvedItemSaver::save(const Uuid& paletteID, const PaletteItem& stored,
                                                   const ItemResolution& resolution) {
    std::optional<PaletteItem> updated = resolution.updatedItem;
    if (!updated && !stored.applicationCustomizationMigrationSources.empty()) {
        updated = stored;
    }
    if (!updated) {
        return stored;
    }
    keepPresentation(*updated, stored);
    return saveItem(*updated, paletteID, resolution.applicationIdentityContinuityIsProven,
                    resolution.applicationCustomizationIdentityEvidence);
}

std::optional<PaletteItem> ResolvedItemSaver::saveItem(const PaletteItem& item, const Uuid& paletteID,
                                                       bool continuityIsProven,
                                                       const std::optional<Evidence>& evidence) {
    // Read in place: the palette is copied only when its saves are stored.
    const PaletteItem* found = store_.storedItem(paletteID, item.id);
    if (!found) {
        return std::nullopt;
    }
    Pending& saved = pending_[paletteID];
    ++pendingLookups_;
    const auto position = saved.positions.find(item.id);
    const std::optional<std::size_t> earlier =
        position != saved.positions.end() ? std::optional(position->second) : std::nullopt;
    // An item saved again continues from what it was saved as.
    const PaletteItem& current = earlier ? saved.items[*earlier] : *found;
    PaletteItem resolved = resolveCustomization_
                               ? resolveCustomization_(current, item, continuityIsProven, continuityIsProven, evidence)
                               : item;
    if (earlier) {
        saved.items[*earlier] = resolved;
    } else {
        saved.positions.emplace(item.id, saved.items.size());
        saved.items.push_back(resolved);
    }
    return resolved;
}

// By value: the identifier may be the key of the pending saves this erases.
bool ResolvedItemSaver::storePending(Uuid paletteID) {
    const auto pending = pending_.find(paletteID);
    if (pending == pending_.end()) {
        return true;
    }
    const std::vector<PaletteItem> saved = std::move(pending->second.items);
    pending_.erase(pending);
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        return false;
    }
    // Where each saved item stands: the copy holds the stored items in their stored order. Each
    // is its identifier's first item, the one the repeats check below keeps.
    std::vector<std::pair<std::size_t, const PaletteItem*>> edits;
    edits.reserve(saved.size());
    for (const PaletteItem& item : saved) {
        if (const std::optional<std::size_t> index = store_.storedItemIndex(paletteID, item.id)) {
            edits.emplace_back(*index, &item);
        }
    }
    if (edits.empty()) {
        return false;
    }
    std::vector<PaletteItem>& items = palette->items.edit();
    for (const auto& [index, savedItem] : edits) {
        // Over what the store holds now: presentation set since the save stays.
        PaletteItem item = *savedItem;
        keepPresentation(item, items[index]);
        items[index] = std::move(item);
    }
    dropRepeatedItemsAndClampSections(*palette);
    store_.updatePalette(*std::move(palette));
    write_.request();
    return edits.size() == saved.size();
}

void ResolvedItemSaver::storeAllPending() {
    while (!pending_.empty()) {
        storePending(pending_.begin()->first);
    }
}

std::uint64_t ResolvedItemSaver::lookupSteps() const {
    return store_.paletteLookupSteps() + pendingLookups_;
}

} // namespace zelmar
