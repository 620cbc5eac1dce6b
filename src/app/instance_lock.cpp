#include "app/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace zelmar::app {

Expected<std::optional<InstanceLock>, Error> InstanceLock::acquire(const std::filesystem::path& file) {
    std::error_code status;
    std::filesystem::create_directories(file.parent_path(), status);
    if (status) {
        return unexpected(
            Error::posix(status.value(), "Could not create the folder of the lock file", file.parent_path().string()));
    }
    // Never through a link: the lock must be this folder's own file.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0) {
        return unexpected(Error::posix(errno, "Could not open the lock file", file.string()));
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK) {
            return std::optional<InstanceLock>();
        }
        return unexpected(Error::posix(error, "Could not lock the lock file", file.string()));
    }
    return std::optional<InstanceLock>(InstanceLock(file, descriptor));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : file_(std::move(other.file_)), descriptor_(std::exchange(other.descriptor_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        file_ = std::move(other.file_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

} // namespace zelmar::app
