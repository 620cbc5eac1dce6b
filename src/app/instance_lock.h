#pragma once

// InstanceLock: an exclusive lock on a file, held by one process at a time for as long as the
// value lives. Programs use it to claim a folder (the settings, the simulated Mac's disk) before
// they touch it.
//
// - `acquire` creates the file (and its folder, unflushed: a lock outlives no restart) when missing
//   and takes the file system's lock on it (`FileSystem::lockFile`) without waiting. Another
//   process that holds it makes the answer none; a file that cannot be opened or locked, a link, or
//   a file that is not the real user's own regular file with one link is an error naming the file.
// - The kernel drops the lock when the process ends, however it ends, so a crash never leaves a
//   folder claimed. The descriptor is closed on exec, so helper programs do not inherit the lock.
// - The lock belongs to one open file: a second `acquire` of the same file in the same process
//   finds it held.

#include "platform/linux/linux_file_system.h"

#include "foundation/error.h"
#include "foundation/expected.h"

#include <filesystem>
#include <optional>

namespace zelmar::app {

class InstanceLock {
public:
    static Expected<std::optional<InstanceLock>, Error> acquire(platform::linux_host::LinuxFileSystem& files,
                                                                const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }

private:
    InstanceLock(std::filesystem::path file, platform::FileLock lock)
        : file_(std::move(file)), lock_(std::move(lock)) {}

    std::filesystem::path file_;
    platform::FileLock lock_;
};

} // namespace zelmar::app
