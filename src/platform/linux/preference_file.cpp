/*
 * Keeps one preference domain as one property-list file in a folder. Loading treats a missing file
 * as an empty dictionary but reports an unreadable or malformed one, so that a caller can tell
 * "nothing stored" from "could not read". Storing replaces the whole file with the dictionary
 * given and merges nothing.
 */
#include "platform/linux/preference_file.h"

#include "foundation/plist/property_list.h"

#include <cerrno>

namespace zelmar::platform::linux_host {

// The name is not checked here; `isValidDomainName` is a separate call.
PreferenceFile::PreferenceFile(std::filesystem::path folder, std::string_view domain)
    : path_(std::move(folder) / fileName(domain)) {}

bool PreferenceFile::isValidDomainName(std::string_view domain) {
    // A slash would lead into another folder, and a null character would cut the path short in
    // system calls.
    return !domain.empty() && domain.front() != '.' && domain.find('/') == std::string_view::npos &&
           domain.find('\0') == std::string_view::npos;
}

std::string PreferenceFile::fileName(std::string_view domain) {
    return std::string(domain) + ".plist";
}

Expected<PlistDictionary, Error> PreferenceFile::load() const {
    std::error_code status;
    // `exists` also answers false when the check itself fails. Only a false without an error means
    // missing; otherwise the read below goes ahead and reports its own error.
    if (!std::filesystem::exists(path_, status) && !status) {
        return PlistDictionary();
    }
    Expected<PlistValue, Error> value = readPlistFile(path_);
    if (!value) {
        // The file may vanish between the check and the read.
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
    // Encoding comes first, so values that cannot be encoded leave the disk untouched.
    Expected<Bytes, Error> data = writePlist(PlistValue(values), PlistFormat::binary);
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

} // namespace zelmar::platform::linux_host
