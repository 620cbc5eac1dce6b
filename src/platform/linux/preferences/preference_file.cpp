#include "platform/linux/preferences/preference_file.h"

#include "platform/linux/outside_reads.h"

#include "foundation/plist/property_list.h"
#include "foundation/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelmar::platform::linux_host {

namespace {

// Far more than anyone keeps; past it the file stays where it is.
constexpr int kMaxBackups = 1000;

std::filesystem::path backupPath(const std::filesystem::path& file, int number) {
    std::filesystem::path backup = file;
    backup += ".damaged-" + std::to_string(number);
    return backup;
}

bool sameBytes(int first, int second, off_t size) {
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<char> a(kChunk);
    std::vector<char> b(kChunk);
    for (off_t done = 0; done < size;) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(size - done, kChunk));
        if (::pread(first, a.data(), wanted, done) != static_cast<ssize_t>(wanted) ||
            ::pread(second, b.data(), wanted, done) != static_cast<ssize_t>(wanted) ||
            std::memcmp(a.data(), b.data(), wanted) != 0) {
            return false;
        }
        done += static_cast<off_t>(wanted);
    }
    return true;
}

// Whether the copy at `backup` holds the bytes of the open file `source`: it is the same file, or
// a file of the same size and bytes.
bool holdsTheSameBytes(const std::filesystem::path& backup, int source, const struct stat& sourceStatus) {
    struct stat status {};
    if (::lstat(backup.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != sourceStatus.st_size) {
        return false;
    }
    if (status.st_dev == sourceStatus.st_dev && status.st_ino == sourceStatus.st_ino) {
        return true;
    }
    const UniqueFd copy(::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return copy.isValid() && sameBytes(source, copy.get(), sourceStatus.st_size);
}

// Writes the bytes of `source` into a new file at `backup`; EEXIST when the name is taken.
Expected<void, Error> copyBytes(int source, off_t size, const std::filesystem::path& backup) {
    const UniqueFd copy(::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.isValid()) {
        return unexpected(Error::posix(errno, "Could not keep a copy of the preferences file", backup.string()));
    }
    const auto fail = [&](int error) -> Expected<void, Error> {
        ::unlink(backup.c_str());
        return unexpected(Error::posix(error, "Could not keep a copy of the preferences file", backup.string()));
    };
    std::vector<char> chunk(64 * 1024);
    for (off_t done = 0; done < size;) {
        const ssize_t read = ::pread(source, chunk.data(), chunk.size(), done);
        if (read <= 0) {
            // The file cannot shrink while it is open here: every writer replaces it by rename.
            return fail(read < 0 ? errno : EIO);
        }
        for (ssize_t put = 0; put < read;) {
            const ssize_t step = ::write(copy.get(), chunk.data() + put, static_cast<std::size_t>(read - put));
            if (step <= 0) {
                return fail(step < 0 ? errno : ENOSPC);
            }
            put += step;
        }
        done += read;
    }
    if (::fsync(copy.get()) != 0) {
        return fail(errno);
    }
    return {};
}

} // namespace

PreferenceFile::PreferenceFile(std::filesystem::path folder, std::string_view domain)
    : path_(std::move(folder) / fileName(domain)) {}

bool PreferenceFile::isValidDomainName(std::string_view domain) {
    return !domain.empty() && domain.front() != '.' && domain.find('/') == std::string_view::npos &&
           domain.find('\0') == std::string_view::npos;
}

std::string PreferenceFile::fileName(std::string_view domain) {
    return std::string(domain) + ".plist";
}

Expected<PlistDictionary, Error> PreferenceFile::load(const PlistReadHelpers& helpers) const {
    std::error_code status;
    if (!std::filesystem::exists(path_, status) && !status) {
        return PlistDictionary();
    }
    Expected<PlistValue, Error> value = readPlistFile(path_, helpers);
    if (!value) {
        if (value.error().is(ErrorDomain::posix, ENOENT)) {
            return PlistDictionary();
        }
        return unexpected(std::move(value).error());
    }
    if (PlistDictionary* dictionary = value->asDictionary()) {
        return std::move(*dictionary);
    }
    return unexpected(Error::cocoa(CocoaError::fileReadCorruptFile,
                                   "The preferences file holds " + std::string(describeKind(value->kind())) +
                                       " instead of a dictionary.",
                                   path_.string()));
}

Expected<void, Error> PreferenceFile::store(const PlistDictionary& values, const AtomicWriteOptions& options,
                                            std::chrono::milliseconds deadline) const {
    // A file too large for `load` is never written: the one in place stays.
    Expected<Bytes, Error> data = writePlistFileData(PlistValue(values), PlistFormat::binary);
    if (!data) {
        return unexpected(std::move(data).error());
    }
    return writeWithin(
        path_.string(), deadline,
        [path = path_, data = std::make_shared<const Bytes>(std::move(*data)),
         options = givenUpReplacesNothing(options)]() -> Expected<void, Error> {
            std::error_code status;
            std::filesystem::create_directories(path.parent_path(), status);
            if (status) {
                return unexpected(Error::posix(status.value(), {}, path.parent_path().string()));
            }
            return writeFileAtomically(path, *data, options);
        },
        unexpected(unansweredWrite(deadline)));
}

Expected<std::filesystem::path, Error> PreferenceFile::setAside() const {
    for (int number = 1; number <= kMaxBackups; ++number) {
        const std::filesystem::path backup = backupPath(path_, number);
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0) {
            return backup;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL) {
            return unexpected(Error::posix(errno, "Could not keep the damaged preferences file", path_.string()));
        }
        // The file system cannot refuse to replace; check first instead.
        struct stat existing {};
        if (::lstat(backup.c_str(), &existing) == 0) {
            continue;
        }
        if (std::rename(path_.c_str(), backup.c_str()) == 0) {
            return backup;
        }
        return unexpected(Error::posix(errno, "Could not keep the damaged preferences file", path_.string()));
    }
    return unexpected(Error::posix(EEXIST, "Too many damaged preferences files are kept", path_.string()));
}

