#pragma once

// CentralItemStore: the item store as the central model and the palettes' drops reach it:
// resolution passes and the edits of pinned items, forwarded to the one ItemStore of the application. A pass whose
// waiting task is cancelled is withdrawn by the item store; it then answers no items. Main thread only; the item store
// outlives this.

#include "central/item_resolving.h"
#include "central/requests/item_editing.h"
#include "dragdrop/drop/drop_item_store.h"
#include "items/resolution/item_store.h"

namespace zelmar::app {

class CentralItemStore final : public ItemResolving, public ItemEditing, public DropItemStore {
public:
    explicit CentralItemStore(ItemStore& itemStore) : itemStore_(itemStore) {}

    Task<std::vector<ResolvedItem>> resolveItems(ItemResolutionRequest request) override;
    std::set<Uuid> itemIDsAffectedByVolumeChanges(const std::vector<VolumeChange>& changes, const Uuid& paletteID,
                                                  const std::vector<ResolvedItem>& resolvedItems) override {
        return itemStore_.itemIDsAffectedByVolumeChanges(changes, paletteID, resolvedItems);
    }
    void setOnApplicationCustomizationOverrideChanged(OverrideChanged callback) override {
        itemStore_.setOnApplicationCustomizationOverrideChanged(std::move(callback));
    }

    std::optional<PaletteItem> addItem(const PaletteItem& item, const std::string& description,
                                       const Uuid& paletteID) override {
        return itemStore_.addItem(item, description, paletteID);
    }
    std::optional<PaletteItem> replaceItem(const Uuid& itemID, const Uuid& paletteID, const Url& url) override {
        return itemStore_.replaceItem(itemID, paletteID, url);
    }
    bool reauthorizeItem(const Uuid& itemID, const Uuid& paletteID, const Url& url) override {
        return itemStore_.reauthorizeItem(itemID, paletteID, url);
    }
    std::optional<PaletteItem> makeItem(const Url& url) override { return itemStore_.makeItem(url); }
    void removeItem(const Uuid& itemID, const Uuid& paletteID,
                    const std::optional<PaletteContentPlacement>& placement) override {
        itemStore_.removeItem(itemID, paletteID, placement);
    }
    void cancelResolution(const Uuid& paletteID) override { itemStore_.cancelResolution(paletteID); }

    std::vector<PaletteItem> makeItems(const std::vector<Url>& urls) override { return itemStore_.previewItems(urls); }
    std::vector<PaletteItem> addItems(const std::vector<Url>& urls, const Uuid& paletteID, std::int64_t index,
                                      const PaletteContentPlacement& placement) override {
        return itemStore_.addItems(urls, paletteID, index, placement);
    }
    bool moveItem(const Uuid& paletteID, const Uuid& itemID, std::int64_t index,
                  const PaletteContentPlacement& placement) override {
        return itemStore_.moveItem(paletteID, itemID, index, placement);
    }
    bool transferItem(const Uuid& itemID, const Uuid& sourceID, const Uuid& destinationID, std::int64_t index,
                      const PaletteContentPlacement& sourcePlacement,
                      const PaletteContentPlacement& destinationPlacement) override {
        return itemStore_.transferItem(itemID, sourceID, destinationID, index, sourcePlacement, destinationPlacement);
    }

private:
    ItemStore& itemStore_;
};

} // namespace zelmar::app
