/*
 * Reads whole files into memory and replaces files by way of a locked temporary beside the target.
 * Both readers open and check the descriptor in openForReading, then fill a buffer through
 * readToEnd; they differ in where the bytes live. A write settles the target, creates and locks
 * the temporary, and lets completeWrite carry it through the rename; a failure there makes the
 * caller unlink it. The cleaner relies on that same lock, so creating, locking and renaming have
 * to keep their order.
 */
#include "foundation/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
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

Error tooLargeError(const fs::path& path, std::size_t maxSize) {
    return Error::cocoa(CocoaError::fileReadTooLarge,
                        fmt::format("“{}” is larger than {} bytes", path.string(), maxSize), path.string());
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
        // Cleared even when close fails, so that the destructor does not close the number again
        // after another open may have received it.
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
    // For a target named config.json the prefix is ".config.json.", 13 characters, so only names
    // of 19 characters can pass, such as ".config.json.a1B2c3". The exact length keeps out longer
    // names that merely share the prefix.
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
        // The duplicate shares one open file description with `file`, and a flock belongs to that
        // description. The lock therefore survives when completeWrite closes `file`, and ends once
        // this descriptor is closed too.
        FileDescriptor lock(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
        struct stat info {};
        // The lock call waits while a cleaner holds the file. The link count has to be read after
        // the lock is granted, because from then on a cleaner cannot get the lock it needs before
        // unlinking the name.
        if (!lock.valid() || ::flock(lock.get(), LOCK_EX) != 0 || ::fstat(file.get(), &info) != 0) {
            const int failure = errno;
            ::unlink(pattern.c_str());
            return unexpected(posixError(failure, "lock the temporary file for", target));
        }
        // Zero links means the name was removed while this writer waited; going on would fill a
        // nameless file that the rename could not find.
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
    // The hop limit ends the walk when links form a cycle. A missing path does not count as a
    // link, so a dangling link yields the name it points to, which the write can then create.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, error)); ++hops) {
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            break;
        }
        // A relative link is read from the folder that holds it: /srv/a/link naming ../b/conf
        // becomes /srv/a/../b/conf.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

Expected<void, Error> writeAll(int fd, std::span<const std::uint8_t> contents, const fs::path& path) {
    // One write may take fewer bytes than asked, so the span shrinks by what was taken until
    // nothing is left: 10 bytes with 4 written leave the last 6. Empty contents make no call and
    // leave an empty file.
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
    const bool found = options.links == AtomicWriteOptions::Links::replace
                           ? ::lstat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                           : ::stat(target.c_str(), &existing) == 0;
    // The mask drops the file type bits: 0100755 becomes 0755.
    const mode_t mode = found ? (existing.st_mode & 07777) : kNewFileMode;
    // mkostemp creates the file for its owner alone, so the mode has to be set here; fchmod,
    // unlike a mode given to open, is not narrowed by the umask.
    if (::fchmod(fd.get(), mode) != 0) {
        return unexpected(posixError(errno, "set the permissions of", temporary));
    }
    if (auto written = writeAll(fd.get(), contents, temporary); !written) {
        return written;
    }
    // Flushed before the rename, since otherwise a crash could leave the target's name on a file
    // whose data never reached the disk.
    if (options.flush == AtomicWriteOptions::Flush::toDisk && ::fsync(fd.get()) != 0) {
        return unexpected(posixError(errno, "flush", temporary));
    }
    if (fd.close() != 0) {
        return unexpected(posixError(errno, "close", temporary));
    }
    if (options.willRename) {
        options.willRename(temporary);
    }
    // Asked after willRename, so a change of mind during that callback still counts. A false
    // answer takes the error path, where the caller removes the temporary.
    if (options.stillWanted && !options.stillWanted()) {
        return unexpected(posixError(ETIMEDOUT, "replace", target));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return unexpected(posixError(errno, "replace", target));
    }
    return {};
}

} // namespace

