#pragma once

// DiskItemFileReads: the item resolution's reads of an item's files made on its worker where the
// files lie on a disk. Before a resolution, one read (handed off within the read deadline, as every
// read of a file that may hang) looks at the item and, for a bundle, at its Contents folder, its
// information property list and its Resources folder; those it found on a disk, no link among them,
// are read in place during the resolution, every other path as before. A file read once during the
// resolution is not read again.

#include "items/resolution/item_file_reads.h"
#include "platform/files/file_system.h"

#include <memory>

namespace zelmar::app {

class DiskItemFileReads final : public ItemFileReads {
public:
    explicit DiskItemFileReads(std::shared_ptr<const platform::FileSystem> files) : files_(std::move(files)) {}

    ItemResolution resolving(const PaletteItem& item, const std::function<ItemResolution()>& resolve) const override;

private:
    std::shared_ptr<const platform::FileSystem> files_;
};

} // namespace zelmar::app