Expected<PreferenceFile::Copy, Error> PreferenceFile::keepCopy() const {
    // Through a link the settings are written through, to the file that holds them.
    const UniqueFd source(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!source.isValid() || ::fstat(source.get(), &status) != 0) {
        return unexpected(Error::posix(errno, "Could not keep a copy of the preferences file", path_.string()));
    }
    if (!S_ISREG(status.st_mode)) {
        return unexpected(Error::posix(EINVAL, "Could not keep a copy of the preferences file", path_.string()));
    }
    int firstFree = 0;
    for (int number = 1; number <= kMaxBackups; ++number) {
        const std::filesystem::path backup = backupPath(path_, number);
        struct stat existing {};
        if (::lstat(backup.c_str(), &existing) != 0) {
            firstFree = firstFree == 0 ? number : firstFree;
            continue;
        }
        if (holdsTheSameBytes(backup, source.get(), status)) {
            return Copy{backup, false};
        }
    }
    const std::string opened = "/proc/self/fd/" + std::to_string(source.get());
    for (int number = std::max(firstFree, 1); firstFree != 0 && number <= kMaxBackups; ++number) {
        const std::filesystem::path backup = backupPath(path_, number);
        if (::linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return Copy{backup, true};
        }
        if (errno == EEXIST) {
            continue;
        }
        // A file system without second names for a file gets a copy of its bytes.
        Expected<void, Error> copied = copyBytes(source.get(), status.st_size, backup);
        if (copied) {
            return Copy{backup, true};
        }
        if (copied.error().code != EEXIST) {
            return unexpected(std::move(copied).error());
        }
    }
    return unexpected(Error::posix(EEXIST, "Too many copies of the preferences file are kept", path_.string()));
}

std::vector<std::filesystem::path> PreferenceFile::removeStaleTemporaryFiles() const {
    return zelmar::removeStaleTemporaryFiles(path_);
}

bool PreferenceFile::isDamage(const Error& error) {
    if (error.domain == ErrorDomain::cocoa) {
        return error.code == CocoaError::propertyListReadCorrupt || error.code == CocoaError::fileReadCorruptFile ||
               error.code == CocoaError::fileReadTooLarge;
    }
    if (error.domain == ErrorDomain::posix) {
        // A folder, a socket, a symbolic link loop, or a file without read permission.
        return error.code == EISDIR || error.code == ENXIO || error.code == ELOOP || error.code == EACCES ||
               error.code == EPERM;
    }
    return false;
}

} // namespace zelmar::platform::linux_host
