/*
 * Shared helpers behind the file system interface: they build POSIX errors, judge whether items
 * lie on a disk and own a lock's descriptor. FileSystem::pathsOnDisk passes its own no-follow stat
 * to pathsFoundOnDisk, which puts each status to liesOnDisk and so its device to deviceHasDisk.
 * FileLock alone holds state here.
 */
#include "platform/files/file_system.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace zelmar::platform {

Error posixError(int errnum) {
    // The sign test is needed for 0, which glibc's strerrorname_np also names; an unknown number
    // gets null, so both end as EIO.
    if (errnum <= 0 || ::strerrorname_np(errnum) == nullptr) {
        errnum = EIO;
    }
    return Error::posix(errnum);
}

bool deviceHasDisk(std::uint64_t device) {
    // Block devices have a major number; the file systems without one (network, FUSE, in memory,
    // overlays) do not.
    return major(device) != 0;
}

bool liesOnDisk(const FileStatus& status) {
    return !S_ISLNK(status.mode) && deviceHasDisk(status.device);
}

std::vector<std::string>
pathsFoundOnDisk(const std::vector<std::string>& paths,
                 const std::function<Expected<FileStatus, Error>(const std::string& path)>& lstat) {
    std::vector<std::string> onDisk;
    for (const std::string& path : paths) {
        const Expected<FileStatus, Error> status = lstat(path);
        if (!status || !liesOnDisk(*status)) {
            // Stops rather than skips: if the second of three paths is a link, only the first is
            // answered and the third gets no lstat.
            break;
        }
        onDisk.push_back(path);
    }
    return onDisk;
}

std::vector<std::string> FileSystem::pathsOnDisk(const std::string& root, const std::vector<std::string>& paths) const {
    (void)root;
    return pathsFoundOnDisk(paths, [this](const std::string& path) { return stat(path, StatLinks::noFollow); });
}

bool isFolder(const FileSystem& files, const std::string& path) {
    const Expected<FileStatus, Error> status = files.stat(path, StatLinks::follow);
    return status && S_ISDIR(status->mode);
}

Error unansweredReadError(std::chrono::milliseconds deadline) {
    return Error::posix(ETIMEDOUT,
                        "The file did not answer within " +
                            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(deadline).count()) +
                            " seconds.");
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this test, moving a lock onto itself would close its descriptor and lose the lock.
    if (this != &other) {
        (void)release();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

Expected<void, Error> FileLock::release() {
    // Cleared before the close, so a later release or the destructor finds -1 and cannot close a
    // number since reused.
    const int descriptor = std::exchange(descriptor_, -1);
    if (descriptor >= 0 && ::close(descriptor) != 0) {
        return unexpected(posixError(errno));
    }
    return {};
}

} // namespace zelmar::platform
