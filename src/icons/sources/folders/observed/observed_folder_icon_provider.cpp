/*
 * Keeps a Directory per path (last snapshot, changes still to read) and an Artwork per request
 * (last icon, whether to draw again), and answers requests from them at once. What is lacking is
 * started on the way: readIfNeeded reads the folder, didRead stores the snapshot and marks
 * artwork, scheduleRenders draws it, and didRender stores the icon and reports it. Change notices
 * enter the same path through handleChange. Completions are checked against the maps, so a late
 * answer for a dropped folder alters no registered entry. The state has no lock, so calls and
 * completions must share one thread.
 */
#include "icons/sources/folders/observed/observed_folder_icon_provider.h"

#include "icons/sources/standardized_path.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cerrno>

namespace zelmar {

namespace {

using C = FolderIconChange;

bool isPlainFolder(const std::optional<FolderIconSnapshot>& snapshot) {
    return snapshot && snapshot->metadata.isPlainFolder();
}

// The folder is no longer there: reading it again cannot help.
bool isMissingFile(const Error& error) {
    return error.is(ErrorDomain::cocoa, CocoaError::fileReadNoSuchFile) ||
           error.is(ErrorDomain::cocoa, CocoaError::fileNoSuchFile) || error.is(ErrorDomain::posix, ENOENT) ||
           error.is(ErrorDomain::posix, ENOTDIR);
}

// The state of the generic folder, which is never read from disk. isDirectory must be set, since
// iconForRequest answers none for a snapshot that is not a directory.
FolderIconSnapshot genericSnapshot() {
    FolderIconSnapshot snapshot;
    snapshot.metadata.isDirectory = true;
    return snapshot;
}

} // namespace

// The handlers need a weak pointer to the provider, which can be had only once a shared pointer
// owns it, so they are installed here and not in the constructor.
std::shared_ptr<ObservedFolderIconProvider> ObservedFolderIconProvider::create(Services services) {
    std::shared_ptr<ObservedFolderIconProvider> provider(new ObservedFolderIconProvider(std::move(services)));
    const std::weak_ptr<ObservedFolderIconProvider> weak = provider;
    provider->services_.volumes->iconDidChange = [weak](const std::string& path) {
        if (const std::shared_ptr<ObservedFolderIconProvider> self = weak.lock()) {
            self->reportIconChange(path);
            self->reportDirectoryChange(path);
        }
    };
    provider->services_.renderer->appearanceDidChange = [weak](const std::set<std::string>& paths) {
        if (const std::shared_ptr<ObservedFolderIconProvider> self = weak.lock()) {
            self->invalidateArtwork(
                [&](const FolderIconRequest& request) { return !request.customLabel && paths.contains(request.path); });
            self->scheduleRenders();
        }
    };
    if (provider->services_.makeFileLabelObservation) {
        provider->fileLabels_ = provider->services_.makeFileLabelObservation([weak] {
            const std::shared_ptr<ObservedFolderIconProvider> self = weak.lock();
            if (!self) {
                return;
            }
            // A change reads folders, which may change the map: walk a copy.
            const std::vector<std::pair<std::string, std::shared_ptr<Directory>>> folders(self->directories_.begin(),
                                                                                          self->directories_.end());
            for (const auto& [path, directory] : folders) {
                self->handleChange(FolderIconChange{C::metadata}, path, directory);
            }
        });
    }
    return provider;
}

ObservedFolderIconProvider::ObservedFolderIconProvider(Services services) : services_(std::move(services)) {
    // At least one render must be allowed: with a limit of 0, scheduleRenders would stop at its
    // first entry, since 0 jobs >= 0, and nothing would be drawn.
    services_.maximumConcurrentRenders = std::max<std::int64_t>(services_.maximumConcurrentRenders, 1);
}

// The owner's callbacks are cleared before removeAllIcons, so that nothing set off by the clean-up
// reaches the owner. Weak pointers to the provider have expired by now, so late completions find
// no provider and do nothing.
ObservedFolderIconProvider::~ObservedFolderIconProvider() {
    if (fileLabels_) {
        fileLabels_->cancel();
    }
    iconDidChange = nullptr;
    genericIconDidChange = nullptr;
    directoryDidChange = nullptr;
    removeAllIcons();
    services_.volumes->iconDidChange = nullptr;
    services_.renderer->appearanceDidChange = nullptr;
}

void ObservedFolderIconProvider::reportIconChange(const std::string& path) {
    if (iconDidChange) {
        iconDidChange(path);
    }
}

void ObservedFolderIconProvider::reportDirectoryChange(const std::string& path) {
    if (directoryDidChange) {
        directoryDidChange(path);
    }
}

void ObservedFolderIconProvider::reportArtwork(const FolderIconRequest& request) {
    if (request.isGeneric) {
        if (genericIconDidChange) {
            genericIconDidChange();
        }
    } else {
        reportIconChange(request.path);
    }
}

std::shared_ptr<ObservedFolderIconProvider::Directory>
ObservedFolderIconProvider::directoryForRequest(const FolderIconRequest& request, const FolderIconLease& access) {
    std::shared_ptr<Directory>& directory = directories_[request.path];
    if (!directory) {
        directory = std::make_shared<Directory>(request.folderURL, access);
        // Filled in as already read and watched: with nothing pending readIfNeeded does not go to
        // disk, and attemptedObservation keeps an observation from being made.
        if (request.isGeneric) {
            directory->snapshot = genericSnapshot();
            directory->pending = {};
            directory->settled = true;
            directory->attemptedObservation = true;
        }
    }
    return directory;
}

std::shared_ptr<ObservedFolderIconProvider::Artwork>
ObservedFolderIconProvider::artworkForRequest(const FolderIconRequest& request) {
    std::shared_ptr<Artwork>& artwork = artwork_[request];
    if (!artwork) {
        artwork = std::make_shared<Artwork>();
    }
    return artwork;
}

// Visible contents matter only to requests in the automatic style, so the artwork map decides
// whether the folder is probed. Call this after artwork was added or removed, as iconForRequest
// and retainIcons do.
void ObservedFolderIconProvider::updateContentsDependency(const std::string& path, Directory& directory) {
    const bool depends = std::any_of(artwork_.begin(), artwork_.end(), [&](const auto& entry) {
        return entry.first.path == path && !entry.first.isGeneric && entry.first.style == FolderIconStyle::automatic;
    });
    if (depends) {
        // Only the step from not observed to observed makes a probe due; otherwise repeated
        // requests would list the folder over and over.
        if (!directory.observesContents) {
            directory.pending.insert(C::contents);
        }
        directory.observesContents = true;
    } else {
        directory.pending.remove(C::contents);
        directory.observesContents = false;
    }
}

// One read runs at a time for a directory. Changes that arrive meanwhile gather in pending, and
// didRead calls this again to fetch them. While a retry is waiting nothing starts, so repeated
// requests cannot cut the pause short.
void ObservedFolderIconProvider::readIfNeeded(const std::string& path, const std::shared_ptr<Directory>& directory) {
    if (directory->isReading || directory->pending.isEmpty() || directory->retry) {
        return;
    }
    FolderIconChange changes = directory->pending;
    // Contents go with each read while they are observed, because handleChange drops contents-only
    // changes for a folder with a pasted image. If a metadata read finds that image gone, the old
    // answer about visible entries may be stale, so a pending 1 is read as 3.
    if (directory->observesContents) {
        changes.insert(C::contents);
    } else {
        changes.remove(C::contents);
    }
    directory->pending = {};
    if (changes.isEmpty()) {
        return;
    }
    directory->isReading = true;
    const std::weak_ptr<ObservedFolderIconProvider> weak = weak_from_this();
    const std::uint64_t revision = directory->locationRevision;
    const bool hadSnapshot = directory->snapshot.has_value();
    // The directory owns the read, so the read's completion may only hold it weakly: a read still running when
    // the provider goes away would otherwise keep both alive for good.
    const std::weak_ptr<Directory> weakDirectory = directory;
    directory->operation =
        services_.read(directory->url, directory->snapshot, changes,
                       [weak, weakDirectory, path, revision, hadSnapshot, changes](FolderIconStateResult result) {
                           const std::shared_ptr<ObservedFolderIconProvider> self = weak.lock();
                           const std::shared_ptr<Directory> folder = weakDirectory.lock();
                           if (self && folder) {
                               self->didRead(path, folder, revision, hadSnapshot, changes, std::move(result));
                           }
                       });
}

void ObservedFolderIconProvider::didRead(const std::string& path, const std::shared_ptr<Directory>& directory,
                                         std::uint64_t revision, bool hadSnapshot, FolderIconChange changes,
                                         FolderIconStateResult result) {
    // Cleared before anything else, or the calls to readIfNeeded below would take the read for
    // still running and do nothing.
    directory->isReading = false;
    directory->operation.reset();
    const auto registered = directories_.find(path);
    // The path alone does not prove that the entry is the same: it may have been dropped and made
    // again while the read ran. Comparing the pointers tells the two apart.
    if (registered == directories_.end() || registered->second != directory) {
        return;
    }
    if (!result && result.error().shouldLog) {
        Loggers::items.error("Could not read folder icon state for %{public}s: %{public}s", path,
                             result.error().description());
    }
    // A location change came during the read, so its result is thrown away, even a failure, and
    // the folder is read afresh. A read begun at revision 0 with one such change since ends here,
    // as 1 != 0.
    if (directory->locationRevision != revision) {
        directory->pending.insert(C::metadata | C::contents);
        readIfNeeded(path, directory);
        return;
    }
    // Failures settle the directory as well; otherwise isIconSettledForRequest would stay false
    // for as long as the folder cannot be read.
    directory->settled = true;
    if (!result) {
        const bool missing = isMissingFile(result.error().underlyingError);
        // A folder that could not be read is watched too, so that a later event on its path can
        // start a new read.
        startObservationIfNeeded(path, directory);
        if (missing) {
            // handleChange has already reported a location change, and without an earlier snapshot
            // there was no known folder to lose, so neither case is reported here.
            if (hadSnapshot && !changes.contains(C::location)) {
                reportDirectoryChange(path);
            }
        } else {
            // A transient failure: what it was to read stays due, and is read again after a pause.
            directory->pending.insert(changes.rawValue);
            scheduleRetry(path, directory);
        }
    } else {
        directory->nextRetry = kFirstReadRetry;
        const std::optional<FolderIconSnapshot> previous = std::move(directory->snapshot);
        directory->snapshot = std::move(*result);
        const FolderIconSnapshot& now = *directory->snapshot;
        // Artwork of a folder with a pasted image is marked after a metadata read even if the
        // metadata compares equal. A read for contents alone does not mark it.
        if (!previous || previous->metadata != now.metadata ||
            (changes.contains(C::metadata) && now.metadata.isPlainFolder() && now.metadata.hasCustomIconImage())) {
            invalidateArtwork([&](const FolderIconRequest& request) { return request.path == path; });
        } else if (previous->hasVisibleContents != now.hasVisibleContents) {
            invalidateArtwork([&](const FolderIconRequest& request) {
                return request.path == path && request.style == FolderIconStyle::automatic;
            });
        }
        // Changes made before the observation began may have gone unseen, so the snapshot just
        // stored may already be old. Once a watch has been made the folder is read a second time;
        // attemptedObservation then makes that pass go on to the renders.
        if (now.metadata.isPlainFolder() && startObservationIfNeeded(path, directory)) {
            directory->pending.insert(C::metadata | C::contents);
            readIfNeeded(path, directory);
            return;
        }
    }
    scheduleRenders();
    // Renders are made only for plain folders, and their completion is what reports. Volumes,
    // files and folders without a snapshot get none, so the owner is told here.
    if (!isPlainFolder(directory->snapshot)) {
        reportIconChange(path);
    }
    readIfNeeded(path, directory);
}

// Doubles the pause for the next failure up to kLongestReadRetry: after d come 2d, 4d and so on,
// until a successful read sets it back. The stored task also marks the back-off as running.
void ObservedFolderIconProvider::scheduleRetry(const std::string& path, const std::shared_ptr<Directory>& directory) {
    const Duration delay = directory->nextRetry;
    directory->nextRetry = std::min(delay * 2, kLongestReadRetry);
    directory->retry = spawn(*services_.main, retryRead(weak_from_this(), directory, path, delay, services_.clock));
}

// The parameters live in the coroutine's frame during the sleep, so they are values and weak
// pointers: provider and directory may both go away meanwhile. The clock is a plain pointer and
// must outlast the sleep.
Task<void> ObservedFolderIconProvider::retryRead(std::weak_ptr<ObservedFolderIconProvider> weak,
                                                 std::weak_ptr<Directory> directory, std::string path, Duration delay,
                                                 Clock* clock) {
    co_await sleepFor(*clock, delay);
    const std::shared_ptr<ObservedFolderIconProvider> self = weak.lock();
    const std::shared_ptr<Directory> folder = directory.lock();
    if (!self || !folder) {
        co_return;
    }
    // Reset before the call, because readIfNeeded returns at once while retry is set.
    folder->retry.reset();
    self->readIfNeeded(path, folder);
}

// True only if this call made a new observation; didRead takes that as the sign to read again. The
// attempt is marked before it is made, so a failed one is not repeated until handleChange clears
// the mark.
bool ObservedFolderIconProvider::startObservationIfNeeded(const std::string& path,
                                                          const std::shared_ptr<Directory>& directory) {
    if (directory->attemptedObservation) {
        return false;
    }
    directory->attemptedObservation = true;
    if (!services_.makeObservation) {
        return false;
    }
    const std::weak_ptr<ObservedFolderIconProvider> weak = weak_from_this();
    const std::weak_ptr<Directory> weakDirectory = directory;
    directory->observation = services_.makeObservation(directory->url, [weak, weakDirectory, path](FolderIconChange c) {
        const std::shared_ptr<ObservedFolderIconProvider> self = weak.lock();
        const std::shared_ptr<Directory> folder = weakDirectory.lock();
        if (self && folder) {
            self->handleChange(c, path, folder);
        }
    });
    return directory->observation != nullptr;
}

void ObservedFolderIconProvider::handleChange(FolderIconChange changes, const std::string& path,
                                              const std::shared_ptr<Directory>& directory) {
    const auto registered = directories_.find(path);
    if (registered == directories_.end() || registered->second != directory) {
        return;
    }
    if (path == kGenericFolderPath) {
        invalidateArtwork([](const FolderIconRequest& request) { return request.isGeneric; });
        scheduleRenders();
        return;
    }
    // Either bit is enough, so the mask is tested directly: for metadata with watch, 9 & 12 is 8
    // and not zero, while contains(12) would want both bits. Clearing attemptedObservation lets
    // the next didRead set up a watch on the new paths.
    if (changes.rawValue & (C::location | C::watch)) {
        if (directory->observation) {
            directory->observation->cancel();
        }
        directory->observation.reset();
        directory->attemptedObservation = false;
    }
    if (changes.contains(C::location)) {
        // The raised count makes didRead discard a read already running, and the snapshot is
        // dropped because it may describe another folder.
        ++directory->locationRevision;
        directory->snapshot.reset();
        directory->pending.insert(C::metadata | C::contents);
        invalidateArtwork([&](const FolderIconRequest& request) { return request.path == path; });
        reportDirectoryChange(path);
    }
    // A change of contents alone is ignored when no artwork depends on it, or when the folder is
    // not plain or has a pasted image. Without a snapshot the last two are not known yet, so the
    // change goes through.
    if (changes == FolderIconChange{C::contents}) {
        if (!directory->observesContents) {
            return;
        }
        if (directory->snapshot &&
            (!directory->snapshot->metadata.isPlainFolder() || directory->snapshot->metadata.hasCustomIconImage())) {
            return;
        }
    }
    if (directory->retry) {
        // New evidence: read now rather than after the back-off.
        directory->retry->cancel();
        directory->retry.reset();
    }
    directory->pending.insert(changes.rawValue);
    readIfNeeded(path, directory);
}

// Only marks artwork; nothing is drawn until scheduleRenders runs. The raised revision makes
// didRender discard a render begun earlier, and the old icon stays in use until a new one arrives.
void ObservedFolderIconProvider::invalidateArtwork(const std::function<bool(const FolderIconRequest&)>& matches) {
    for (auto& [request, artwork] : artwork_) {
        if (matches(request)) {
            ++artwork->revision;
            artwork->needsRender = true;
        }
    }
}

void ObservedFolderIconProvider::scheduleRenders() {
    // A renderer that completes inside render comes back here through didRender; the flag stops a
    // nested walk over the same entries.
    if (isScheduling_) {
        return;
    }
    isScheduling_ = true;
    // The walk starts renders, and a renderer may complete inside its call: walk a copy.
    const std::vector<std::pair<FolderIconRequest, std::shared_ptr<Artwork>>> due(artwork_.begin(), artwork_.end());
    for (const auto& [request, artwork] : due) {
        if (static_cast<std::int64_t>(jobs_.size()) >= services_.maximumConcurrentRenders) {
            break;
        }
        // A running job is left to finish even if its artwork was marked again: its outdated
        // revision leads didRender to start over.
        if (!artwork->needsRender || artwork->job) {
            continue;
        }
        const auto found = directories_.find(request.path);
        if (found == directories_.end() || !isPlainFolder(found->second->snapshot)) {
            continue;
        }
        const std::shared_ptr<Directory>& directory = found->second;
        artwork->needsRender = false;
        const Uuid id = Uuid::random();
        // The job must be listed before render is called: a completion inside the call erases it
        // by id, and its absence afterwards shows that the render is already over.
        jobs_.emplace(id, Job{nullptr, directory->access});
        artwork->job = id;
        const std::weak_ptr<ObservedFolderIconProvider> weak = weak_from_this();
        const std::weak_ptr<Artwork> weakArtwork = artwork;
        const std::weak_ptr<Directory> weakDirectory = directory;
        const std::uint64_t revision = artwork->revision;
        const std::int64_t pixels = artwork->pixelDimension;
        std::shared_ptr<FolderIconRenderingRequest> token = services_.renderer->render(
            request, *directory->snapshot, pixels,
            [weak, id, rendered = request, weakArtwork, weakDirectory, revision,
             pixels](std::optional<ProvidedFolderIcon> icon) {
                if (const std::shared_ptr<ObservedFolderIconProvider> self = weak.lock()) {
                    self->didRender(id, rendered, weakArtwork, weakDirectory, revision, pixels, std::move(icon));
                }
            });
        const auto job = jobs_.find(id);
        if (job == jobs_.end()) {
            continue;
        }
        // No token while the job is still listed means that the render did not start. The artwork
        // counts as settled and is reported, so that nobody goes on waiting for it.
        if (!token) {
            Loggers::items.error("Could not start folder artwork generation for %{public}s", request.path);
            jobs_.erase(job);
            artwork->job.reset();
            artwork->settled = true;
            reportArtwork(request);
            continue;
        }
        job->second.token = std::move(token);
    }
    isScheduling_ = false;
}

// Ends the job whether or not its result is used, then lets scheduleRenders fill the free place.
// The result counts only if both entries are still the registered ones and the artwork still
// belongs to this job.
void ObservedFolderIconProvider::didRender(const Uuid& id, const FolderIconRequest& request,
                                           const std::weak_ptr<Artwork>& weakArtwork,
                                           const std::weak_ptr<Directory>& weakDirectory, std::uint64_t revision,
                                           std::int64_t pixels, std::optional<ProvidedFolderIcon> icon) {
    jobs_.erase(id);
    const std::shared_ptr<Artwork> artwork = weakArtwork.lock();
    const std::shared_ptr<Directory> directory = weakDirectory.lock();
    const auto registeredArtwork = artwork_.find(request);
    const auto registeredDirectory = directories_.find(request.path);
    if (artwork && directory && registeredArtwork != artwork_.end() && registeredArtwork->second == artwork &&
        registeredDirectory != directories_.end() && registeredDirectory->second == directory && artwork->job == id) {
        artwork->job.reset();
        // Both the drawn state and the size must still be wanted. If the render was for 64 pixels
        // and 128 were asked for since, the icon is dropped and drawn again.
        if (artwork->revision == revision && artwork->pixelDimension == pixels) {
            artwork->settled = true;
            if (icon) {
                artwork->icon = std::move(icon);
            }
            reportArtwork(request);
        } else {
            artwork->needsRender = true;
        }
    }
    scheduleRenders();
}

// Never waits for a read or a render; asking is also what starts them. The entries are made first,
// because updateContentsDependency looks for the request in artwork_ and the read depends on what
// it finds.
std::optional<FolderIconLookup> ObservedFolderIconProvider::iconForRequest(const FolderIconRequest& request,
                                                                           const FolderIconLease& access) {
    const std::shared_ptr<Directory> directory = directoryForRequest(request, access);
    const std::shared_ptr<Artwork> artwork = artworkForRequest(request);
    updateContentsDependency(request.path, *directory);
    readIfNeeded(request.path, directory);
    scheduleRenders();
    const std::optional<FolderIconSnapshot>& snapshot = directory->snapshot;
    if (snapshot && snapshot->metadata.isVolume) {
        return services_.volumes->iconForFolder(request.folderURL, std::nullopt, access);
    }
    if (snapshot && (!snapshot->metadata.isDirectory || snapshot->metadata.isApplication)) {
        return std::nullopt;
    }
    if (artwork->icon) {
        return FolderIconLookup::Artwork{*artwork->icon};
    }
    // The flag is true while no snapshot is held, which tells an unread folder from one whose
    // artwork is still to come.
    return FolderIconLookup::Standard{!snapshot.has_value()};
}

bool ObservedFolderIconProvider::isIconSettledForRequest(const FolderIconRequest& request,
                                                         const FolderIconLease& access) {
    const std::optional<FolderIconLookup> answer = iconForRequest(request, access);
    if (answer && answer->isVolume()) {
        (void)services_.volumes->iconForFolder(request.folderURL, std::nullopt, access);
        return services_.volumes->volumeIconProvider().isIconSettledForVolume(request.folderURL);
    }
    const auto found = directories_.find(request.path);
    if (found == directories_.end() || !found->second->settled) {
        return false;
    }
    const std::optional<FolderIconSnapshot>& snapshot = found->second->snapshot;
    // Without a snapshot of a plain folder, as for a file or after a failed first read, there is
    // no render to wait for.
    if (!isPlainFolder(snapshot)) {
        return true;
    }
    const auto artwork = artwork_.find(request);
    return artwork != artwork_.end() && artwork->second->settled;
}

std::optional<bool> ObservedFolderIconProvider::hasCustomFinderFolderIcon(const Url& url) const {
    const auto found = directories_.find(standardizedPath(url));
    if (found == directories_.end() || !found->second->snapshot) {
        return std::nullopt;
    }
    const FolderIconMetadata& metadata = found->second->snapshot->metadata;
    return metadata.isPlainFolder() && metadata.hasCustomIconImage();
}

// Sizes only grow: after 128, a call with 64 changes nothing.
void ObservedFolderIconProvider::preparePixelDimension(std::int64_t pixelDimension, const FolderIconRequest& request) {
    const std::shared_ptr<Artwork> artwork = artworkForRequest(request);
    if (pixelDimension > artwork->pixelDimension) {
        artwork->pixelDimension = pixelDimension;
        artwork->needsRender = true;
        scheduleRenders();
    }
}

void ObservedFolderIconProvider::observeFolder(const Url& folderURL, const FolderIconLease& access) {
    services_.volumes->observeFolder(folderURL, access);
}

// Folders with a custom icon, a label or a custom label are passed over. The predicate collects
// the paths while it marks, and the set merges requests that share one; the generic folder is
// drawn again but has no path to return.
std::set<std::string> ObservedFolderIconProvider::invalidateSystemColorFolders() {
    std::set<std::string> paths;
    invalidateArtwork([&](const FolderIconRequest& request) {
        if (request.customLabel) {
            return false;
        }
        const auto found = directories_.find(request.path);
        if (found == directories_.end() || !isPlainFolder(found->second->snapshot)) {
            return false;
        }
        const FolderIconMetadata& metadata = found->second->snapshot->metadata;
        if (metadata.hasCustomIcon || metadata.labelNumber != 0) {
            return false;
        }
        if (!request.isGeneric) {
            paths.insert(request.path);
        }
        return true;
    });
    scheduleRenders();
    paths.merge(services_.volumes->invalidateSystemColorFolders());
    return paths;
}

// A path without a directory entry still goes on to the volumes. Passing both bits keeps
// handleChange from taking its contents-only way out.
void ObservedFolderIconProvider::invalidateFolder(const std::string& path) {
    const std::string normalized = standardizedPath(path);
    if (const auto found = directories_.find(normalized); found != directories_.end()) {
        handleChange(FolderIconChange{C::metadata | C::contents}, normalized, found->second);
    }
    services_.volumes->invalidateFolder(normalized);
}

// Directories are kept by path and artwork by request, so a folder stays while one request for it
// is left, even if artwork in another style goes.
void ObservedFolderIconProvider::retainIcons(const std::unordered_set<FolderIconRequest>& requests) {
    std::set<std::string> kept;
    for (const FolderIconRequest& request : requests) {
        kept.insert(request.path);
    }
    std::erase_if(directories_, [&](auto& entry) {
        if (kept.contains(entry.first)) {
            return false;
        }
        Directory& directory = *entry.second;
        if (directory.observation) {
            directory.observation->cancel();
        }
        if (directory.operation) {
            directory.operation->cancel();
        }
        if (directory.retry) {
            directory.retry->cancel();
        }
        return true;
    });
    std::erase_if(artwork_, [&](auto& entry) {
        if (requests.contains(entry.first)) {
            return false;
        }
        if (entry.second->job) {
            // The token is null while render is still being called. The job itself stays in jobs_
            // until didRender removes it, so it still counts towards the limit.
            if (const auto job = jobs_.find(*entry.second->job); job != jobs_.end() && job->second.token) {
                job->second.token->cancel();
            }
        }
        return true;
    });
    // Runs after the artwork was removed, since a folder may just have lost its last automatic
    // request and then needs no more probing.
    for (auto& [path, directory] : directories_) {
        updateContentsDependency(path, *directory);
        readIfNeeded(path, directory);
    }
    services_.renderer->retainFolders(kept);
    services_.volumes->retainIcons(requests);
}

void ObservedFolderIconProvider::removeAllIcons() {
    // An empty set leaves no directory, so the loop in retainIcons that could start new reads has
    // nothing to walk.
    retainIcons({});
    services_.volumes->removeAllIcons();
}

} // namespace zelmar
