/*
 * Creates and resolves bookmarks through a file-backed implementation over the Linux file system
 * and the World's volume table, adding injected faults and a call log around it. The members are
 * built in order, `volumes_` before the `files_` that uses it, and the mount callback refers to
 * the World, which must outlive this object.
 */
#include "platform/sim/files/sim_bookmarks.h"

#include "platform/linux/linux_file_system.h"
#include "platform/sim/files/world_volumes.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

SimBookmarks::SimBookmarks(World& world)
    : world_(world), volumes_(world, std::make_shared<linux_host::LinuxFileSystem>()),
      files_(volumes_, [&world](const linux_host::BookmarkVolume& volume) {
          return world.volumes().mountKnown(volume.uuid, volume.remountURL).has_value();
      }) {}

Expected<Bytes, Error> SimBookmarks::create(const Url& url, std::uint64_t options, bool includesRemountURL) {
    // Asked before any work, so an injected failure creates no bookmark data.
    if (std::optional<FaultAction> fault = world_.faults().take("Bookmarks.create", url.path())) {
        world_.calls().record("Bookmarks", "create", {url.path()}, fault->error.description);
        return unexpected(std::move(fault->error));
    }
    auto data = files_.create(url, options, includesRemountURL);
    world_.calls().record("Bookmarks", "create", {url.path(), std::to_string(options)},
                          data ? "" : data.error().description);
    return data;
}

Expected<BookmarkResolution, Error> SimBookmarks::resolve(std::span<const std::uint8_t> data, std::uint64_t options) {
    // Resolution comes first because the path that fault rules match is known only from its
    // result. An injected failure thus replaces an outcome already reached, and any mount made on
    // the way stays. A failed resolution has an empty path, which a "*" rule still matches.
    auto resolved = files_.resolve(data, options);
    const std::string path = resolved ? resolved->url.path() : std::string();
    if (std::optional<FaultAction> fault = world_.faults().take("Bookmarks.resolve", path)) {
        world_.calls().record("Bookmarks", "resolve", {std::to_string(options)}, fault->error.description);
        return unexpected(std::move(fault->error));
    }
    // A stale rule is not spent on a resolution that failed, as the left side is tested first.
    if (resolved && world_.faults().take("Bookmarks.stale", path)) {
        resolved->isStale = true;
    }
    world_.calls().record("Bookmarks", "resolve", {std::to_string(options)},
                          resolved ? path : resolved.error().description);
    return resolved;
}

RecordedVolumeInfo SimBookmarks::recordedVolumeInfo(std::span<const std::uint8_t> data) const {
    return files_.recordedVolumeInfo(data);
}

std::optional<bool> SimBookmarks::recordedIsDirectory(std::span<const std::uint8_t> data) const {
    return files_.recordedIsDirectory(data);
}

} // namespace zelmar::platform::sim
