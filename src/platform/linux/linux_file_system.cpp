/*
 * Carries out file system reads and changes on Linux system calls and std::filesystem, with
 * failures returned as POSIX errors. The public methods largely wrap a free function or lambda
 * that does the blocking work: answeredWithin runs reads and changedWithin runs changes, both
 * under the deadline given at construction, with a prepared answer for when it passes. The work
 * captures its arguments by value, so it does not depend on the caller's variables. lockFile is
 * different: it makes its calls directly, because its result is an open descriptor that holds the
 * lock.
 */
#include "platform/linux/linux_file_system.h"

#include "platform/files/reads_in_place.h"

#include "foundation/atomic_file.h"
#include "platform/linux/linux_extended_attributes.h"
#include "platform/linux/outside_reads.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

namespace fs = std::filesystem;

// Reads errno, so it must be called straight after the failed call, before anything that could
// overwrite it.
Expected<void, Error> failure() {
    return unexpected(posixError(errno));
}

// A bare name such as "x" has an empty parent path, which open would refuse; "." names the same
// folder. The parent of "/" is "/" itself.
std::string parentOf(const std::string& path) {
    const auto parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

enum class FolderFlush { flushed, unflushed };

// A folder's new or removed entry is durable only once the folder itself is flushed.
void syncFolder(const std::string& folder) {
    // A folder that cannot be opened or flushed is passed over: the entry has already been made,
    // so the caller still reports success.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The folder and its missing parents; each new entry flushed with its parent unless `flush` says not.
Expected<void, Error> makeFolders(const std::string& path, FolderFlush flush) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? Expected<void, Error>{} : unexpected(posixError(ENOTDIR));
    }
    const std::string parent = parentOf(path);
    // Ends the recursion at "/" and ".", which are their own parents. For /a/b/c with only /a
    // present, the calls go up to /a, then make b and flush /a, then make c and flush /a/b.
    if (parent != path) {
        if (auto made = makeFolders(parent, flush); !made) {
            return made;
        }
    }
    // EEXIST is accepted because another process may have made the folder since the stat above.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        return failure();
    }
    if (flush == FolderFlush::flushed) {
        syncFolder(parent);
    }
    return {};
}

FileTime fileTime(const struct statx_timestamp& stamp) {
    return FileTime{stamp.tv_sec, stamp.tv_nsec};
}

// The C calls take a path up to its first NUL, which would name another item than the one given:
// such a path names no item at all.
bool namesNoItem(std::string_view path) {
    return path.find('\0') != std::string_view::npos;
}

Expected<FileStatus, Error> statNow(const std::string& path, StatLinks links) {
    struct statx info {};
    const int flags = links == StatLinks::noFollow ? AT_SYMLINK_NOFOLLOW : 0;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return unexpected(posixError(errno));
    }
    FileStatus status;
    status.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    status.inode = info.stx_ino;
    status.mode = info.stx_mode;
    status.owner = info.stx_uid;
    status.size = static_cast<std::int64_t>(info.stx_size);
    status.change = fileTime(info.stx_ctime);
    status.modification = fileTime(info.stx_mtime);
    // Not every file system records a birth time; the kernel clears this bit when it has none, and
    // `birth` then stays unset.
    if ((info.stx_mask & STATX_BTIME) != 0) {
        status.birth = fileTime(info.stx_btime);
    }
    return status;
}

Expected<std::string, Error> readLinkNow(const std::string& path) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        return unexpected(posixError(errno));
    }
    // readlink writes no terminating NUL and returns the length, so the buffer is cut to it: a
    // target of "../x" leaves 4 characters.
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

