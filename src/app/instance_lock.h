#pragma once

// InstanceLock: an exclusive lock on a file, held by one process at a time for as long as the
// value lives. Programs use it to claim a folder (the settings, the simulated Mac's disk) before
// they touch it.
//
// - `acquire` creates the file (and its folder) when missing and takes an advisory lock on it
//   without waiting. Another process that holds it makes the answer none; a file that cannot be
//   opened or locked is an error.
// - The kernel drops the lock when the process ends, however it ends, so a crash never leaves a
//   folder claimed. The descriptor is closed on exec, so helper programs do not inherit the lock.
// - The lock belongs to one open file: a second `acquire` of the same file in the same process
//   finds it held.

#include "foundation/error.h"
#include "foundation/expected.h"

#include <filesystem>
#include <optional>

namespace zelmar::app {

class InstanceLock {
public:
    static Expected<std::optional<InstanceLock>, Error> acquire(const std::filesystem::path& file);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    const std::filesystem::path& file() const { return file_; }

private:
    InstanceLock(std::filesystem::path file, int descriptor) : file_(std::move(file)), descriptor_(descriptor) {}

    std::filesystem::path file_;
    int descriptor_ = -1;
};

} // namespace zelmar::app
