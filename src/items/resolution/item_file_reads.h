#pragma once

// ItemFileReads: how a resolution running on a worker reads the stored item's own files. Each read
// of a file that may lie on a file system that hangs is handed to another thread and waited for
// within a deadline, which costs a thread hop each; where the item's files are known to lie on a
// disk, they are read on the worker itself, and a file read once within the resolution is not read
// again. Called on the worker, never on the main thread.

#include "items/resolution/item_resolver.h"
#include "model/items/palette_item.h"

#include <functional>

namespace zelmar {

class ItemFileReads {
public:
    virtual ~ItemFileReads() = default;

    // `resolve`, a resolution of `item`, called on this thread with its reads made as above.
    virtual ItemResolution resolving(const PaletteItem& item, const std::function<ItemResolution()>& resolve) const = 0;
};

} // namespace zelmar
