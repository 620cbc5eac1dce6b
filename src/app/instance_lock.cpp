#include "app/instance_lock.h"

#include <utility>

namespace zelmar::app {

Expected<std::optional<InstanceLock>, Error> InstanceLock::acquire(platform::linux_host::LinuxFileSystem& files,
                                                                   const std::filesystem::path& file) {
    // A lock lasts no longer than the system runs, so its folder need not wait for the disk.
    if (Expected<void, Error> made = files.makeTransientDirectories(file.parent_path().string()); !made) {
        return unexpected(Error::posix(made.error().code, "Could not create the folder of the lock file",
                                       file.parent_path().string()));
    }
    Expected<std::optional<platform::FileLock>, Error> locked = files.lockFile(file.string());
    if (!locked) {
        return unexpected(Error::posix(locked.error().code, "Could not lock the lock file", file.string()));
    }
    if (!*locked) {
        return std::optional<InstanceLock>();
    }
    return std::optional<InstanceLock>(InstanceLock(file, std::move(**locked)));
}

} // namespace zelmar::app
