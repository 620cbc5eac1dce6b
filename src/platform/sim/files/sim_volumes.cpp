/*
 * Gives the facility's view of the volumes that WorldVolumes keeps, with no table of its own.
 * Listings and notices pass straight through; the two mount table calls also log their result.
 * `inspect` asks three sources in turn: the fault rules, the folder itself through `files_`, and
 * the World's volume table.
 */
#include "platform/sim/files/sim_volumes.h"

#include "platform/sim/files/world_volumes.h"
#include "platform/sim/world.h"

#include <cerrno>

namespace zelmar::platform::sim {

std::vector<Url> SimVolumes::mountedVolumeURLs() const {
    return world_.volumes().mountedVolumeURLs();
}

// The path is standardized first, since the fault rule, the stat and the table lookup share that
// one spelling and the table compares paths as exact strings. Only a faulted call is logged here.
Expected<VolumeInfo, Error> SimVolumes::inspect(const Url& url) const {
    const std::string path = url.standardized().path();
    if (std::optional<FaultAction> fault = world_.faults().take("Volumes.inspect", path)) {
        world_.calls().record("Volumes", "inspect", {path}, fault->error.description);
        return unexpected(std::move(fault->error));
    }
    // Looked at through the file system, which gives up on a folder that hangs.
    if (const Expected<FileStatus, Error> status = files_->stat(path, StatLinks::follow); !status) {
        // ETIMEDOUT passes through unchanged; every other stat failure is reported as ENOENT, so a
        // permission error reads as a missing location.
        return unexpected(status.error().is(ErrorDomain::posix, ETIMEDOUT) ? status.error()
                                                                           : Error::posix(ENOENT, {}, path));
    }
    std::optional<SimVolume> volume = world_.volumes().volumeAt(path);
    if (!volume) {
        // An existing folder that is not itself a mount path is a success with default values, not
        // an error.
        return VolumeInfo{};
    }
    VolumeInfo info;
    info.isVolume = true;
    info.uuid = volume->uuid;
    info.localizedName = volume->name;
    if (volume->remountURL) {
        if (auto remount = Url::parse(*volume->remountURL)) {
            info.remountURL = *remount;
        }
    }
    info.isLocal = volume->local;
    info.isRootFileSystem = path == world_.root().string();
    info.isBrowsable = volume->browsable;
    info.fsTypeName = volume->fsType;
    return info;
}

std::optional<Url> SimVolumes::mountPoint(const std::string& path) const {
    std::vector<std::string> points;
    for (const Url& url : mountedVolumeURLs()) {
        points.push_back(url.path());
    }
    const auto found = longestMountPoint(points, Url::fileURL(path).standardized().path());
    return found ? std::optional<Url>(Url::fileURL(*found, DirectoryHint::isDirectory)) : std::nullopt;
}

Expected<std::size_t, int> SimVolumes::mountCount() const {
    auto count = world_.volumes().mountCount();
    // The log holds either the count or the errno as text: a count of 3 gives "3", a failure with
    // 5 gives "errno 5".
    world_.calls().record("Volumes", "mountCount", {},
                          count ? std::to_string(*count) : "errno " + std::to_string(count.error()));
    return count;
}

Expected<std::vector<MountTableEntry>, int> SimVolumes::readMounts(std::size_t capacity) const {
    auto table = world_.volumes().readMounts(capacity);
    world_.calls().record("Volumes", "readMounts", {std::to_string(capacity)},
                          table ? std::to_string(table->size()) : "errno " + std::to_string(table.error()));
    return table;
}

Signal<const VolumeNotice&>& SimVolumes::notices() {
    return world_.volumes().notices();
}

} // namespace zelmar::platform::sim
