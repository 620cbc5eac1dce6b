#pragma once

// FSEventsFolderIconObservation: watches one folder, and the parents of its icon files where
// those lie outside it (a folder that is a link), and reports each batch of events as one
// FolderIconChange on the main thread. A batch whose events could not all be read counts as
// metadata and contents. Made on the main thread; cancelling (or destroying) stops the stream, and
// cancelling twice is harmless. There is no restart: an owner that needs other watched paths makes
// a new observation.
//
// Finding the watched paths resolves links, a read of the file system. `create` makes it on the
// calling thread; `createResolving` makes it on a queue of the caller's and starts the stream on
// the main thread once it answered, then reports metadata and contents, for what changed before
// the stream began is not in it. A file system that hangs then holds that queue, not the main thread.

#include "icons/sources/folders/folder_icon_providing.h"
#include "icons/sources/folders/observation/folder_icon_change.h"

#include "platform/files/file_events.h"
#include "platform/files/file_system.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace zelmar {

// The path variants under which events of `url` may be reported: its standardized path and its
// path with every link resolved.
std::set<std::string> resolvedObservationPaths(const Url& url, const platform::FileSystem& files);

// What an observation of a folder watches: the folder's path variants and those of its icon files.
struct FolderIconObservationPaths {
    std::set<std::string> folder;
    std::set<std::string> customIcons;

    static FolderIconObservationPaths resolve(const Url& folderURL, const platform::FileSystem& files);
};

class FSEventsFolderIconObservation final : public FolderIconObservation,
                                            public std::enable_shared_from_this<FSEventsFolderIconObservation> {
public:
    using Callback = std::function<void(FolderIconChange)>;

    // None when the stream cannot be made (logged).
    static std::shared_ptr<FSEventsFolderIconObservation> create(const Url& folderURL, Callback callback,
                                                                 platform::FileEvents& events,
                                                                 const platform::FileSystem& files, Executor& main);
    // The paths resolved on `queue`; what the queue runs holds the file system and the events by
    // value, and the observation weakly. Never none: a stream that cannot be made is logged.
    static std::shared_ptr<FSEventsFolderIconObservation>
    createResolving(const Url& folderURL, Callback callback, std::shared_ptr<platform::FileEvents> events,
                    std::shared_ptr<const platform::FileSystem> files, Executor& queue, Executor& main);
    void cancel() override {
        cancelled_ = true;
        stream_.reset();
    }

    const std::set<std::string>& folderPaths() const { return folderPaths_; }
    // Delivers what the system has queued by now (see FileEventStream::flush).
    void flush() {
        if (stream_) {
            stream_->flush();
        }
    }

private:
    FSEventsFolderIconObservation() = default;
    // Whether the stream started.
    bool start(const Url& folderURL, FolderIconObservationPaths paths, platform::FileEvents& events, Executor& main);
    void deliver(std::size_t reportedCount, const std::vector<platform::FileEvent>& events) const;

    Callback callback_;
    std::string observedPath_;
    std::set<std::string> folderPaths_;
    std::set<std::string> customIconPaths_;
    std::unique_ptr<platform::FileEventStream> stream_;
    bool cancelled_ = false;
};

} // namespace zelmar