std::string resolvingSymlinksNow(const std::string& path) {
    std::error_code error;
    // Resolves the part of the path that exists and appends the rest, so an item not made yet
    // still gets a path. An error, such as a loop of links, gives back the path unchanged.
    const auto resolved = fs::weakly_canonical(fs::path(path), error);
    if (error) {
        return path;
    }
    std::string text = resolved.string();
    if (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

NameLimit nameMaxNow(const std::string& folder) {
    // pathconf returns -1 both for a failure and for no limit, and sets errno only for the
    // failure. Clearing it first makes {-1, 0} mean no limit.
    errno = 0;
    const long result = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return NameLimit{result, errno};
}

Expected<std::vector<std::string>, Error> listDirectoryNow(const std::string& path) {
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) {
        return unexpected(posixError(errno));
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // starts at zero and is saved before closedir can change it.
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    const int readError = errno;
    ::closedir(directory);
    if (readError != 0) {
        return unexpected(posixError(readError));
    }
    return names;
}

Expected<Bytes, Error> readWholeFile(const std::string& path, std::size_t maxSize) {
    // Opening a FIFO without a writer would block; the kind is checked on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return unexpected(posixError(errno));
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const int kindError = S_ISDIR(opened.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return unexpected(posixError(kindError));
    }
    Bytes contents;
    std::uint8_t chunk[8192];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            const int readError = errno;
            ::close(fd);
            return unexpected(posixError(readError));
        }
        if (count == 0) {
            break;
        }
        // Checked before appending, so a file of exactly `maxSize` bytes is accepted. With a limit
        // of 10000, reads of 8192 and 1808 bytes fit and one more byte fails with EFBIG. Counting
        // what is read also covers a file that grows meanwhile.
        if (contents.size() + static_cast<std::size_t>(count) > maxSize) {
            ::close(fd);
            return unexpected(posixError(EFBIG));
        }
        contents.insert(contents.end(), chunk, chunk + count);
    }
    ::close(fd);
    return contents;
}

// At most `capacity` bytes of the attribute's value, or with no capacity as many zero bytes as its
// length: read into a buffer of the call's own, which outlives a caller that gave it up.
Expected<Bytes, Error> extendedAttributeNow(const std::string& path, const std::string& hostName,
                                            std::size_t capacity) {
    // A zero capacity makes getxattr report only the length: a 32-byte value gives 32 zero bytes
    // here. A capacity of 16 would fail with ERANGE, never return a cut value.
    Bytes value(capacity);
    const ssize_t length =
        ::getxattr(path.c_str(), hostName.c_str(), value.empty() ? nullptr : value.data(), value.size());
    if (length < 0) {
        return unexpected(posixError(errno));
    }
    value.resize(static_cast<std::size_t>(length));
    return value;
}

} // namespace

LinuxFileSystem::LinuxFileSystem(std::chrono::milliseconds readDeadline) : readDeadline_(readDeadline) {}

// The return type is deduced, so this definition has to stand above the methods that call it.
// `unanswered` has the type of the call's own result and is what the caller gets when the deadline
// passes.
template <class Call>
auto LinuxFileSystem::answeredWithin(const std::string& path, Call call, decltype(call()) unanswered) const {
    return readWithin(path, readDeadline_, std::move(call), std::move(unanswered));
}

Expected<FileStatus, Error> LinuxFileSystem::stat(const std::string& path, StatLinks links) const {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return answeredWithin(
        path, [path, links] { return statNow(path, links); }, unexpected(unanswered()));
}

Expected<std::string, Error> LinuxFileSystem::readLink(const std::string& path) const {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return answeredWithin(
        path, [path] { return readLinkNow(path); }, unexpected(unanswered()));
}

std::string LinuxFileSystem::resolvingSymlinks(const std::string& path) const {
    if (namesNoItem(path)) {
        return path;
    }
    return answeredWithin(
        path, [path] { return resolvingSymlinksNow(path); }, path);
}

NameLimit LinuxFileSystem::nameMax(const std::string& folder) const {
    // The error number keeps a timeout apart from {-1, 0}, which means the folder has no limit.
    return answeredWithin(
        folder, [folder] { return nameMaxNow(folder); }, NameLimit{-1, ETIMEDOUT});
}

Expected<std::vector<std::string>, Error> LinuxFileSystem::listDirectory(const std::string& path) const {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return answeredWithin(
        path, [path] { return listDirectoryNow(path); }, unexpected(unanswered()));
}

