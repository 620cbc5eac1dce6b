#pragma once

// LinuxVolumes: the Volumes facility on Linux. The mount table is /proc/self/mountinfo (each read
// is fresh); volume values come from it, statfs and the links in /dev/disk/by-uuid and by-label.
// Kernel pseudo file systems are left out of the mounted volumes; in the mount table they are
// kept, marked don't-browse like system mounts and mounts with the "x-gvfs-hide" option.
//
// Notices: a watcher thread waits on the mount table (POLLPRI) and, on each change, compares the
// mount points before and after; each new one is posted to the main executor as a mount notice,
// each vanished one as an unmount notice. Linux reports no renames. The thread stops when the
// facility is destroyed, which must happen on the main thread.

#include "platform/files/file_system.h"
#include "platform/files/volumes.h"

#include "foundation/async/executors/executor.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

namespace zelmar::platform::linux_host {

// One line of a mountinfo file.
struct MountInfoEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
    std::string mountOptions;
    std::string superOptions;

    bool operator==(const MountInfoEntry&) const = default;
};

// The entries of mountinfo text, with the octal escapes of paths decoded; malformed lines are
// skipped.
std::vector<MountInfoEntry> parseMountInfo(std::string_view text);

struct LinuxVolumesOptions {
    std::filesystem::path mountInfoPath = "/proc/self/mountinfo";
    std::filesystem::path diskByUUID = "/dev/disk/by-uuid";
    std::filesystem::path diskByLabel = "/dev/disk/by-label";
    // How long `inspect` waits for the status of the volume's folder (an outside read, see
    // platform/linux/outside_reads.h); one that did not answer fails with ETIMEDOUT.
    std::chrono::milliseconds readDeadline = kOutsideReadDeadline;
};

class LinuxVolumes final : public Volumes {
public:
    explicit LinuxVolumes(MainExecutor& mainExecutor, LinuxVolumesOptions options = {});
    ~LinuxVolumes() override;
    LinuxVolumes(const LinuxVolumes&) = delete;
    LinuxVolumes& operator=(const LinuxVolumes&) = delete;

    std::vector<Url> mountedVolumeURLs() const override;
    Expected<VolumeInfo, Error> inspect(const Url& url) const override;
    std::optional<Url> mountPoint(const std::string& path) const override;
    Expected<std::size_t, int> mountCount() const override;
    Expected<std::vector<MountTableEntry>, int> readMounts(std::size_t capacity) const override;
    Signal<const VolumeNotice&>& notices() override { return notices_; }

    // The notices a change from `before` to `after` gives, mounts first.
    static std::vector<VolumeNotice> noticesForChange(const std::set<std::string>& before,
                                                      const std::set<std::string>& after);

private:
    Expected<std::vector<MountInfoEntry>, int> readMountInfo() const;
    void watch();

    MainExecutor& mainExecutor_;
    LinuxVolumesOptions options_;
    Signal<const VolumeNotice&> notices_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int stopEvent_ = -1;
    std::thread watcher_;
};

} // namespace zelmar::platform::linux_host
