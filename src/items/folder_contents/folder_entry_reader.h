#pragma once

// Reading one folder into FolderContentsEntry values: the immediate children, hidden ones left out
// (dot names and the Finder's invisible flag), in the order the file system lists them. Runs on
// whatever thread calls it, and blocks on the disk: callers call it off the main thread.
//
// - Every entry of one read carries the same `capturedAt`, the monotonic instant of the read.
// - Kinds: a directory with a package extension is a package (no size, `isDirectory` false), an
//   application when it holds Contents/Info.plist; a mounted volume's folder is a volume.
// - A symbolic link shows what it leads to; a dangling or looping link is listed as a document.
// - An item whose metadata cannot be read is skipped. One "items" error line names the first such
//   item, and one more counts the rest, so a folder of broken items cannot flood the log.
// - A folder that cannot be listed fails with a Cocoa file-read error (260 when it does not exist,
//   257 without permission), as does one that can be listed but not searched: its items cannot be
//   looked at, and an empty list would say something untrue.
// - Cancellation of the calling task is checked before listing, before each item and at the end,
//   and fails the read with the cancellation error.
// - The streaming form hands the entries over in growing batches (FolderContentsBatchSizes) as
//   they are read; a read that fails may have handed over some already, which its caller drops.
// - Label numbers and the invisible flag come from the Finder-info attribute, the added date from
//   the "com.apple.metadata:kMDItemDateAdded" attribute (a property-list date) where an item has
//   them; kinds are described by `typeDescription` when given.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/async/clocks/clock.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "items/folder_contents/folder_contents_entry_batches.h"
#include "model/items/folder_contents_entry.h"
#include "platform/files/extended_attributes.h"
#include "platform/files/file_metadata.h"
#include "platform/files/file_system.h"
#include "platform/files/volumes.h"

namespace zelmar {

struct FolderEntryReading {
    const platform::FileSystem* fileSystem = nullptr;
    const platform::FileMetadata* metadata = nullptr;
    const platform::Volumes* volumes = nullptr;
    // Optional: without it no label, invisible flag or added date is read.
    const platform::ExtendedAttributes* attributes = nullptr;
    const Clock* clock = nullptr;
    // The localized description of an item's type (path, is a folder); optional.
    std::function<std::optional<std::string>(const std::string& path, bool isDirectory)> typeDescription;
};

Expected<void, Error> readFolderEntries(const FolderEntryReading& reading, const Url& folder,
                                        const FolderContentsEntryBatches& onBatch);
// The whole listing at once.
Expected<std::vector<FolderContentsEntry>, Error> readFolderEntries(const FolderEntryReading& reading,
                                                                    const Url& folder);

} // namespace zelmar
