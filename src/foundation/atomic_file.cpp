#include "foundation/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace zelmar {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0644;

Error posixError(int errnum, std::string_view action, const fs::path& path) {
    return Error::posix(errnum, fmt::format("Could not {} “{}”: {}", action, path.string(), std::strerror(errnum)),
                        path.string());
}

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the result, since close can be the call that reports a failed write.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Follows symbolic links so the write replaces the file the link names, not the link.
fs::path resolvedTarget(const fs::path& path) {
    std::error_code error;
    fs::path current = path;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, error)); ++hops) {
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            break;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

Expected<void, Error> writeAll(int fd, std::span<const std::uint8_t> contents, const fs::path& path) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unexpected(posixError(errno, "write", path));
        }
        contents = contents.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

Expected<void, Error> syncFolder(const fs::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return unexpected(posixError(errno, "open the folder", folder));
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        return unexpected(posixError(errno, "flush the folder", folder));
    }
    return {};
}

// Writes, flushes and renames the already created temporary file.
Expected<void, Error> completeWrite(FileDescriptor& fd, const fs::path& temporary, const fs::path& target,
                                    std::span<const std::uint8_t> contents, const AtomicWriteOptions& options) {
    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : kNewFileMode;
    if (::fchmod(fd.get(), mode) != 0) {
        return unexpected(posixError(errno, "set the permissions of", temporary));
    }
    if (auto written = writeAll(fd.get(), contents, temporary); !written) {
        return written;
    }
    if (::fsync(fd.get()) != 0) {
        return unexpected(posixError(errno, "flush", temporary));
    }
    if (fd.close() != 0) {
        return unexpected(posixError(errno, "close", temporary));
    }
    if (options.willRename) {
        options.willRename(temporary);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return unexpected(posixError(errno, "replace", target));
    }
    return {};
}

} // namespace

Expected<Bytes, Error> readFile(const fs::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return unexpected(posixError(errno, "open", path));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return unexpected(posixError(errno, "inspect", path));
    }
    if (S_ISDIR(info.st_mode)) {
        return unexpected(posixError(EISDIR, "read", path));
    }
    Bytes contents;
    contents.reserve(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unexpected(posixError(errno, "read", path));
        }
        if (count == 0) {
            return contents;
        }
        contents.insert(contents.end(), buffer, buffer + count);
    }
}

Expected<void, Error> writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> contents,
                                          const AtomicWriteOptions& options) {
    const fs::path target = resolvedTarget(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return unexpected(posixError(errno, "create a temporary file for", target));
    }
    const fs::path temporary = pattern;
    if (auto completed = completeWrite(fd, temporary, target, contents, options); !completed) {
        ::unlink(temporary.c_str());
        return completed;
    }
    return syncFolder(folder);
}

} // namespace zelmar
