/*
 * Leads from a volume item to a usable URL of its volume's root, in three stages. The caller's
 * task first checks that the item has a source at all, then mounts the remount address if there is
 * one, and finally posts a job to the worker and suspends. On the worker, AccessSearch tries the
 * item's bookmarks in order and falls back to scanning the mounted volumes. Each candidate is
 * probed, and compared with the saved volume where one is known. Task and worker share one
 * cancellation flag, which the task sets and the worker polls between steps.
 */
#include "items/volumes/volume_access_mounter.h"

#include "foundation/async/cancellation_handler.h"
#include "foundation/async/continuation.h"
#include "foundation/logging/loggers.h"
#include "model/items/errors/cancellation_error.h"
#include "model/items/errors/item_action_error.h"
#include "model/items/optional_url.h"

namespace zelmar {

namespace {

// One search for a volume item's volume, on the worker thread.
struct AccessSearch {
    // Borrowed, like the item and the flag, so a search must not outlive the call that built it;
    // resolveAccessURL keeps it on its stack.
    const VolumeAccessMounter& mounter;
    const PaletteItem& item;
    // Empty when the item's volume has neither a UUID nor a remount address that parses. Bookmarks
    // are then accepted on any volume root, and the mounted volumes are not scanned.
    std::optional<VolumeReference> saved;
    const MountCancellationFlag& flag;

    // A failure, or the cancellation error when the flag was set meanwhile.
    Expected<Url, Error> checked(Expected<Url, Error> result) const {
        // Only a success is replaced. A failure keeps its own error even when the flag is set, so
        // the log still names the cause.
        if (result && flag.isCancelled()) {
            return unexpected(Error::cancelled());
        }
        return result;
    }

    // The volume under `url`, read while access to it is claimed.
    std::optional<VolumeReference> probe(const Url& url) const {
        // `start` may be unset, which counts as not started. `stop` is called only after a start
        // that returned true, so claims stay balanced, and only after the reference was read.
        const bool started = mounter.access.start && mounter.access.start(url);
        std::optional<VolumeReference> found = mounter.volumeProbe.reference(url);
        if (started) {
            mounter.access.stop(url);
        }
        return found;
    }

    bool isSaved(const Url& url) const {
        const std::optional<VolumeReference> found = probe(url);
        return found && (!saved || saved->identifiesSameVolume(*found));
    }

    // The item's own bookmark goes first. The mount bookmark joins only where paths work without
    // bookmarks, and only if it differs: own A with mount A gives [A], own A with mount B gives
    // [A, B]. Dropping the duplicate avoids resolving, and perhaps mounting, twice.
    std::vector<Bytes> candidates() const {
        std::vector<Bytes> data;
        if (item.bookmark) {
            data.push_back(*item.bookmark);
        }
        const std::optional<Bytes>& mountBookmark = item.volume ? item.volume->mountBookmark : std::nullopt;
        if (mountBookmark && mounter.bookmarks.canAccessPathsWithoutBookmarks &&
            std::find(data.begin(), data.end(), *mountBookmark) == data.end()) {
            data.push_back(*mountBookmark);
        }
        return data;
    }

    // Mounting resolution is used when the item has no remount address; otherwise the share was
    // mounted beforehand and plain resolution is enough. A security-scoped URL is requested
    // exactly when paths need bookmarks.
    Expected<Url, Error> resolve(const Bytes& candidate, bool usesMountingResolution) const {
        if (usesMountingResolution) {
            return mounter.resolveMountBookmark(candidate, !mounter.bookmarks.canAccessPathsWithoutBookmarks);
        }
        auto found = mounter.bookmarks.resolve(candidate);
        return found ? Expected<Url, Error>(found->url) : Expected<Url, Error>(unexpected(found.error()));
    }