std::vector<std::string> LinuxFileSystem::pathsOnDisk(const std::string& root,
                                                      const std::vector<std::string>& paths) const {
    if (namesNoItem(root)) {
        return {};
    }
    // One deadline covers the whole batch. The lambda uses statNow rather than stat, which would
    // start another bounded read for each path. Without an answer the result is empty, as if
    // nothing was found.
    return answeredWithin(root,
                          [paths] {
                              return pathsFoundOnDisk(
                                  paths, [](const std::string& path) { return statNow(path, StatLinks::noFollow); });
                          },
                          {});
}

Expected<Bytes, Error> LinuxFileSystem::readFile(const std::string& path, std::size_t maxSize) const {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    // A kept answer is returned without touching the disk. Otherwise the outcome, failure or
    // contents, is handed to ReadsInPlace together with the limit it was read under.
    if (std::optional<Expected<Bytes, Error>> kept = ReadsInPlace::keptRead(path, maxSize)) {
        return *std::move(kept);
    }
    Expected<Bytes, Error> answer = answeredWithin(
        path, [path, maxSize] { return readWholeFile(path, maxSize); }, unexpected(unanswered()));
    ReadsInPlace::keep(path, maxSize, answer);
    return answer;
}

Expected<std::size_t, Error> LinuxFileSystem::getExtendedAttribute(const std::string& path, const std::string& name,
                                                                   std::span<std::uint8_t> buffer) const {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    const Expected<Bytes, Error> value = answeredWithin(
        path,
        [path, hostName = LinuxExtendedAttributes::hostName(name), capacity = buffer.size()] {
            return extendedAttributeNow(path, hostName, capacity);
        },
        unexpected(unanswered()));
    if (!value) {
        return unexpected(value.error());
    }
    // An empty buffer asks for the length only, and `value` then holds just zero bytes to count.
    // Otherwise the value fits, because the buffer's size was the capacity of the read.
    if (buffer.empty()) {
        return value->size();
    }
    std::copy(value->begin(), value->end(), buffer.begin());
    return value->size();
}

Error LinuxFileSystem::unanswered() const {
    return unansweredRead(readDeadline_);
}

// The deadline for reads bounds changes too, but a change that did not answer gets an error of its
// own.
template <class Call> Expected<void, Error> LinuxFileSystem::changedWithin(const std::string& path, Call call) {
    return writeWithin(path, readDeadline_, std::move(call), unexpected(unansweredWrite(readDeadline_)));
}

Expected<void, Error> LinuxFileSystem::rename(const std::string& from, const std::string& to) {
    if (namesNoItem(from) || namesNoItem(to)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(
        from, [from, to] { return ::rename(from.c_str(), to.c_str()) == 0 ? Expected<void, Error>{} : failure(); });
}

Expected<void, Error> LinuxFileSystem::renameExclusive(const std::string& from, const std::string& to) {
    if (namesNoItem(from) || namesNoItem(to)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(from, [from, to]() -> Expected<void, Error> {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return {};
        }
        // These errors can mean that the kernel or the file system lacks RENAME_NOREPLACE, so
        // another way is tried. Others, such as EEXIST for a taken name, are final.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return failure();
        }
        struct stat info {};
        if (::lstat(from.c_str(), &info) != 0) {
            return failure();
        }
        // Folders cannot be hard-linked, so they need the placeholder. lstat keeps a link to a
        // folder on the linking side, where the link itself is moved.
        return S_ISDIR(info.st_mode) ? renameIntoPlaceholder(from, to) : renameByLinking(from, to);
    });
}

Expected<void, Error> LinuxFileSystem::renameByLinking(const std::string& from, const std::string& to) {
    // link() refuses a taken name, so the destination is never replaced.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return failure();
    }
    // Until this succeeds the item has both names. If it fails the new name is taken away again,
    // and errno is saved first because the second unlink may change it.
    if (::unlink(from.c_str()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.c_str());
        return unexpected(posixError(unlinkError));
    }
    return {};
}

