#pragma once

// BookmarkServices: the bookmark operations of item actions and the volume services, a record of
// replaceable operations; the standard one is built by the composition root from the platform's
// bookmarks.
//
// - `create` makes bookmark data without implicit security scope (creation option bit 29), with
//   the volume's remount URL recorded in it;
// - `resolve` resolves without user interface and without mounting (options 256 and 512);
// - `recordedVolumeInfo` reads what the data recorded about its volume without resolving it (both
//   answers absent when the data cannot be read); callable from any thread;
// - `canAccessPathsWithoutBookmarks`: this process may use paths without security-scoped bookmarks.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"
#include "platform/files/bookmarks.h"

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

} // namespace zelmar
