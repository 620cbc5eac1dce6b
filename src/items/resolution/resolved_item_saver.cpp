#include "items/resolution/resolved_item_saver.h"

#include "items/resolution/palette_item_edits.h"

#include <algorithm>

namespace zelmar {

void ResolvedItemSaver::save(const Uuid& paletteID, const PaletteItem& stored, const ItemResolution& resolution) {
    std::optional<PaletteItem> updated = resolution.updatedItem;
    if (!updated && !stored.applicationCustomizationMigrationSources.empty()) {
        updated = stored;
    }
    if (!updated) {
        return;
    }
    updated->savedPosition = stored.savedPosition;
    updated->hideWhenNotMounted = stored.hideWhenNotMounted;
    updated->folderContentsSettings = stored.folderContentsSettings;
    updated->folderContentsStyle = stored.folderContentsStyle;
    updated->folderIconStyle = stored.folderIconStyle;
    saveItem(*updated, paletteID, resolution.applicationIdentityContinuityIsProven,
             resolution.applicationCustomizationIdentityEvidence);
}

void ResolvedItemSaver::saveItem(const PaletteItem& item, const Uuid& paletteID, bool continuityIsProven,
                                 const std::optional<Evidence>& evidence) {
    std::optional<PaletteConfiguration> palette = store_.palette(paletteID);
    if (!palette) {
        return;
    }
    auto found = std::find_if(palette->items.begin(), palette->items.end(),
                              [&](const PaletteItem& element) { return element.id == item.id; });
    if (found == palette->items.end()) {
        return;
    }
    PaletteItem resolved = resolveCustomization_
                               ? resolveCustomization_(*found, item, continuityIsProven, continuityIsProven, evidence)
                               : item;
    palette->items.edit(found) = std::move(resolved);
    dropRepeatedItemsAndClampSections(*palette);
    store_.updatePalette(*std::move(palette));
    write_.request();
}

} // namespace zelmar
