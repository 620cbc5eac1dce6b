#pragma once

// WorldVolumes: the simulated Mac's volumes. The startup disk is the World's root; every other
// volume is mounted at Volumes/<name> in the root. Unmounting keeps a volume's files aside (in the
// root's hidden ".sim/volumes" folder) and mounting it again brings them back, so bookmarks made
// on a volume find their files once it returns.
//
// - `mount`, `unmount` and `rename` change the table at once and post the workspace notice the
//   system would (a rename carries the old location too). A volume that is known but not mounted
//   can be mounted again by name, UUID or remount URL (`mountKnown`), as bookmark resolution and
//   the Finder do.
// - The mount table answers like getfsstat: the startup disk, a device file system, then the
//   mounted volumes. Tests can fail the count or the read with an errno (`failMountCount`,
//   `failMountRead`, each once) or make the next read fill the whole buffer with other mounts
//   (`fillNextMountReadWithOtherMounts`).
// - `postNotice` delivers a notice as given, for notices without a location.
// Main thread only, except the queries, which are safe from any thread.

#include "platform/files/volumes.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::platform::sim {

class World;

struct SimVolume {
    std::string name;
    std::optional<std::string> uuid = std::nullopt;
    // The Mac type name: "apfs", "hfs", "msdos", "smbfs", "nfs" …
    std::string fsType = "apfs";
    bool local = true;
    bool browsable = true;
    std::optional<std::string> remountURL = std::nullopt;
    // "/dev/disk4s1" for disks, "//server/Share" for shares; made up from the name when empty.
    std::string mountedFrom = {};

    bool operator==(const SimVolume&) const = default;
};

class WorldVolumes {
public:
    explicit WorldVolumes(World& world);

    static constexpr std::string_view kStartupDiskName = "Macintosh HD";
    static constexpr std::string_view kStartupDiskUUID = "7C8A1F3E-2B4D-4E6F-9A0B-1C2D3E4F5A6B";

    // The volume's root in the World.
    Expected<Url, Error> mount(SimVolume volume);
    Expected<Url, Error> mountKnown(const std::optional<std::string>& uuid, const std::optional<Url>& remountURL);
    Expected<void, Error> unmount(const std::string& name);
    Expected<Url, Error> rename(const std::string& name, const std::string& newName);
    void postNotice(VolumeNotice notice);

    void failMountCount(int errnum);
    void failMountRead(int errnum);
    void fillNextMountReadWithOtherMounts();

    // Queries.
    std::vector<SimVolume> mounted() const;
    std::optional<SimVolume> volumeAt(const std::string& path) const;
    std::filesystem::path mountPath(const SimVolume& volume) const;
    std::vector<Url> mountedVolumeURLs() const;
    Expected<std::size_t, int> mountCount();
    Expected<std::vector<MountTableEntry>, int> readMounts(std::size_t capacity);

    Signal<const VolumeNotice&>& notices() { return notices_; }

private:
    SimVolume startupDisk() const;
    std::filesystem::path storagePath(const SimVolume& volume) const;
    void post(VolumeNotice notice);

    World& world_;
    mutable std::mutex mutex_;
    std::vector<SimVolume> mounted_;
    std::vector<SimVolume> known_;
    std::optional<int> countErrno_;
    std::optional<int> readErrno_;
    bool fillNextRead_ = false;
    Signal<const VolumeNotice&> notices_;
};

} // namespace zelmar::platform::sim