namespace {

// A growable buffer of fresh pages in large units, for reads of large files: its pages are faulted
// in a few huge pages instead of thousands of small ones, and go back to the system as a whole.
class LargeReadBuffer {
public:
    static constexpr std::size_t kUnit = std::size_t{2} << 20;

    LargeReadBuffer() = default;
    LargeReadBuffer(const LargeReadBuffer&) = delete;
    LargeReadBuffer& operator=(const LargeReadBuffer&) = delete;
    LargeReadBuffer(LargeReadBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    LargeReadBuffer& operator=(LargeReadBuffer&&) = delete;
    ~LargeReadBuffer() {
        if (data_) {
            ::munmap(data_, capacity_);
        }
    }

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // False when the system has no room for it.
    bool resize(std::size_t size) {
        if (size > capacity_) {
            // Rounds up to whole units of 2 MiB: a request for 2 MiB plus one byte maps 4 MiB.
            const std::size_t capacity = (size + kUnit - 1) / kUnit * kUnit;
            // mremap keeps the bytes already read but may move them, so pointers from data() do
            // not survive a growing resize. On failure the old mapping stays in place and the
            // fields still describe it for the destructor.
            void* grown = data_ ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                                : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (grown == MAP_FAILED) {
                return false;
            }
            data_ = static_cast<std::uint8_t*>(grown);
            capacity_ = capacity;
            // Advice only: without transparent huge pages the region stays as it is.
            ::madvise(data_, capacity_, MADV_HUGEPAGE);
        }
        // Shrinking changes this number alone and keeps the mapping, so it cannot fail.
        size_ = size;
        return true;
    }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

bool resizeBuffer(Bytes& buffer, std::size_t size) {
    buffer.resize(size);
    return true;
}

bool resizeBuffer(LargeReadBuffer& buffer, std::size_t size) {
    return buffer.resize(size);
}

// Opens `path` for reading and checks what was opened.
Expected<FileDescriptor, Error> openForReading(const fs::path& path, std::size_t maxSize, struct stat& info) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return unexpected(posixError(errno, "open", path));
    }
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
    // Refuses by the stated size before a buffer is allocated. readToEnd still counts the bytes,
    // since the stated size may be zero or out of date.
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > maxSize) {
        return unexpected(tooLargeError(path, maxSize));
    }
    return fd;
}

// Reads the whole file into `contents`, which ends as large as what was read.
template <typename Buffer>
Expected<void, Error> readToEnd(const FileDescriptor& fd, const struct stat& info, const fs::path& path,
                                std::size_t maxSize, Buffer& contents) {
    // Read straight into the result: room for the stated size and a little more, so that reaching
    // the end takes no copy; files whose size says nothing (kernel files) grow it by chunks.
    constexpr std::size_t kChunk = 64 * 1024;
    // The extra byte leaves room for the read that finds the end: a 10 byte file gets 11, the
    // first read can fill 10, and the next asks for 1 and gets 0. With exactly 10 the buffer would
    // have to grow just to see the end.
    if (!resizeBuffer(contents, info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : kChunk)) {
        return unexpected(posixError(ENOMEM, "read", path));
    }
    std::size_t filled = 0;
    for (;;) {
        if (filled == contents.size() && !resizeBuffer(contents, contents.size() + kChunk)) {
            return unexpected(posixError(ENOMEM, "read", path));
        }
        const ssize_t count = ::read(fd.get(), contents.data() + filled, contents.size() - filled);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unexpected(posixError(errno, "read", path));
        }
        if (count == 0) {
            resizeBuffer(contents, filled);
            return {};
        }
        // Files whose size says nothing or that grow while read stop at the limit too.
        if (static_cast<std::size_t>(count) > maxSize - filled) {
            return unexpected(tooLargeError(path, maxSize));
        }
        // This never passes maxSize, so the subtraction in the check above cannot wrap: with a
        // limit of 100 and 90 filled, a read of 10 is kept and one of 11 is refused.
        filled += static_cast<std::size_t>(count);
    }
}

} // namespace

