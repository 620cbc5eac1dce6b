/*
 * Wraps an item's resolution in a scope during which the files found on a disk beforehand are read
 * in place.
 */
#include "app/core/composition/disk_item_file_reads.h"

#include "platform/files/reads_in_place.h"

#include <string>
#include <vector>

namespace zelmar::app {

namespace {

// The item's files a resolution reads, the item first and each below one before it.
std::vector<std::string> itemFiles(const PaletteItem& item) {
    const Url url = Url::fileURL(item.path);
    std::vector<std::string> paths{url.path()};
    if (item.kind == PaletteItemKind::app) {
        const Url contents = url.appendingPathComponent("Contents", DirectoryHint::isDirectory);
        paths.push_back(contents.path());
        paths.push_back(contents.appendingPathComponent("Info.plist", DirectoryHint::notDirectory).path());
        paths.push_back(contents.appendingPathComponent("Resources", DirectoryHint::isDirectory).path());
    }
    return paths;
}

} // namespace

ItemResolution DiskItemFileReads::resolving(const PaletteItem& item,
                                            const std::function<ItemResolution()>& resolve) const {
    // An empty or relative path has no place on disk to look up, so it is resolved without the
    // early read.
    if (item.path.empty() || item.path.front() != '/') {
        return resolve();
    }
    std::vector<std::string> paths = itemFiles(item);
    // Must stay a named local: it has to live until resolve() has returned.
    const platform::ReadsInPlace reads(files_->pathsOnDisk(paths.front(), paths));
    return resolve();
}

} // namespace zelmar::app
