#pragma once

// LinuxFileEvents: file event streams on inotify. How kernel events become event flags is a pure
// function of the event's mask and of what lstat says about the item, kept apart from the plumbing:
//
//   CREATE → created; DELETE → removed; MOVED_FROM, MOVED_TO → renamed; MODIFY, CLOSE_WRITE →
//   modified; ATTRIB → inodeMetaMod | xattrMod (Finder information is an attribute here, so its
//   changes cannot be told apart); DELETE_SELF, MOVE_SELF, UNMOUNT of a watched path → rootChanged
//   (UNMOUNT also unmount); Q_OVERFLOW → mustScanSubDirs | kernelDropped; ISDIR → isDir, else
//   isFile, and isSymlink for a link. IGNORED alone says nothing.
//
// Every stream made by one LinuxFileEvents shares one inotify descriptor, made with the first
// stream and read on a descriptor poller's thread (the one given, else one of its own): watching
// many folders costs kernel watches, not threads. Each event goes to the
// streams that watch its folder; an overflow goes to every stream.
//
// inotify has no recursion, so a recursive stream holds a kernel watch on every folder below its
// paths that the bounds allow (foldersBelow), adds one for each folder made or moved in as the
// event is read, walks its paths again after an overflow, and lets go of folders that are removed
// or moved away. Only a stream's own paths report rootChanged; the folders below are reported by
// the folder holding them.

#include "platform/files/file_events.h"
#include "platform/files/file_system.h"

#include "foundation/async/executors/descriptor_poller.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

enum class LinkKind { notLink, symbolicLink };

std::uint32_t fileEventFlags(std::uint32_t inotifyMask, LinkKind link);

struct WatchedFolder {
    std::string path;
    // Levels below the stream's path: a folder in one of its paths is at level 1.
    int level = 0;
    bool operator==(const WatchedFolder&) const = default;
};

// The folders below `folders` that a recursive stream watches, level by level and at most `limit`
// of them: folders only, links not followed, none deeper than kRecursiveStreamLevels. Folders that
// cannot be read, or do not answer within `readDeadline`, are passed over.
std::vector<WatchedFolder> foldersBelow(const std::vector<WatchedFolder>& folders, std::size_t limit,
                                        std::chrono::milliseconds readDeadline = kOutsideReadDeadline);

class LinuxFileEvents final : public FileEvents {
public:
    // The shared descriptor, its thread and the table that routes events to streams.
    class Reactor;

    // Each read of a watched path (its watch, its listing, an item's status) is an outside read
    // with `readDeadline` (platform/linux/outside_reads.h): a stream of paths that did not answer
    // fails with ETIMEDOUT, and a folder below that did not answer is not watched.
    explicit LinuxFileEvents(std::shared_ptr<DescriptorPoller> poller = nullptr,
                             std::chrono::milliseconds readDeadline = kOutsideReadDeadline);
    ~LinuxFileEvents() override;

    using FileEvents::createStream;
    Expected<std::unique_ptr<FileEventStream>, Error> createStream(const std::vector<std::string>& paths,
                                                                   FileEventStreamDepth depth, Executor& executor,
                                                                   Callback callback) override;
    // Flushes every stream made here that is still alive (see FileEventStream::flush).
    void flushAll();

private:
    std::shared_ptr<DescriptorPoller> poller_;
    std::chrono::milliseconds readDeadline_;
    std::mutex mutex_;
    std::shared_ptr<Reactor> reactor_;
};

} // namespace zelmar::platform::linux_host
