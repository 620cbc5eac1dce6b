#pragma once

// FileSystem: the POSIX calls that file moves, replacements and their recovery rely on, with the
// semantics those callers need and nothing more. Every operation is synchronous, blocks on the
// disk and is safe from any thread.
//
// - Failures are POSIX-domain errors carrying errno, with no path or other user info, so callers
//   can compare them by symbolic constant (ENOENT, EEXIST, EXDEV …).
// - `stat` reports the birth time where the file system keeps one (statx) and zero elsewhere.
// - `rename` is rename(2): it replaces a file, a link or an empty folder at the destination and
//   fails with EISDIR, ENOTDIR, ENOTEMPTY or EEXIST where the two kinds differ or the folder there
//   has contents. Only callers that mean to replace what is there use it.
// - `renameExclusive` never replaces anything at the destination: it fails with EEXIST (or
//   ENOTEMPTY) when a name is taken and with EXDEV across devices. Where the kernel or file system
//   lacks an exclusive rename it falls back to link-and-unlink for files and to claiming the name
//   with an empty placeholder folder for folders; neither fallback can overwrite a user's item.
// - `writeAtomically` leaves the old or the new contents after a crash (temporary file, fsync,
//   rename, fsync of the folder). `makeDirectory` flushes the parent folder, so a folder it made
//   survives a power loss once it returns.
// - `readFile` reads regular files only. It opens without blocking and checks the opened file, so
//   a FIFO or a device swapped in at the path cannot hang or flood it: a folder fails with EISDIR,
//   anything else that is not a regular file with EINVAL, and more than `maxSize` bytes with EFBIG.
// - The reads (`stat`, `readLink`, `resolvingSymlinks`, `nameMax`, `listDirectory`, `readFile`,
//   `getExtendedAttribute`) of an item on a file system that hangs (a network or FUSE folder) do
//   not hold their caller, nor a quit, for ever: one that has not ended within the host's read
//   deadline (`kOutsideReadDeadline` unless the host says otherwise) fails with ETIMEDOUT
//   (`resolvingSymlinks` answers the path as given, `nameMax` -1 with ETIMEDOUT) and is left to
//   end on its own, unwaited for (foundation/async/executors/outside_calls.h). While it waits, a
//   read of its path or of a path below it fails so at once. On the main thread a read waits a
//   quarter of a second at most, so that no first read of a folder that hangs stalls the program.
//   While the program quits, such a read ends within a moment.
// - `nameMax` answers pathconf(_PC_NAME_MAX) as the call gives it: the result and errno.
// - `getExtendedAttribute` is one getxattr call, following a final link, on the attribute's
//   macOS name (stored as the host names it, see ExtendedAttributes): with an empty buffer it
//   answers the size, else it fills the buffer and answers the length read.
// - `lockFile` takes an exclusive advisory lock (flock) on a file it opens read-write, creating it
//   with mode 0600, never following a link in the last component and never waiting on a special
//   file. It uses only a regular file of the real user with a single link; anything else fails
//   with a POSIX error and nothing is held. A lock held elsewhere answers no lock, not an error. The kernel drops the
//   lock when its holder's process ends, so a crashed holder never blocks a later one.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace zelmar::platform {

// How long a read of the file system waits for it before it gives it up: far longer than any
// file a caller reads takes from a disk.
inline constexpr std::chrono::milliseconds kOutsideReadDeadline{15'000};

struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;

    bool operator==(const FileTime&) const = default;
    auto operator<=>(const FileTime&) const = default;
};

struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;
    // The owner's user ID.
    std::uint32_t owner = 0;
    std::int64_t size = 0;
    FileTime change;
    FileTime modification;
    FileTime birth;

    bool operator==(const FileStatus&) const = default;
};

struct NameLimit {
    long result = -1;
    int error = 0;
};

enum class StatLinks { follow, noFollow };