Expected<void, Error> LinuxFileSystem::renameIntoPlaceholder(const std::string& from, const std::string& to) {
    // mkdir claims the name or fails with EEXIST; rename then only ever replaces our own empty
    // folder, and fails with ENOTEMPTY if something was put into it meanwhile.
    if (::mkdir(to.c_str(), 0700) != 0) {
        return failure();
    }
    // Renaming a folder onto an empty one is allowed and replaces it, so the placeholder's mode
    // does not last. On failure rmdir removes the placeholder only while it is empty, so anything
    // put into it stays.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int renameError = errno;
        ::rmdir(to.c_str());
        return unexpected(posixError(renameError));
    }
    return {};
}

Expected<void, Error> LinuxFileSystem::makeDirectory(const std::string& path, mode_t mode) {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(path, [path, mode]() -> Expected<void, Error> {
        // Unlike makeDirectories, this fails with EEXIST for a folder that is already there and
        // with ENOENT when the parent is missing. The umask applies to `mode`.
        if (::mkdir(path.c_str(), mode) != 0) {
            return failure();
        }
        syncFolder(parentOf(path));
        return {};
    });
}

Expected<void, Error> LinuxFileSystem::makeDirectories(const std::string& path) {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(path, [path] { return makeFolders(path, FolderFlush::flushed); });
}

Expected<void, Error> LinuxFileSystem::makeTransientDirectories(const std::string& path) {
    return changedWithin(path, [path] { return makeFolders(path, FolderFlush::unflushed); });
}

Expected<void, Error> LinuxFileSystem::removeDirectory(const std::string& path) {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(path, [path] { return ::rmdir(path.c_str()) == 0 ? Expected<void, Error>{} : failure(); });
}

Expected<void, Error> LinuxFileSystem::unlink(const std::string& path) {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(path, [path] { return ::unlink(path.c_str()) == 0 ? Expected<void, Error>{} : failure(); });
}

Expected<void, Error> LinuxFileSystem::removeItem(const std::string& path) {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(path, [path]() -> Expected<void, Error> {
        std::error_code error;
        // Removes a folder with all it holds, and a link without its target. An item that does not
        // exist is no error, unlike for unlink and removeDirectory.
        fs::remove_all(fs::path(path), error);
        if (error) {
            return unexpected(posixError(error.value()));
        }
        return {};
    });
}

namespace {

// Copies one regular file into a name it claims with O_EXCL; a failed copy removes its own file.
Expected<void, Error> copyRegularFile(const std::string& from, const std::string& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        return unexpected(posixError(errno));
    }
    struct stat status {};
    int failure = ::fstat(source, &status) == 0 ? 0 : errno;
    // O_EXCL fails with EEXIST when the name is taken, even by a dangling link. The source's
    // permission bits are passed on, less the umask.
    const int destination =
        failure != 0 ? -1 : ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777);
    // Returns before the cleanup below, which must not unlink a file that this call did not
    // create.
    if (failure == 0 && destination < 0) {
        failure = errno;
        ::close(source);
        return unexpected(posixError(failure));
    }
    char buffer[65536];
    while (failure == 0) {
        const ssize_t count = ::read(source, buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            // An interrupted read leaves `failure` at zero, so the loop tries again; another error
            // ends it.
            failure = errno == EINTR ? 0 : errno;
            continue;
        }
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next step
        // starts at offset 40000 with 25536 left.
        for (ssize_t written = 0; written < count && failure == 0;) {
            const ssize_t step = ::write(destination, buffer + written, static_cast<std::size_t>(count - written));
            if (step < 0) {
                failure = errno == EINTR ? 0 : errno;
            } else {
                written += step;
            }
        }
    }
    ::close(source);
    // close can report a write error that the file system held back, so it counts as a failed copy
    // unless an earlier error is already kept.
    if (destination >= 0 && ::close(destination) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        if (destination >= 0) {
            ::unlink(to.c_str());
        }
        return unexpected(posixError(failure));
    }
    return {};
}

