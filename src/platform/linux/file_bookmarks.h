#pragma once

// FileBookmarks: the Bookmarks facility over real files, in our own versioned format.
//
// Format: the four bytes "ZVBM", then a binary property list: {"version": 1, "path", "device",
// "inode", "creationTime"?, "isDirectory", "volumePath", "volumeRelativePath", "volumeUUID"?,
// "isLocal"?, "remountURL"?, "options"}, where "creationTime" is the file's birth time in
// nanoseconds since the epoch, where the file system keeps one. Data of a later version, or that
// does not read as this, is refused.
//
// Resolution tries, in order:
// 1. the recorded path, when the file there is the recorded one (same device and inode, and the
//    same birth time where both are known);
// 2. the file moved within its volume: the file of the recorded identity on the recorded volume
//    (same device and UUID), stale, found only when its birth time is the recorded one. The system
//    hands a deleted file's device and inode to files made later, so without a birth time to
//    compare, data made before it was recorded or on a file system that keeps none, a moved file
//    is not looked for;
// 3. the recorded volume (by UUID) plus the path relative to it, stale: it is another file, or the
//    same file under another path. When that volume is not mounted and mounting is allowed,
//    `mountVolume` is asked once;
// 4. the recorded path again, holding another file now: answered as stale.
// Every read goes through the file system facility (the real one unless the maker gives another),
// so that a file system that hangs is given up at its read deadline; the search of step 2 ends at
// the first read that did not answer.
// The facility keeps no state; the volumes facility must outlive it.

#include "platform/files/bookmarks.h"
#include "platform/files/file_system.h"
#include "platform/files/volumes.h"

#include <functional>
#include <memory>
#include <string>

namespace zelmar::platform::linux_host {

// What a bookmark recorded about its volume, for mounting it again.
struct BookmarkVolume {
    std::optional<std::string> uuid;
    std::string name;
    std::optional<Url> remountURL;
};

class FileBookmarks final : public Bookmarks {
public:
    // Mounts the bookmark's volume; true when it is mounted afterwards. Linux cannot mount, so the
    // default answers false.
    using VolumeMounter = std::function<bool(const BookmarkVolume&)>;

    explicit FileBookmarks(const Volumes& volumes, VolumeMounter mountVolume = {},
                           std::shared_ptr<const FileSystem> files = nullptr);

    Expected<Bytes, Error> create(const Url& url, std::uint64_t options, bool includesRemountURL) override;
    Expected<BookmarkResolution, Error> resolve(std::span<const std::uint8_t> data, std::uint64_t options) override;
    RecordedVolumeInfo recordedVolumeInfo(std::span<const std::uint8_t> data) const override;
    std::optional<bool> recordedIsDirectory(std::span<const std::uint8_t> data) const override;

private:
    std::optional<Url> mountedVolume(const std::string& uuid) const;

    const Volumes& volumes_;
    VolumeMounter mountVolume_;
    std::shared_ptr<const FileSystem> files_;
};

} // namespace zelmar::platform::linux_host
