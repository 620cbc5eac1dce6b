#pragma once

// SharedPaletteItem: a pinned item as resolutions and cells hold it, shared instead of copied. It
// is either an element of the palette's item list, held with that list's buffer (which a change to
// the list then copies, so the element never changes under it), or an item of its own. Copying
// costs one reference count; reads go through `*` and `->`, and it stands where a `const
// PaletteItem&` is asked for. Equal when both hold the very same item or equal ones.

#include <cstddef>
#include <memory>
#include <utility>

#include "foundation/shared_vector.h"
#include "model/items/palette_item.h"

namespace zelmar {

class SharedPaletteItem {
public:
    // An item of its own. Implicit, so that an item stands where a shared one is asked for.
    SharedPaletteItem(const PaletteItem& item) : item_(std::make_shared<const PaletteItem>(item)) {}
    SharedPaletteItem(PaletteItem&& item) : item_(std::make_shared<const PaletteItem>(std::move(item))) {}

    // The element `index` of `items`, sharing the list's buffer.
    static SharedPaletteItem inList(const SharedVector<PaletteItem>& items, std::size_t index) {
        return SharedPaletteItem(items.shareElement(index));
    }

    const PaletteItem& value() const { return *item_; }
    const PaletteItem& operator*() const { return *item_; }
    const PaletteItem* operator->() const { return item_.get(); }
    operator const PaletteItem&() const { return *item_; }

    // The item to change: a copy of its own first, as the item may be in a shared list.
    PaletteItem& edit() {
        auto own = std::make_shared<PaletteItem>(*item_);
        PaletteItem& item = *own;
        item_ = std::move(own);
        return item;
    }

    bool isSameItem(const SharedPaletteItem& other) const { return item_ == other.item_; }

    friend bool operator==(const SharedPaletteItem& a, const SharedPaletteItem& b) {
        return a.item_ == b.item_ || *a.item_ == *b.item_;
    }
    friend bool operator==(const SharedPaletteItem& a, const PaletteItem& b) { return *a.item_ == b; }

private:
    explicit SharedPaletteItem(std::shared_ptr<const PaletteItem> item) : item_(std::move(item)) {}

    std::shared_ptr<const PaletteItem> item_;
};

} // namespace zelmar