Expected<Bytes, Error> readFile(const fs::path& path, std::size_t maxSize) {
    struct stat info {};
    Expected<FileDescriptor, Error> fd = openForReading(path, maxSize, info);
    if (!fd) {
        return unexpected(std::move(fd).error());
    }
    Bytes contents;
    if (Expected<void, Error> read = readToEnd(*fd, info, path, maxSize, contents); !read) {
        return unexpected(std::move(read).error());
    }
    return contents;
}

struct FileContents::Storage {
    std::variant<Bytes, LargeReadBuffer> buffer;
};

// Defined after Storage, because unique_ptr needs the complete type to destroy it and the header
// only declares it.
FileContents::FileContents() = default;
FileContents::FileContents(FileContents&&) noexcept = default;
FileContents& FileContents::operator=(FileContents&&) noexcept = default;
FileContents::~FileContents() = default;

std::span<const std::uint8_t> FileContents::bytes() const {
    // Null in a default-constructed or moved-from object. Otherwise the span points into the
    // storage and is valid only as long as that lives.
    if (!storage_) {
        return {};
    }
    return std::visit([](const auto& buffer) { return std::span<const std::uint8_t>(buffer.data(), buffer.size()); },
                      storage_->buffer);
}

Expected<FileContents, Error> readFileContents(const fs::path& path, std::size_t maxSize) {
    struct stat info {};
    Expected<FileDescriptor, Error> fd = openForReading(path, maxSize, info);
    if (!fd) {
        return unexpected(std::move(fd).error());
    }
    FileContents contents;
    contents.storage_ = std::make_unique<FileContents::Storage>();
    // The buffer has to be chosen before the visit below, which runs readToEnd on whichever
    // alternative is held. A file that states a size of zero stays in Bytes, however much it
    // yields.
    if (static_cast<std::uintmax_t>(info.st_size) >= FileContents::kLargeFileSize) {
        contents.storage_->buffer.emplace<LargeReadBuffer>();
    }
    Expected<void, Error> read = std::visit([&](auto& buffer) { return readToEnd(*fd, info, path, maxSize, buffer); },
                                            contents.storage_->buffer);
    if (!read) {
        return unexpected(std::move(read).error());
    }
    return contents;
}

Expected<void, Error> writeFileAtomically(const fs::path& path, std::span<const std::uint8_t> contents,
                                          const AtomicWriteOptions& options) {
    const fs::path target = options.links == AtomicWriteOptions::Links::replace ? path : resolvedTarget(path);
    // A bare name such as notes.txt has no parent path. The temporary must share the target's
    // folder, since rename does not work across file systems.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Expected<LockedTemporary, Error> temporary = createLockedTemporary(folder, target);
    if (!temporary) {
        return unexpected(std::move(temporary).error());
    }
    // `temporary` keeps the lock descriptor open until this function returns, so the lock covers
    // the rename and, on failure, the unlink.
    if (auto completed = completeWrite(temporary->file, temporary->path, target, contents, options); !completed) {
        ::unlink(temporary->path.c_str());
        return completed;
    }
    return options.flush == AtomicWriteOptions::Flush::toDisk ? syncFolder(folder) : Expected<void, Error>{};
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
        // Between the open and the lock, the writer may have renamed the file and another file may
        // have taken the name. Comparing device and inode shows that the name still leads to the
        // file locked here, so that no other is unlinked.
        if (::lstat(candidate.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            continue;
        }
        // The lock is held until `fd` goes out of scope at the end of this pass. A writer waiting
        // for it then finds zero links and tries another name.
        if (::unlink(candidate.c_str()) == 0) {
            removed.push_back(candidate);
        }
    }
    return removed;
}

} // namespace zelmar
