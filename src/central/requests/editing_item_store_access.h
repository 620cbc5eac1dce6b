#pragma once

// EditingItemStoreAccess: the central model's item editing as the item store a palette model asks
// when one of its edits makes real pinned items (turning a pinned application into a running one).
// It borrows the editing, which must outlive it; made for one edit.

#include "central/requests/item_editing.h"
#include "palette_model/item_store_access.h"

namespace zelmar {

class EditingItemStoreAccess final : public ItemStoreAccess {
public:
    explicit EditingItemStoreAccess(ItemEditing& editing) : editing_(editing) {}

    std::optional<PaletteItem> makeItem(const Url& url) override { return editing_.makeItem(url); }
    void cancelResolution(const Uuid& paletteID) override { editing_.cancelResolution(paletteID); }

private:
    ItemEditing& editing_;
};

} // namespace zelmar
