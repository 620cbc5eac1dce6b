/*
 * Changes one setting of a folder or volume item on a copy of the stored palette and puts the
 * whole palette back into the store. The three folder settings pass a small change function to one
 * shared routine, which finds the item, applies the change and drops the copy when the item came
 * out equal. The volume toggle has its own path because it also stops and restarts the palette's
 * item resolution. Both paths end in the same save, so until then an early return leaves the store
 * as it was.
 */
#include "central/requests/folder_item_settings.h"

#include <algorithm>
#include <functional>

#include "central/requests/item_editing.h"
#include "central/zelmar_model.h"
#include "foundation/logging/loggers.h"
#include "store/zelmar_store.h"

namespace zelmar {

namespace {

void saveAndSynchronize(ZelmarModel& model, PaletteConfiguration palette) {
    // The update has to precede the flush, or the flush would run without this change among the
    // pending writes.
    model.store().updatePalette(std::move(palette));
    model.store().flushPendingWrites();
    model.synchronizePaletteModels(true, false);
}

void changeFolderItem(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                      const std::function<void(PaletteItem&)>& change) {
    std::optional<PaletteConfiguration> palette = model.store().palette(paletteID);
    // Without a palette there is no list to search; the empty iterator merely completes the
    // expression and is never compared, since the test below checks the palette first.
    const auto found = palette ? std::find_if(palette->items.begin(), palette->items.end(),
                                              [&](const PaletteItem& item) { return item.id == itemID; })
                               : std::vector<PaletteItem>::const_iterator{};
    if (!palette || found == palette->items.end() ||
        (found->kind != PaletteItemKind::folder && found->kind != PaletteItemKind::volume)) {
        Loggers::items.error(
            "Could not find folder or volume item %{public}s in palette %{public}s to save contents preferences",
            itemID.uuidString(), paletteID.uuidString());
        return;
    }
    // Kept as an index because the item is reached again after the list was edited and clamped,
    // when the iterator from the search is no longer relied on.
    const auto position = static_cast<std::size_t>(found - palette->items.begin());
    // Has to be a copy: a reference would show the changed item, and the comparison below would
    // find every change equal.
    const PaletteItem before = *found;
    change(palette->items.edit()[position]);
    palette->clampSectionsToItems();
    // Choosing the icon style an item already has ends here without a write. The bounds test comes
    // first so that a list shortened by the clamping is not read past its end; that case is saved.
    if (position < palette->items.size() && palette->items[position] == before) {
        return;
    }
    saveAndSynchronize(model, std::move(*palette));
}

} // namespace

void FolderItemSettings::saveFolderContentsSortSettings(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                                        FolderContentsStyle style,
                                                        const FolderContentsSortSettings& sort) {
    changeFolderItem(model, itemID, paletteID, [&](PaletteItem& item) {
        item.folderContentsSettings.setViewSettings(FolderContentsViewSettings{sort}, style);
    });
}

void FolderItemSettings::setFolderContentsStyle(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                                std::optional<FolderContentsStyle> style) {
    // An empty style is assigned like any other, so it removes the item's stored choice and is
    // saved if there was one.
    changeFolderItem(model, itemID, paletteID, [&](PaletteItem& item) { item.folderContentsStyle = style; });
}

void FolderItemSettings::setFolderIconStyle(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID,
                                            FolderIconStyle style) {
    changeFolderItem(model, itemID, paletteID, [&](PaletteItem& item) { item.folderIconStyle = style; });
}

void FolderItemSettings::toggleVolumeVisibility(ZelmarModel& model, const Uuid& itemID, const Uuid& paletteID) {
    std::optional<PaletteConfiguration> palette = model.store().palette(paletteID);
    const auto found = palette ? std::find_if(palette->items.begin(), palette->items.end(),
                                              [&](const PaletteItem& item) {
                                                  return item.id == itemID && item.kind == PaletteItemKind::volume;
                                              })
                               : std::vector<PaletteItem>::const_iterator{};
    if (!palette || found == palette->items.end()) {
        Loggers::items.error("Could not change visibility of volume %{public}s in palette %{public}s",
                             itemID.uuidString(), paletteID.uuidString());
        return;
    }
    // The toggle goes ahead without a cancellation when the model has no item editing.
    if (ItemEditing* editing = model.itemEditing()) {
        editing->cancelResolution(paletteID);
    }
    PaletteItem& volume = palette->items.edit(found);
    // A flip always differs from what was stored, so unlike the folder settings this needs no
    // comparison before saving.
    volume.hideWhenNotMounted = !volume.hideWhenNotMounted;
    palette->clampSectionsToItems();
    saveAndSynchronize(model, std::move(*palette));
    model.refreshPaletteItems(paletteID);
}

} // namespace zelmar
