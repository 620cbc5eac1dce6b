#pragma once

// FileEvents: event streams over folders, as the file-system event service reports them: one
// event per changed item, with the item's path and flags saying what happened to it.
//
// - A stream watches the given paths (a folder's entries and the folder itself; a recursive stream
//   also the folders below, see FileEventStreamDepth) and calls its callback on the executor with
//   each batch: the number of events the system reported and the events it could read. A watched
//   path that is removed, moved or unmounted reports `rootChanged`; events the system dropped
//   report `mustScanSubDirs | kernelDropped`.
// - Destroying the stream stops it; a batch already queued then does nothing. Streams are made
//   and destroyed on the executor's thread.
// - `flush` delivers what the system has queued by now, without waiting: after a change returns,
//   a flush posts its events (tests use it in place of waiting for the stream's own thread).

#include "foundation/async/executors/executor.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::platform {

namespace FileEventFlag {
inline constexpr std::uint32_t mustScanSubDirs = 0x1;
inline constexpr std::uint32_t userDropped = 0x2;
inline constexpr std::uint32_t kernelDropped = 0x4;
inline constexpr std::uint32_t idsWrapped = 0x8;
inline constexpr std::uint32_t historyDone = 0x10;
inline constexpr std::uint32_t rootChanged = 0x20;
inline constexpr std::uint32_t mount = 0x40;
inline constexpr std::uint32_t unmount = 0x80;
inline constexpr std::uint32_t created = 0x100;
inline constexpr std::uint32_t removed = 0x200;
inline constexpr std::uint32_t inodeMetaMod = 0x400;
inline constexpr std::uint32_t renamed = 0x800;
inline constexpr std::uint32_t modified = 0x1000;
inline constexpr std::uint32_t finderInfoMod = 0x2000;
inline constexpr std::uint32_t changeOwner = 0x4000;
inline constexpr std::uint32_t xattrMod = 0x8000;
inline constexpr std::uint32_t isFile = 0x10000;
inline constexpr std::uint32_t isDir = 0x20000;
inline constexpr std::uint32_t isSymlink = 0x40000;
inline constexpr std::uint32_t ownEvent = 0x80000;
inline constexpr std::uint32_t isHardlink = 0x100000;
inline constexpr std::uint32_t isLastHardlink = 0x200000;
inline constexpr std::uint32_t cloned = 0x400000;
} // namespace FileEventFlag

struct FileEvent {
    std::string path;
    std::uint32_t flags = 0;
    bool operator==(const FileEvent&) const = default;
};

// How far below its paths a stream sees.
enum class FileEventStreamDepth {
    // Each path's entries and the path itself.
    paths,
    // Also the folders below, as the system's folder streams see them, within bounds that keep a
    // huge tree cheap: links are not followed, folders end kRecursiveStreamLevels levels below a
    // path, and one stream watches at most kRecursiveStreamFolderLimit folders, its paths included,
    // the nearest first. A folder that appears later (made, moved in, or found again after lost
    // events) is watched as its event is read, while the limit allows; what happens inside it
    // before then is not reported, its own creation is.
    recursive,
};

inline constexpr int kRecursiveStreamLevels = 4;
inline constexpr std::size_t kRecursiveStreamFolderLimit = 4096;

class FileEventStream {
public:
    virtual ~FileEventStream() = default;
    virtual void flush() = 0;
};

class FileEvents {
public:
    using Callback = std::function<void(std::size_t reportedCount, std::vector<FileEvent> events)>;

    virtual ~FileEvents() = default;
    // Fails when no watched path can be watched. The executor outlives the stream.
    virtual Expected<std::unique_ptr<FileEventStream>, Error> createStream(const std::vector<std::string>& paths,
                                                                           FileEventStreamDepth depth,
                                                                           Executor& executor, Callback callback) = 0;
    Expected<std::unique_ptr<FileEventStream>, Error> createStream(const std::vector<std::string>& paths,
                                                                   Executor& executor, Callback callback) {
        return createStream(paths, FileEventStreamDepth::paths, executor, std::move(callback));
    }
};

} // namespace zelmar::platform
