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
    const std::vector<PaletteConfiguration>& palettes = store_.palettes();
    const auto palette = std::ranges::find(palettes, paletteID, &PaletteConfiguration::id);
    if (palette == palettes.end()) {
        return std::nullopt;
    }
    const auto found = std::ranges::find(palette->items, item.id, &PaletteItem::id);
    if (found == palette->items.end()) {
        return std::nullopt;
    }
    std::vector<PaletteItem>& saved = pending_[paletteID];
    const auto earlier = std::ranges::find(saved, item.id, &PaletteItem::id);
    // An item saved again continues from what it was saved as.
    const PaletteItem& current = earlier != saved.end() ? *earlier : *found;
    PaletteItem resolved = resolveCustomization_
                               ? resolveCustomization_(current, item, continuityIsProven, continuityIsProven, evidence)
                               : item;
    if (earlier != saved.end()) {
        *earlier = resolved;
    } else {
        saved.push_back(resolved);
    }
    return resolved;
}

// By value: the identifier may be the key of the pending saves this erases.
bool ResolvedItemSaver::storePending(Uuid paletteID) {
    const auto pending = pending_.find(paletteID);
    if (pending == pending_.end()) {
        return true;
    }
    const std::vector<PaletteItem> saved = std::move(pending->second);
    pending_.erase(pending);
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        return false;
    }
    std::map<Uuid, const PaletteItem*> byID;
    for (const PaletteItem& item : saved) {
        byID.emplace(item.id, &item);
    }
    std::size_t edited = 0;
    for (PaletteItem& element : palette->items.edit()) {
        if (const auto found = byID.find(element.id); found != byID.end()) {
            // Over what the store holds now: presentation set since the save stays.
            PaletteItem item = *found->second;
            keepPresentation(item, element);
            element = std::move(item);
            ++edited;
        }
    }
    if (edited == 0) {
        return false;
    }
    dropRepeatedItemsAndClampSections(*palette);
    std::size_t kept = 0;
    for (const PaletteItem& item : palette->items) {
        kept += byID.contains(item.id) ? 1 : 0;
    }
    store_.updatePalette(*std::move(palette));
    write_.request();
    return kept == saved.size();
}

void ResolvedItemSaver::storeAllPending() {
    while (!pending_.empty()) {
        storePending(pending_.begin()->first);
    }
}

} // namespace zelmar
