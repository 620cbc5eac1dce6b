#pragma once

// ItemStoreAccess: what a palette model asks of the item store when an edit makes real pinned
// items: a new item for a file location (with its bookmark), and stopping the palette's resolution
// in progress so that a pass begun for the old items delivers nothing over the new ones.

#include <optional>

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "model/items/palette_item.h"

namespace zelmar {

class ItemStoreAccess {
public:
    virtual ~ItemStoreAccess() = default;

    // None when the item cannot be made (the store logs why).
    virtual std::optional<PaletteItem> makeItem(const Url& url) = 0;
    virtual void cancelResolution(const Uuid& paletteID) = 0;
};

} // namespace zelmar