    // The first candidate that leads to the saved volume's root, a cancellation, or nothing.
    std::optional<Expected<Url, Error>> throughBookmarks(bool usesMountingResolution) const {
        // The flag is read before each candidate and again by `checked` afterwards, because
        // resolving can block for long. An error held in the result is always a cancellation;
        // ordinary failures end as an empty result, which lets the caller go on.
        for (const Bytes& candidate : candidates()) {
            if (flag.isCancelled()) {
                return unexpected(Error::cancelled());
            }
            Expected<Url, Error> resolved = checked(resolve(candidate, usesMountingResolution));
            if (!resolved) {
                Loggers::items.error("Could not resolve access bookmark for volume %{public}s: %{public}@", item.path,
                                     resolved.error());
                // A cancellation, whether from the flag or from the resolver itself, ends the
                // search, so that no later candidate is mounted.
                if (isCancellationError(resolved.error())) {
                    return resolved;
                }
                continue;
            }
            if (isSaved(*resolved)) {
                return resolved;
            }
            Loggers::items.error("Resolved volume root %{public}s does not match saved volume %{public}s",
                                 resolved->path(), item.path);
        }
        return std::nullopt;
    }

    // Makes a fresh bookmark of the mounted root and resolves it at once. The URL that comes out
    // of the bookmark is the answer, not `mounted`, since the bare path is not enough here.
    Expected<Url, Error> restoredAccess(const Url& mounted) const {
        auto data = mounter.bookmarks.create(mounted);
        if (!data) {
            return unexpected(std::move(data).error());
        }
        auto resolution = mounter.bookmarks.resolve(*data);
        if (!resolution) {
            return unexpected(std::move(resolution).error());
        }
        return checked(resolution->url);
    }

