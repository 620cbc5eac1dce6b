#include "dock/mirror/availability/dock_bundle_event_stream.h"

#include "dock/mirror/string_list_description.h"

#include "foundation/logging/loggers.h"

#include <filesystem>
#include <utility>

namespace zelmar {
std::vector<platform::FileEvent>
ZelmarVekDockBundleEventStream::deliveredBatch(std::size_t reportedCount, std::vector<platform::FileEvent> events) {
    if (events.size() > reportedCount) {
        events.resize(reportedCount);
    }
    if (events.size() != reportedCount) {
        Loggers::dock.error("Dock bundle event stream returned %{public}ld events instead of %{public}ld",
                            static_cast<long>(events.size()), static_cast<long>(reportedCount));
        events.push_back({"/", platform::FileEventFlag::userDropped});
    }
    return events;
}

std::vector<std::string> ZelmarVekDockBundleEventStream::watchedFolders(const std::set<std::string>& paths) {
    namespace fs = std::filesystem;
    std::set<std::string> folders(paths.begin(), paths.end());
    for (const std::string& root : paths) {
        std::error_code error;
        fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, error);
        for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            if (folders.size() >= kDockBundleWatchedFolderLimit) {
                return {folders.begin(), folders.end()};
            }
            std::error_code status;
            if (entry->is_symlink(status) || !entry->is_directory(status)) {
                entry.disable_recursion_pending();
                continue;
            }
            folders.insert(entry->path().string());
            if (entry.depth() + 1 >= kDockBundleWatchedDepth) {
                entry.disable_recursion_pending();
            }
        }
    }
    return {folders.begin(), folders.end()};
}

std::shared_ptr<ZelmarVekDockBundleEventStream>
ZelmarVekDockBundleEventStream::create(std::shared_ptr<platform::FileEvents> fileEvents,
                                       const std::set<std::string>& paths, Executor& queue,
                                       DockBundleEventHandler onEvents) {
    std::shared_ptr<ZelmarVekDockBundleEventStream> stream(
        new ZelmarVekDockBundleEventStream(std::move(fileEvents), paths, queue, std::move(onEvents)));
    if (!stream->watch()) {
        Loggers::dock.error("Could not create Dock bundle event stream for %{public}s",
                            stringListDescription({paths.begin(), paths.end()}));
        return nullptr;
    }
    return stream;
}

bool ZelmarVekDockBundleEventStream::watch() {
    const std::vector<std::string> folders = watchedFolders(paths_);
    auto created = fileEvents_->createStream(
        folders, queue_, [weak = weak_from_this()](std::size_t reported, std::vector<platform::FileEvent> events) {
            if (const auto self = weak.lock()) {
                self->deliver(reported, std::move(events));
            }
        });
    if (!created) {
        return false;
    }
    std::unique_ptr<platform::FileEventStream> replaced;
    const std::lock_guard lock(mutex_);
    if (!stopped_) {
        replaced = std::exchange(handle_, std::move(*created));
        watched_ = {folders.begin(), folders.end()};
    }
    return true;
}

void ZelmarVekDockBundleEventStream::deliver(std::size_t reportedCount, std::vector<platform::FileEvent> events) {
    namespace Flag = platform::FileEventFlag;
    bool grew = false;
    {
        const std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        for (const platform::FileEvent& event : events) {
            grew = grew || ((event.flags & Flag::isDir) != 0 && (event.flags & (Flag::created | Flag::renamed)) != 0 &&
                            !watched_.contains(event.path) && watched_.size() < kDockBundleWatchedFolderLimit);
        }
    }
    onEvents_(deliveredBatch(reportedCount, std::move(events)));
    if (grew) {
        watch();
    }
}

DockBundleStreamFactory ZelmarVekDockBundleEventStream::factory(std::shared_ptr<platform::FileEvents> fileEvents,
                                                                Executor& queue) {
    return [fileEvents = std::move(fileEvents),
            &queue](const std::set<std::string>& paths,
                    DockBundleEventHandler onEvents) -> std::shared_ptr<ZelmarVekDockBundleStreamAccess> {
        return create(fileEvents, paths, queue, std::move(onEvents));
    };
}

ZelmarVekDockBundleEventStream::~ZelmarVekDockBundleEventStream() {
    stop();
}

void ZelmarVekDockBundleEventStream::stop() {
    // Taken under the lock, so that two racing stops end the system stream once.
    std::unique_ptr<platform::FileEventStream> handle;
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    handle = std::move(handle_);
}

} // namespace zelmar
