#pragma once

// FSEventsFolderIconObservation: watches one folder, and the parents of its icon files where
// those lie outside it (a folder that is a link), and reports each batch of events as one
// FolderIconChange on the main thread. A batch whose events could not all be read counts as
// metadata and contents. Made on the main thread; cancelling (or destroying) stops the stream, and
// cancelling twice is harmless. There is no restart: an owner that needs other watched paths makes
// a new observation.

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

class FSEventsFolderIconObservation final : public FolderIconObservation {
public:
    using Callback = std::function<void(FolderIconChange)>;

    // None when the stream cannot be made (logged).
    static std::shared_ptr<FSEventsFolderIconObservation> create(const Url& folderURL, Callback callback,
                                                                 platform::FileEvents& events,
                                                                 const platform::FileSystem& files, Executor& main);
    void cancel() override { stream_.reset(); }

    const std::set<std::string>& folderPaths() const { return folderPaths_; }
    // Delivers what the system has queued by now (see FileEventStream::flush).
    void flush() {
        if (stream_) {
            stream_->flush();
        }
    }

private:
    FSEventsFolderIconObservation() = default;
    void deliver(std::size_t reportedCount, const std::vector<platform::FileEvent>& events) const;

    Callback callback_;
    std::string observedPath_;
    std::set<std::string> folderPaths_;
    std::set<std::string> customIconPaths_;
    std::unique_ptr<platform::FileEventStream> stream_;
};

} // namespace zelmar
