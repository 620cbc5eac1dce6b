/*
 * Reads, measures, lists, writes and removes extended attributes through the Linux xattr system
 * calls, adding the kernel-side prefix on the way in and stripping it from listed names. The three
 * reading methods hand a free function to readWithin, which supplies a fallback answer once
 * readDeadline_ has passed; set and remove call the kernel directly on the caller's thread, with
 * no deadline. Reads and lists ask for a length first and fetch second, so they must cope with
 * another process changing the file in between. Nothing is cached or locked here.
 */
#include "platform/linux/linux_extended_attributes.h"

#include "platform/files/file_system.h"
#include "platform/linux/outside_reads.h"

#include <cerrno>
#include <sys/xattr.h>

namespace zelmar::platform::linux_host {

namespace {

constexpr std::string_view kPrefix = "user.";

// ENODATA means the file lacks this attribute, ENOTSUP that its file system keeps none; readers
// answer both as an absent value. Other errors, such as ENOENT for a missing file, stay errors.
bool meansNoAttribute(int error) {
    return error == ENODATA || error == ENOTSUP;
}

// A null buffer with size 0 asks only for the value's length. The result is negative on failure
// with the reason in errno, so callers must look at errno before another call can overwrite it.
ssize_t getAttribute(const std::filesystem::path& path, const std::string& name, void* buffer, std::size_t size,
                     LinkHandling links) {
    return links == LinkHandling::follow ? ::getxattr(path.c_str(), name.c_str(), buffer, size)
                                         : ::lgetxattr(path.c_str(), name.c_str(), buffer, size);
}

Error changedWhileReading(std::string_view name, const std::filesystem::path& path) {
    return Error::cocoa(CocoaError::fileReadCorruptFile,
                        "Extended attribute " + std::string(name) + " changed while being read", path.string());
}

// An empty optional means no attribute, while an optional holding empty Bytes means an attribute
// with no content; callers can tell the two apart.
Expected<std::optional<Bytes>, Error> readNow(const std::filesystem::path& path, const std::string& name,
                                              LinkHandling links, std::size_t maxSize) {
    const std::string attribute = LinuxExtendedAttributes::hostName(name);
    const ssize_t expected = getAttribute(path, attribute, nullptr, 0, links);
    if (expected < 0) {
        if (meansNoAttribute(errno)) {
            return std::optional<Bytes>();
        }
        return unexpected(Error::posix(errno, {}, path.string()));
    }
    // Checked before the buffer is allocated, so a huge value costs no memory. With maxSize 100, a
    // value of 100 bytes is read and one of 101 fails.
    if (static_cast<std::size_t>(expected) > maxSize) {
        return unexpected(
            Error::posix(E2BIG, "Extended attribute " + std::string(name) + " is too large", path.string()));
    }
    Bytes value(static_cast<std::size_t>(expected));
    // A second call with size 0 would ask for the length again instead of reading, so an empty
    // value is answered here.
    if (value.empty()) {
        return std::optional<Bytes>(std::move(value));
    }
    const ssize_t length = getAttribute(path, attribute, value.data(), value.size(), links);
    if (length < 0) {
        // The value grew past the buffer after it was measured, say from 10 bytes to 12.
        if (errno == ERANGE) {
            return unexpected(changedWhileReading(name, path));
        }
        // Removed between the two calls, which counts as never having been there.
        if (meansNoAttribute(errno)) {
            return std::optional<Bytes>();
        }
        return unexpected(Error::posix(errno, {}, path.string()));
    }
    // The value shrank: measured at 10 bytes and read as 6, it would otherwise carry four trailing
    // zero bytes.
    if (length != expected) {
        return unexpected(changedWhileReading(name, path));
    }
    return std::optional<Bytes>(std::move(value));
}

// Every failure becomes nullopt, so a missing file and a missing attribute look alike here.
std::optional<std::size_t> sizeNow(const std::filesystem::path& path, const std::string& name, LinkHandling links) {
    const ssize_t length = getAttribute(path, LinuxExtendedAttributes::hostName(name), nullptr, 0, links);
    if (length < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(length);
}

Expected<std::vector<std::string>, Error> listNow(const std::filesystem::path& path, LinkHandling links) {
    // A list that outgrows its buffer is measured afresh, up to three times; other failures end
    // the loop at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t expected = links == LinkHandling::follow ? ::listxattr(path.c_str(), nullptr, 0)
                                                               : ::llistxattr(path.c_str(), nullptr, 0);
        if (expected < 0) {
            if (errno == ENOTSUP) {
                return std::vector<std::string>();
            }
            return unexpected(Error::posix(errno, {}, path.string()));
        }
        std::string buffer(static_cast<std::size_t>(expected), '\0');
        const ssize_t length = links == LinkHandling::follow ? ::listxattr(path.c_str(), buffer.data(), buffer.size())
                                                             : ::llistxattr(path.c_str(), buffer.data(), buffer.size());
        if (length < 0 && errno == ERANGE) {
            continue;
        }
        if (length < 0) {
            return unexpected(Error::posix(errno, {}, path.string()));
        }
        std::vector<std::string> names;
        // The kernel returns names back to back, each ended by a NUL. For "user.a\0security.b\0"
        // the length is 18: the first entry spans 0 to 6 and yields "a", the next starts at 7 and
        // is skipped for its prefix, and start becomes 18, ending the loop.
        for (std::size_t start = 0; start < static_cast<std::size_t>(length);) {
            const std::size_t end = buffer.find('\0', start);
            const std::string_view entry(buffer.data() + start, end - start);
            if (entry.starts_with(kPrefix)) {
                names.emplace_back(entry.substr(kPrefix.size()));
            }
            start = end + 1;
        }
        return names;
    }
    return unexpected(Error::posix(ERANGE, "The attribute list kept changing", path.string()));
}

} // namespace

std::string LinuxExtendedAttributes::hostName(std::string_view name) {
    return std::string(kPrefix) + std::string(name);
}

LinuxExtendedAttributes::LinuxExtendedAttributes(std::chrono::milliseconds readDeadline)
    : readDeadline_(readDeadline) {}

Expected<std::optional<Bytes>, Error> LinuxExtendedAttributes::read(const std::filesystem::path& path,
                                                                    std::string_view name, LinkHandling links,
                                                                    std::size_t maxSize) const {
    // The lambda owns copies of the path and name, because a read given up on at the deadline may
    // still be running after the caller's string_view is gone.
    return readWithin(
        path.string(), readDeadline_,
        [path, name = std::string(name), links, maxSize] { return readNow(path, name, links, maxSize); },
        unexpected(unansweredRead(readDeadline_)));
}

std::optional<std::size_t> LinuxExtendedAttributes::size(const std::filesystem::path& path, std::string_view name,
                                                         LinkHandling links) const {
    return readWithin(
        path.string(), readDeadline_, [path, name = std::string(name), links] { return sizeNow(path, name, links); },
        std::optional<std::size_t>());
}

Expected<std::vector<std::string>, Error> LinuxExtendedAttributes::list(const std::filesystem::path& path,
                                                                        LinkHandling links) const {
    return readWithin(
        path.string(), readDeadline_, [path, links] { return listNow(path, links); },
        unexpected(unansweredRead(readDeadline_)));
}

Expected<void, Error> LinuxExtendedAttributes::set(const std::filesystem::path& path, std::string_view name,
                                                   const Bytes& value, LinkHandling links) {
    const std::string attribute = hostName(name);
    // Flags of 0 create the attribute or replace an existing one.
    const int result = links == LinkHandling::follow
                           ? ::setxattr(path.c_str(), attribute.c_str(), value.data(), value.size(), 0)
                           : ::lsetxattr(path.c_str(), attribute.c_str(), value.data(), value.size(), 0);
    if (result != 0) {
        return unexpected(Error::posix(errno, {}, path.string()));
    }
    return {};
}

Expected<void, Error> LinuxExtendedAttributes::remove(const std::filesystem::path& path, std::string_view name,
                                                      LinkHandling links) {
    const std::string attribute = hostName(name);
    const int result = links == LinkHandling::follow ? ::removexattr(path.c_str(), attribute.c_str())
                                                     : ::lremovexattr(path.c_str(), attribute.c_str());
    // Removing an attribute that is not there succeeds, so a repeated removal does no harm.
    if (result != 0 && errno != ENODATA) {
        return unexpected(Error::posix(errno, {}, path.string()));
    }
    return {};
}

} // namespace zelmar::platform::linux_host
