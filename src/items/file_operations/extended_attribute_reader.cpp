/*
 * Reads the value in two calls, a size query with an empty buffer and then a read into a buffer of
 * exactly that size.
 */
#include "items/file_operations/extended_attribute_reader.h"

#include <cerrno>

namespace zelmar {

Expected<std::optional<Bytes>, Error> readExtendedAttribute(const platform::FileSystem& files, const Url& url,
                                                            const std::string& name) {
    const std::string path = url.path();
    // A C string ends at its first NUL, so a path with one inside could name a different file.
    if (!url.isFileURL() || path.empty() || path.find('\0') != std::string::npos) {
        return unexpected(Error::cocoa(CocoaError::fileReadInvalidFileName, {}, path));
    }
    auto size = files.getExtendedAttribute(path, name, {});
    if (!size) {
        if (size.error().is(ErrorDomain::posix, ENOTSUP) || size.error().is(ErrorDomain::posix, ENODATA)) {
            return std::optional<Bytes>{};
        }
        return unexpected(size.error());
    }
    if (*size > kExtendedAttributeReadLimit) {
        return unexpected(Error::posix(E2BIG));
    }
    Bytes value(*size);
    // A second call with an empty buffer would only ask for the size again; the empty value stays
    // distinct from a missing attribute.
    if (value.empty()) {
        return std::optional<Bytes>{std::move(value)};
    }
    auto length = files.getExtendedAttribute(path, name, value);
    if (!length) {
        return unexpected(length.error());
    }
    // If 10 bytes were announced and 6 arrive, the last 4 bytes of the buffer are not attribute
    // data.
    if (*length != value.size()) {
        return unexpected(Error::cocoa(CocoaError::fileReadCorruptFile,
                                       "Extended attribute " + name + " changed while being read", path));
    }
    return std::optional<Bytes>{std::move(value)};
}

} // namespace zelmar
