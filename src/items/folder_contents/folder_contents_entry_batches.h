#pragma once

// FolderContentsEntryBatches: where a folder read hands its entries as they come, so that a popup
// can show its first rows long before a huge folder is read to the end. Batches arrive on the
// reading thread, in listing order; joined, they are exactly the entries the read answers.

#include <cstddef>
#include <functional>
#include <vector>

#include "model/items/folder_contents_entry.h"

namespace zelmar {

using FolderContentsEntryBatches = std::function<void(std::vector<FolderContentsEntry>)>;

// Batch sizes: a first screenful, then doubling, so that whoever sorts what has arrived so far sorts
// about twice the folder in all, whatever its size.
struct FolderContentsBatchSizes {
    static constexpr std::size_t kFirst = 64;

    std::size_t next = kFirst;

    // Whether `pending` entries make a batch; if so, the one after is twice as large.
    bool isFull(std::size_t pending) {
        if (pending < next) {
            return false;
        }
        next *= 2;
        return true;
    }
};

} // namespace zelmar
