#pragma once

// SimVolumes: the Volumes facility of the simulated Mac, a view of WorldVolumes. The startup disk
// is the World's root; volume values come from the World's table, so they agree with the mount
// table and the notices. Locations that do not exist fail like the system's (POSIX ENOENT); one
// that does not answer fails with ETIMEDOUT.

#include "platform/files/file_system.h"
#include "platform/files/volumes.h"

#include <memory>

namespace zelmar::platform::sim {

class World;

class SimVolumes final : public Volumes {
public:
    // `files`: where an inspected folder is looked at; one that does not answer within its read
    // deadline fails with ETIMEDOUT.
    SimVolumes(World& world, std::shared_ptr<const FileSystem> files) : world_(world), files_(std::move(files)) {}

    std::vector<Url> mountedVolumeURLs() const override;
    Expected<VolumeInfo, Error> inspect(const Url& url) const override;
    std::optional<Url> mountPoint(const std::string& path) const override;
    Expected<std::size_t, int> mountCount() const override;
    Expected<std::vector<MountTableEntry>, int> readMounts(std::size_t capacity) const override;
    Signal<const VolumeNotice&>& notices() override;

private:
    World& world_;
    std::shared_ptr<const FileSystem> files_;
};

} // namespace zelmar::platform::sim