    // `saved` must hold a value, as it is dereferenced without a check; resolveAccessURL returns
    // earlier when it is empty.
    Expected<Url, Error> amongMountedVolumes() const {
        // Tells two failures apart: if no mounted volume matches, the answer is volumeMountFailed;
        // if one matches but access to it cannot be restored, it is authorizationRequired.
        bool restoreAttempted = false;
        for (const Url& mounted : mounter.volumeProbe.mountedURLs()) {
            if (flag.isCancelled()) {
                return unexpected(Error::cancelled());
            }
            const std::optional<VolumeReference> found = probe(mounted);
            if (!found || !saved->identifiesSameVolume(*found)) {
                continue;
            }
            if (mounter.bookmarks.canAccessPathsWithoutBookmarks) {
                return mounted;
            }
            restoreAttempted = true;
            Expected<Url, Error> restored = restoredAccess(mounted);
            if (!restored) {
                Loggers::items.error("Could not restore access to mounted volume %{public}s: %{public}@",
                                     mounted.path(), restored.error());
                if (isCancellationError(restored.error())) {
                    return restored;
                }
                continue;
            }
            // Probed again because the bookmark was resolved on its own and may have led to
            // another place than `mounted`.
            if (isSaved(*restored)) {
                return restored;
            }
            Loggers::items.error("Restored access URL %{public}s does not match saved volume %{public}s",
                                 restored->path(), item.path);
        }
        return unexpected(
            toError(restoreAttempted ? ItemActionError::authorizationRequired : ItemActionError::volumeMountFailed));
    }
};

Task<Expected<Url, Error>> resolveOnWorker(VolumeAccessMounter mounter, PaletteItem item, std::optional<Url> remountURL,
                                           std::shared_ptr<MountCancellationFlag> flag) {
    const auto submit = [&](Continuation<Expected<Url, Error>> waiter) {
        // The job holds copies and a shared flag because it runs on another thread. The coroutine
        // stays suspended until the job resumes the waiter, so `worker` must be set and must run
        // what it is given.
        mounter.worker->post([mounter, item, usesMounting = !remountURL.has_value(), flag, waiter] {
            waiter.resume(mounter.resolveAccessURL(item, usesMounting, *flag));
        });
    };
    co_return co_await withCheckedContinuation<Expected<Url, Error>>(submit);
}

Task<Expected<Url, Error>> mountForAccess(VolumeAccessMounter mounter, PaletteItem item) {
    // Stored text that does not parse counts as no address, which switches the worker to mounting
    // resolution.
    const std::optional<Url> remountURL = urlFromStoredText(item.volume ? item.volume->remountURLString : std::nullopt);
    if (remountURL) {
        Expected<void, Error> mounted = co_await mounter.mountNetworkVolume(*remountURL);
        if (!mounted) {
            co_return unexpected(std::move(mounted).error());
        }
        if (currentTaskIsCancelled()) {
            co_return unexpected(Error::cancelled());
        }
    }
    // Shared because the cancellation handler and the worker's job both hold it.
    auto flag = std::make_shared<MountCancellationFlag>();
    const auto onCancel = [flag] { flag->cancel(); };
    Expected<Url, Error> found =
        co_await withCancellationHandler(mounter.mountThroughBookmarks(item, remountURL, flag), onCancel);
    // The worker may have answered just before the caller gave up; its URL is then dropped.
    if (found && currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    co_return found;
}

Task<Expected<Url, Error>> mountLogged(VolumeAccessMounter mounter, PaletteItem item) {
    if (currentTaskIsCancelled()) {
        co_return unexpected(Error::cancelled());
    }
    // Takes the same setting as `candidates`, so a mount bookmark counts as a source only where it
    // would be tried.
    if (!hasVolumeMountSource(item, mounter.bookmarks.canAccessPathsWithoutBookmarks)) {
        Loggers::items.error(
            "Cannot mount volume for access at %{public}s because its mounting or access reference is unavailable",
            item.path);
        co_return unexpected(toError(ItemActionError::operationUnavailable));
    }
    Expected<Url, Error> mounted = co_await mountForAccess(mounter, item);
    if (!mounted && isCancellationError(mounted.error())) {
        Loggers::items.info("Mount for access cancelled for volume %{public}s: %{public}@", item.path, mounted.error());
    } else if (!mounted) {
        Loggers::items.error("Could not mount volume for access at %{public}s: %{public}@", item.path, mounted.error());
    }
    co_return mounted;
}

} // namespace

bool hasVolumeMountSource(const PaletteItem& item, bool admitsMountBookmark) {
    if (item.kind != PaletteItemKind::volume) {
        return false;
    }
    return item.bookmark.has_value() || (item.volume && urlFromStoredText(item.volume->remountURLString)) ||
           (admitsMountBookmark && item.volume && item.volume->mountBookmark);
}

std::optional<VolumeReference> matchableSavedVolume(const std::optional<VolumeReference>& volume) {
    if (volume && (volume->uuid || urlFromStoredText(volume->remountURLString))) {
        return volume;
    }
    return std::nullopt;
}

// The mounter is copied into the coroutine, so the task does not depend on this object staying
// alive.
Task<Expected<Url, Error>> VolumeAccessMounter::mount(PaletteItem item) const {
    return mountLogged(*this, std::move(item));
}

Task<Expected<Url, Error>>
VolumeAccessMounter::mountThroughBookmarks(PaletteItem item, std::optional<Url> remountURL,
                                           std::shared_ptr<MountCancellationFlag> flag) const {
    return resolveOnWorker(*this, std::move(item), std::move(remountURL), std::move(flag));
}

Expected<Url, Error> VolumeAccessMounter::resolveAccessURL(const PaletteItem& item, bool usesMountingResolution,
                                                           const MountCancellationFlag& flag) const {
    if (flag.isCancelled()) {
        return unexpected(Error::cancelled());
    }
    const AccessSearch search{*this, item, matchableSavedVolume(item.volume), flag};
    if (std::optional<Expected<Url, Error>> found = search.throughBookmarks(usesMountingResolution)) {
        return std::move(*found);
    }
    if (flag.isCancelled()) {
        return unexpected(Error::cancelled());
    }
    // Without a recognisable saved volume, the mounted ones cannot be told apart.
    if (!search.saved) {
        return unexpected(toError(ItemActionError::volumeMountFailed));
    }
    return search.amongMountedVolumes();
}

} // namespace zelmar
