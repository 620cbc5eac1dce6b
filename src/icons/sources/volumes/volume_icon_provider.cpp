/*
 * Loads volume icons in the background and keeps one state per standardized volume path.
 * `iconForVolume` starts a load when the state asks for one and returns at once with the image it
 * has; `didLoad` later stores the result and notifies. Invalidating or pruning cancels a running
 * load, and a result is accepted only from the load its state still holds.
 */
#include "icons/sources/volumes/volume_icon_provider.h"

#include "icons/sources/icon_files.h"
#include "icons/sources/standardized_path.h"

#include "foundation/logging/loggers.h"

#include <cerrno>

namespace zelmar {

namespace {

// The largest side a volume icon is decoded at: the largest icon drawn, magnified twice.
constexpr int kVolumeIconPixels = 1024;

} // namespace

VolumeIconProvider::~VolumeIconProvider() {
    removeAllVolumes();
}

VolumeIconProvider::LoadImage
VolumeIconProvider::loadCustomVolumeIcon(std::shared_ptr<const platform::FileSystem> files,
                                         std::shared_ptr<const platform::ImageCodec> codec, Executor& workQueue,
                                         Executor& main) {
    return [files, codec, &workQueue, &main](const Url& url, std::function<void(Result)> completion) {
        auto load = std::make_shared<VolumeIconLoad>();
        const std::string iconPath = url.appendingPathComponent(".VolumeIcon.icns").path();
        workQueue.post([load, files, codec, iconPath, &main, completion = std::move(completion)]() mutable {
            // Cancellation is checked here to spare the file read, and again on the main executor,
            // where it decides whether the completion runs.
            if (load->isCancelled()) {
                return;
            }
            // Starts as success without an image; a missing file (ENOENT) leaves it so, while
            // other read errors replace it.
            Result result = std::optional<Image>();
            if (Expected<Bytes, Error> bytes = readIconFile(*files, iconPath, kLargestVolumeIconFile); !bytes) {
                if (!bytes.error().is(ErrorDomain::posix, ENOENT)) {
                    result = unexpected(bytes.error());
                }
            } else if (Expected<Image, Error> image = codec->decodeIcon(*bytes, kVolumeIconPixels);
                       image && !image->representations().empty()) {
                result = std::optional(std::move(*image));
            } else {
                result = unexpected(Error::cocoa(CocoaError::fileReadCorruptFile, {}, iconPath));
            }
            main.post([load, result = std::move(result), completion = std::move(completion)]() mutable {
                if (!load->isCancelled()) {
                    completion(std::move(result));
                }
            });
        });
        return load;
    };
}

std::optional<Image> VolumeIconProvider::iconForVolume(const Url& url, const FolderIconLease& access) {
    const std::string path = standardizedPath(url);
    // Creates the state on first lookup, with `needsRefresh` true, so that a load starts.
    State& state = states_[path];
    if (state.needsRefresh) {
        // Stays false after a failed load too: there is no retry until `invalidateVolume`.
        state.needsRefresh = false;
        // The lease is kept in the state while the load runs; `didLoad` gives it up.
        state.access = access;
        // Expires with the provider, so a late completion does not touch `this`.
        const std::weak_ptr<bool> alive = alive_;
        // The completion must name its own load, but the handle exists only once `loadImage_`
        // returns; this shared box carries it over.
        auto load = std::make_shared<std::shared_ptr<VolumeIconLoad>>();
        *load = loadImage_(url, [this, alive, path, load](Result result) {
            if (alive.lock()) {
                didLoad(path, *load, std::move(result));
            }
        });
        state.load = *load;
    }
    return state.image;
}

void VolumeIconProvider::didLoad(const std::string& path, const std::shared_ptr<VolumeIconLoad>& load, Result result) {
    const auto found = states_.find(path);
    // Comparing handles rejects a late result after an invalidation or a newer load, even though
    // the path is still known.
    if (found == states_.end() || found->second.load != load || (load && load->isCancelled())) {
        return;
    }
    State& state = found->second;
    state.load.reset();
    state.access.reset();
    if (result) {
        // A success without an image clears the earlier icon; a failure keeps it.
        state.image = std::move(*result);
    } else {
        Loggers::items.error("Could not load custom volume icon for %{public}s: %{public}s", path,
                             result.error().debugDescription());
    }
    // Also called after a failure, as the icon is now settled. The load was released above, so
    // `isIconSettledForVolume` already answers true here.
    if (iconDidChange) {
        iconDidChange(path);
    }
}

bool VolumeIconProvider::isIconSettledForVolume(const Url& url) const {
    const auto found = states_.find(standardizedPath(url));
    return found == states_.end() || found->second.image || !found->second.load;
}

void VolumeIconProvider::invalidateVolume(const std::string& path) {
    const auto found = states_.find(standardizedPath(path));
    // An unknown path needs nothing: its first lookup loads anyway.
    if (found == states_.end()) {
        return;
    }
    if (found->second.load) {
        found->second.load->cancel();
        found->second.load.reset();
    }
    found->second.needsRefresh = true;
}

void VolumeIconProvider::retainVolumes(const std::set<std::string>& paths) {
    std::erase_if(states_, [&](auto& entry) {
        if (paths.contains(entry.first)) {
            return false;
        }
        if (entry.second.load) {
            // Cancelled before the state goes, so a pending completion is not delivered.
            entry.second.load->cancel();
        }
        return true;
    });
}

void VolumeIconProvider::removeAllVolumes() {
    retainVolumes({});
}

} // namespace zelmar
