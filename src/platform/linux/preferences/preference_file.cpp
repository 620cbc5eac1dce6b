#include "platform/linux/preferences/preference_file.h"

#include "foundation/plist/property_list.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelmar::platform::linux_host {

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

Expected<void, Error> PreferenceFile::store(const PlistDictionary& values, const AtomicWriteOptions& options) const {
    // A file too large for `load` is never written: the one in place stays.
    Expected<Bytes, Error> data = writePlistFileData(PlistValue(values), PlistFormat::binary);
    if (!data) {
        return unexpected(std::move(data).error());
    }
    std::error_code status;
    std::filesystem::create_directories(path_.parent_path(), status);
    if (status) {
        return unexpected(Error::posix(status.value(), {}, path_.parent_path().string()));
    }
    return writeFileAtomically(path_, *data, options);
}

Expected<std::filesystem::path, Error> PreferenceFile::setAside() const {
    // Far more than anyone keeps; past it the file stays where it is.
    constexpr int kMaxBackups = 1000;
    for (int number = 1; number <= kMaxBackups; ++number) {
        std::filesystem::path backup = path_;
        backup += ".damaged-" + std::to_string(number);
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