// The copy of `from` as `to`, as `copyItem` says.
Expected<void, Error> copyItemNow(const std::string& from, const std::string& to) {
    std::error_code error;
    const fs::file_status source = fs::symlink_status(fs::path(from), error);
    if (error) {
        return unexpected(posixError(error.value()));
    }
    if (fs::is_regular_file(source)) {
        return copyRegularFile(from, to);
    }
    // Devices, sockets and FIFOs are refused before anything is created at the destination.
    if (!fs::is_symlink(source) && !fs::is_directory(source)) {
        return unexpected(posixError(ENOTSUP));
    }
    // The link or the top folder claims the destination name atomically, so an item that appears
    // meanwhile is never copied into or over; only a folder this call made is removed again.
    if (fs::is_symlink(source)) {
        fs::copy_symlink(fs::path(from), fs::path(to), error);
        return error ? Expected<void, Error>(unexpected(posixError(error.value()))) : Expected<void, Error>{};
    }
    // create_directory returns false without an error when the folder already exists, which is
    // reported as EEXIST. A new folder takes its attributes from the source folder.
    if (!fs::create_directory(fs::path(to), fs::path(from), error)) {
        return unexpected(posixError(error ? error.value() : EEXIST));
    }
    fs::copy(fs::path(from), fs::path(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        // The cleanup has its own error code so that the reason for the failed copy is the one
        // returned.
        std::error_code cleanup;
        fs::remove_all(fs::path(to), cleanup);
        return unexpected(posixError(error.value()));
    }
    return {};
}

} // namespace

Expected<void, Error> LinuxFileSystem::copyItem(const std::string& from, const std::string& to) {
    if (namesNoItem(from) || namesNoItem(to)) {
        return unexpected(posixError(EINVAL));
    }
    return changedWithin(to, [from, to] { return copyItemNow(from, to); });
}

Expected<void, Error> LinuxFileSystem::writeAtomically(const std::string& path, const Bytes& contents) {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    // The bytes are copied once into shared ownership: the work does not depend on the caller's
    // buffer, and copying the lambda does not copy them again.
    return changedWithin(path, [path, contents = std::make_shared<const Bytes>(contents)]() -> Expected<void, Error> {
        auto written = writeFileAtomically(path, *contents, givenUpReplacesNothing());
        if (!written) {
            return unexpected(posixError(static_cast<int>(written.error().code)));
        }
        return {};
    });
}

Expected<std::optional<FileLock>, Error> LinuxFileSystem::lockFile(const std::string& path) {
    if (namesNoItem(path)) {
        return unexpected(posixError(EINVAL));
    }
    // O_NOFOLLOW makes a link at the path fail instead of being opened, and O_NONBLOCK keeps the
    // open from waiting on a special file. A newly made file is open to its owner only.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (descriptor < 0) {
        return unexpected(posixError(errno));
    }
    FileLock file(descriptor);
    // A file that another user could have placed or linked elsewhere is never trusted with the lock.
    struct stat status {};
    errno = 0;
    if (::fstat(descriptor, &status) != 0 || status.st_uid != ::getuid() || !S_ISREG(status.st_mode) ||
        status.st_nlink != 1) {
        // errno was cleared above, so zero here means that fstat worked and the owner, kind or
        // link count was refused, which becomes EACCES.
        const int errnum = errno != 0 ? errno : EACCES;
        (void)file.release();
        return unexpected(posixError(errnum));
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int errnum = errno;
        (void)file.release();
        // An empty optional means that the lock is held elsewhere, which is no error. flock
        // belongs to the opened file, so a second lockFile in the same process gets this answer
        // too while the first lock is held.
        if (errnum == EWOULDBLOCK) {
            return std::optional<FileLock>();
        }
        return unexpected(posixError(errnum));
    }
    return std::optional<FileLock>(std::move(file));
}

} // namespace zelmar::platform::linux_host
