/*
 * Turns the file-system events for one folder into change values for a callback. The folder's path
 * variants are worked out first, either at once (create) or on a queue (createResolving); start
 * then opens one stream over them, and deliver folds a batch into one value. The stream's handler
 * and the queued steps hold the observation weakly, so they do not keep it alive once its owner
 * lets go.
 */
#include "icons/sources/folders/observation/fsevents_folder_icon_observation.h"

#include "icons/sources/standardized_path.h"

#include "foundation/logging/loggers.h"

#include <vector>

namespace zelmar {

// The file system's link resolution keeps the part of a path past its last existing folder as
// written, so a folder that is gone still has its real parent's variant.
std::set<std::string> resolvedObservationPaths(const Url& url, const platform::FileSystem& files) {
    // The set folds equal variants into one. If /a/link leads to /b, then /a/link/x gives
    // /a/link/x and /b/x; without links a single path is left.
    return {standardizedPath(url), standardizedPath(Url::fileURL(files.resolvingSymlinks(url.path())))};
}

FolderIconObservationPaths FolderIconObservationPaths::resolve(const Url& folderURL,
                                                               const platform::FileSystem& files) {
    FolderIconObservationPaths paths;
    paths.folder = resolvedObservationPaths(folderURL, files);
    for (const char* name : {"Icon\r", ".VolumeIcon.icns"}) {
        paths.customIcons.merge(
            resolvedObservationPaths(folderURL.appendingPathComponent(name, DirectoryHint::notDirectory), files));
    }
    return paths;
}

std::shared_ptr<FSEventsFolderIconObservation>
FSEventsFolderIconObservation::create(const Url& folderURL, Callback callback, platform::FileEvents& events,
                                      const platform::FileSystem& files, Executor& main) {
    // A shared pointer must own the object before start runs, since start takes weak_from_this for
    // the stream's handler.
    std::shared_ptr<FSEventsFolderIconObservation> observation(new FSEventsFolderIconObservation());
    observation->callback_ = std::move(callback);
    if (!observation->start(folderURL, FolderIconObservationPaths::resolve(folderURL, files), events, main)) {
        return nullptr;
    }
    return observation;
}

std::shared_ptr<FSEventsFolderIconObservation> FSEventsFolderIconObservation::createResolving(
    const Url& folderURL, Callback callback, std::shared_ptr<platform::FileEvents> events,
    std::shared_ptr<const platform::FileSystem> files, Executor& queue, Executor& main) {
    std::shared_ptr<FSEventsFolderIconObservation> observation(new FSEventsFolderIconObservation());
    observation->callback_ = std::move(callback);
    const std::weak_ptr<FSEventsFolderIconObservation> weak = observation;
    queue.post([weak, folderURL, events = std::move(events), files = std::move(files), &main]() mutable {
        FolderIconObservationPaths paths = FolderIconObservationPaths::resolve(folderURL, *files);
        main.post([weak, folderURL, events = std::move(events), paths = std::move(paths), &main]() mutable {
            const std::shared_ptr<FSEventsFolderIconObservation> self = weak.lock();
            // A cancel before this point found no stream to reset, so the flag is what keeps one
            // from being opened afterwards.
            if (!self || self->cancelled_ || !self->start(folderURL, std::move(paths), *events, main)) {
                return;
            }
            self->callback_(FolderIconChange{FolderIconChange::metadata | FolderIconChange::contents});
        });
    });
    return observation;
}

bool FSEventsFolderIconObservation::start(const Url& folderURL, FolderIconObservationPaths paths,
                                          platform::FileEvents& events, Executor& main) {
    observedPath_ = standardizedPath(folderURL);
    folderPaths_ = std::move(paths.folder);
    customIconPaths_ = std::move(paths.customIcons);
    std::set<std::string> watched = folderPaths_;
    // The closing slash keeps /a/linked/x from counting as inside /a/link. The root has its slash
    // already; adding another would give //, and its own icon files would seem to lie outside.
    const std::string& inside = observedPath_ == "/" ? "/" : observedPath_ + "/";
    for (const std::string& icon : customIconPaths_) {
        // An icon file that is itself a link, say to /c/Icon, adds /c to the watched paths. One
        // inside the folder adds nothing, as the folder is watched already.
        if (!icon.starts_with(inside)) {
            watched.insert(standardizedPath(Url::fileURL(icon).deletingLastPathComponent()));
        }
    }
    const std::weak_ptr<FSEventsFolderIconObservation> weak = weak_from_this();
    Expected<std::unique_ptr<platform::FileEventStream>, Error> stream =
        events.createStream(std::vector<std::string>(watched.begin(), watched.end()), main,
                            [weak](std::size_t count, std::vector<platform::FileEvent> batch) {
                                // The lock also keeps the observation alive through deliver, as
                                // the callback may make its owner let go of it.
                                if (const std::shared_ptr<FSEventsFolderIconObservation> self = weak.lock()) {
                                    self->deliver(count, batch);
                                }
                            });
    if (!stream) {
        Loggers::items.error("Could not create folder icon event stream for %{public}s", folderURL.path());
        return false;
    }
    stream_ = std::move(*stream);
    return true;
}

void FSEventsFolderIconObservation::deliver(std::size_t reportedCount,
                                            const std::vector<platform::FileEvent>& events) const {
    // Nothing is reported once cancel has reset the stream, even if a batch still comes in.
    if (!stream_) {
        return;
    }
    if (events.size() != reportedCount) {
        Loggers::items.error("Folder icon event stream returned %{public}ld events instead of %{public}ld for "
                             "%{public}s",
                             static_cast<long>(events.size()), static_cast<long>(reportedCount), observedPath_);
        callback_(FolderIconChange{FolderIconChange::metadata | FolderIconChange::contents});
        return;
    }
    FolderIconChange change;
    for (const platform::FileEvent& reported : events) {
        const FolderIconFileSystemEvent event = FolderIconFileSystemEvent::make(reported.path, reported.flags);
        for (const std::string& folder : folderPaths_) {
            // Values are joined by bits: contents (2) from one event and metadata (1) from another
            // give a single callback with 3. All path variants are tried, since an event may carry
            // any of them.
            change.insert(folderIconChange(event, folder, customIconPaths_).rawValue);
        }
    }
    if (!change.isEmpty()) {
        callback_(change);
    }
}

} // namespace zelmar
