#include "foundation/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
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

std::string_view describeFileType(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a special file";
}

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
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

// ".<name>.XXXXXX" beside the target; mkostemp fills in the six characters.
std::string temporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
    constexpr std::size_t kUniqueLength = 6;
    if (name.size() != prefix.size() + kUniqueLength || !name.starts_with(prefix)) {
        return false;
    }
    const std::string_view unique = name.substr(prefix.size());
    return std::all_of(unique.begin(), unique.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The temporary file of one write. It stays locked (flock) until the write is over, through a
// second descriptor that outlives the close reporting write errors, so that
// removeStaleTemporaryFiles tells it from the leftover of a killed writer.
struct LockedTemporary {
    FileDescriptor file;
    FileDescriptor lock;
    fs::path path;
};

Expected<LockedTemporary, Error> createLockedTemporary(const fs::path& folder, const fs::path& target) {
    // A cleaner may take a new file for a leftover in the moment before it is locked; it is then
    // gone when the lock is granted, and another name is tried.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string pattern = (folder / (temporaryPrefix(target) + "XXXXXX")).string();
        FileDescriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!file.valid()) {
            return unexpected(posixError(errno, "create a temporary file for", target));
        }
        FileDescriptor lock(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
        struct stat info {};
        if (!lock.valid() || ::flock(lock.get(), LOCK_EX) != 0 || ::fstat(file.get(), &info) != 0) {
            const int failure = errno;
            ::unlink(pattern.c_str());
            return unexpected(posixError(failure, "lock the temporary file for", target));
        }
        if (info.st_nlink > 0) {
            return LockedTemporary{std::move(file), std::move(lock), pattern};
        }
    }
    return unexpected(posixError(EAGAIN, "create a temporary file for", target));
}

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

Expected<Bytes, Error> readFile(const fs::path& path, std::size_t maxSize) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
    if (!S_ISREG(info.st_mode)) {
        return unexpected(Error::cocoa(
            CocoaError::fileReadCorruptFile,
            fmt::format("“{}” is not a regular file but {}", path.string(), describeFileType(info.st_mode)),
            path.string()));
    }
    const auto tooLarge = [&] {
        return Error::cocoa(CocoaError::fileReadTooLarge,
                            fmt::format("“{}” is larger than {} bytes", path.string(), maxSize), path.string());
    };
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > maxSize) {
        return unexpected(tooLarge());
    }
    // Read straight into the result: room for the stated size and a little more, so that reaching
    // the end takes no copy; files whose size says nothing (kernel files) grow it by chunks.
    constexpr std::size_t kChunk = 64 * 1024;
    Bytes contents(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : kChunk);
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.size()) {
            contents.resize(contents.size() + kChunk);
        }
        const ssize_t count = ::read(fd.get(), contents.data() + filled, contents.size() - filled);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unexpected(posixError(errno, "read", path));
        }
        if (count == 0) {
            contents.resize(filled);
            return contents;
        }
        // Files whose size says nothing or that grow while read stop at the limit too.
        if (static_cast<std::size_t>(count) > maxSize - filled) {
            return unexpected(tooLarge());
        }
        filled += static_cast<std::size_t>(count);
    }
}

Expected<void, Error> writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> contents,
                                          const AtomicWriteOptions& options) {
    const fs::path target = resolvedTarget(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Expected<LockedTemporary, Error> temporary = createLockedTemporary(folder, target);
    if (!temporary) {
        return unexpected(std::move(temporary).error());
    }
    if (auto completed = completeWrite(temporary->file, temporary->path, target, contents, options); !completed) {
        ::unlink(temporary->path.c_str());
        return completed;
    }
    return syncFolder(folder);
}

std::vector<fs::path> removeStaleTemporaryFiles(const fs::path& path) {
    const fs::path target = resolvedTarget(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = temporaryPrefix(target);
    std::vector<fs::path> removed;
    std::error_code status;
    for (fs::directory_iterator entry(folder, status), end; !status && entry != end; entry.increment(status)) {
        const fs::path candidate = entry->path();
        if (!isTemporaryName(candidate.filename().string(), prefix)) {
            continue;
        }
        FileDescriptor fd(::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
            continue;
        }
        // A writer that is alive holds its lock until its rename is done.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        struct stat named {};
        if (::lstat(candidate.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            continue;
        }
        if (::unlink(candidate.c_str()) == 0) {
            removed.push_back(candidate);
        }
    }
    return removed;
}

} // namespace zelmar
