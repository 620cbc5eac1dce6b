#pragma once

// What item actions and the volume services use of the file operations: the bookmark services and
// the file-system facade. Both are records of replaceable operations; the standard ones are built
// by the composition root from the platform's facilities.
//
// BookmarkServices:
// - `create` makes bookmark data without implicit security scope (creation option bit 29), with
//   the volume's remount URL recorded in it;
// - `resolve` resolves without user interface and without mounting (options 256 and 512);
// - `recordedVolumeInfo` reads what the data recorded about its volume without resolving it (both
//   answers absent when the data cannot be read); callable from any thread;
// - `canAccessPathsWithoutBookmarks`: this process may use paths without security-scoped bookmarks.
//
// FileOperations (main thread): `open` opens a location and reports nothing back;
// `mountVolumeItem` asks for a volume item's volume to be mounted, completing once the request is
// accepted; `ejectVolume` ejects the volume at a location; `mountVolume` mounts a network share;
// `mountVolumeItemForAccess` finds or mounts a volume item's volume and answers its root.

#include "foundation/async/task.h"
#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "model/items/palette_item.h"
#include "platform/bookmarks.h"

#include <functional>
#include <memory>
#include <span>

namespace zelmar {

struct BookmarkServices {
    std::function<Expected<Bytes, Error>(const Url&)> create;
    std::function<Expected<platform::BookmarkResolution, Error>(std::span<const std::uint8_t>)> resolve;
    std::function<platform::RecordedVolumeInfo(std::span<const std::uint8_t>)> recordedVolumeInfo;
    bool canAccessPathsWithoutBookmarks = true;

    static BookmarkServices standard(std::shared_ptr<platform::Bookmarks> bookmarks,
                                     bool canAccessPathsWithoutBookmarks);
};

struct FileOperations {
    std::function<void(const Url&)> open;
    std::function<Task<Expected<void, Error>>(PaletteItem)> mountVolumeItem;
    std::function<Task<Expected<void, Error>>(Url)> ejectVolume;
    std::function<Task<Expected<void, Error>>(Url)> mountVolume;
    std::function<Task<Expected<Url, Error>>(PaletteItem)> mountVolumeItemForAccess;
};

} // namespace zelmar
