#pragma once

// ItemEditing: the edits of pinned items that the central model's requests ask of the item store.
// The item store satisfies it; each edit reads the stored palette, changes it, writes the store at
// once and logs its own line when it refuses (an unknown palette, a file it cannot bookmark).
//
// - `addItem` places the item in the palette and answers it, or nothing when nothing was added;
//   `description` names the item in the refusal line.
// - `replaceItem` answers the new item made from the file, or nothing; `reauthorizeItem` answers
//   whether the item's access was saved again from the file.
// - `makeItem` answers a new item for a file (a fresh identifier, its kind, access saved), or nothing
//   when its access cannot be saved.
// - `removeItem` takes every item with the identifier out of the palette, with its customization,
//   ordering what stays by the placement when one is given; nothing for an unknown palette.
// - `cancelResolution` stops the palette's running resolution pass, if any.
// Main thread only.

#include <optional>
#include <string>

#include "foundation/url.h"
#include "foundation/uuid.h"
#include "layout/content/palette_content_placement.h"
#include "model/items/palette_item.h"

namespace zelmar {

class ItemEditing {
public:
    virtual ~ItemEditing() = default;

    virtual std::optional<PaletteItem> addItem(const PaletteItem& item, const std::string& description,
                                               const Uuid& paletteID) = 0;
    virtual std::optional<PaletteItem> replaceItem(const Uuid& itemID, const Uuid& paletteID, const Url& url) = 0;
    virtual bool reauthorizeItem(const Uuid& itemID, const Uuid& paletteID, const Url& url) = 0;
    virtual std::optional<PaletteItem> makeItem(const Url& url) = 0;
    virtual void removeItem(const Uuid& itemID, const Uuid& paletteID,
                            const std::optional<PaletteContentPlacement>& placement) = 0;
    virtual void cancelResolution(const Uuid& paletteID) = 0;
};

} // namespace zelmar