// An open, locked file. The lock lasts until `release` or destruction; the file stays in place.
class FileLock {
public:
    explicit FileLock(int descriptor) : descriptor_(descriptor) {}
    ~FileLock() { (void)release(); }
    FileLock(FileLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool isHeld() const { return descriptor_ >= 0; }
    // Closes the file, which ends the lock; answers a failed close (the lock is gone all the same).
    Expected<void, Error> release();

private:
    int descriptor_ = -1;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual Expected<FileStatus, Error> stat(const std::string& path, StatLinks links) const = 0;
    virtual Expected<std::string, Error> readLink(const std::string& path) const = 0;
    // The path with every symbolic link resolved; the part past the last existing folder is kept
    // as written. Never fails: a path that cannot be resolved comes back unchanged.
    virtual std::string resolvingSymlinks(const std::string& path) const = 0;
    virtual NameLimit nameMax(const std::string& folder) const = 0;
    virtual Expected<std::vector<std::string>, Error> listDirectory(const std::string& path) const = 0;
    virtual Expected<Bytes, Error> readFile(const std::string& path, std::size_t maxSize) const = 0;
    virtual Expected<std::size_t, Error> getExtendedAttribute(const std::string& path, const std::string& name,
                                                              std::span<std::uint8_t> buffer) const = 0;
    // How long each of the reads above waits for a file system that hangs; callers that read
    // through other means (a parser that opens the file itself) wait as long.
    virtual std::chrono::milliseconds readDeadline() const { return kOutsideReadDeadline; }
    // Of `paths` (`root` first, then paths below it, each below the one before or beside it), those
    // known to lie on a disk: in order, up to the first that an lstat finds missing, a link or on a
    // device without a disk (`deviceHasDisk`). The lstats are reads of `root`: one that does not
    // answer ends them all, and what it answered is all there is.
    virtual std::vector<std::string> pathsOnDisk(const std::string& root, const std::vector<std::string>& paths) const;

    virtual Expected<void, Error> rename(const std::string& from, const std::string& to) = 0;
    virtual Expected<void, Error> renameExclusive(const std::string& from, const std::string& to) = 0;
    virtual Expected<void, Error> makeDirectory(const std::string& path, mode_t mode) = 0;
    // Creates missing parent folders too; an existing folder is fine.
    virtual Expected<void, Error> makeDirectories(const std::string& path) = 0;
    virtual Expected<void, Error> removeDirectory(const std::string& path) = 0;
    virtual Expected<void, Error> unlink(const std::string& path) = 0;
    // Removes a file, a link or a whole folder tree; links are removed, never followed.
    virtual Expected<void, Error> removeItem(const std::string& path) = 0;
    virtual Expected<void, Error> writeAtomically(const std::string& path, const Bytes& contents) = 0;
    // Copies a file, a link (as a link) or a whole folder tree to `to`, which must not exist
    // (EEXIST). A copy that fails part-way is removed again, so nothing half-copied is left.
    virtual Expected<void, Error> copyItem(const std::string& from, const std::string& to) = 0;
    // No lock when another open file holds it.
    virtual Expected<std::optional<FileLock>, Error> lockFile(const std::string& path) = 0;
};

// Whether a file system, by the device its items report, has a disk behind it: it answers or fails
// but does not hang as a network or FUSE folder may.
bool deviceHasDisk(std::uint64_t device);
// Whether an lstat's `status` is of an item on a disk that a read of its path reaches: no link, which
// a read would follow to wherever it leads.
bool liesOnDisk(const FileStatus& status);

// The leading `paths` that `lstat` finds on a disk, as `FileSystem::pathsOnDisk` answers them.
std::vector<std::string>
pathsFoundOnDisk(const std::vector<std::string>& paths,
                 const std::function<Expected<FileStatus, Error>(const std::string& path)>& lstat);

// Whether `path` is a folder (a final link followed); false also when its status did not answer.
bool isFolder(const FileSystem& files, const std::string& path);

// A POSIX error for `errnum`; values that are no known error number become EIO.
Error posixError(int errnum);

// The error of a read given up at `deadline`: ETIMEDOUT, saying so.
Error unansweredReadError(std::chrono::milliseconds deadline = kOutsideReadDeadline);

} // namespace zelmar::platform
