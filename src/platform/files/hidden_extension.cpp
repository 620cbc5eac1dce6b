/*
 * Reads and changes one bit inside the Finder information attribute. Setting is a read, a change
 * of that bit and a write of all the bytes, with no lock held between them, while the query
 * answers false for every failure.
 */
#include "platform/files/hidden_extension.h"

#include <cerrno>

namespace zelmar::platform {

namespace {

constexpr std::size_t kFinderFlagsLowByte = 9;
constexpr std::uint8_t kHasHiddenExtension = 0x10;

} // namespace

Expected<void, Error> setHasHiddenExtension(ExtendedAttributes& attributes, const std::filesystem::path& path,
                                            bool hidden) {
    Expected<std::optional<Bytes>, Error> read =
        attributes.read(path, kFinderInfoAttribute, LinkHandling::follow, kFinderInfoSize);
    if (!read) {
        return unexpected(std::move(read).error());
    }
    // Only a missing attribute becomes 32 zero bytes; one that exists but is empty has size 0 and
    // fails below with EINVAL.
    Bytes info = read->value_or(Bytes(kFinderInfoSize, 0));
    if (info.size() != kFinderInfoSize) {
        return unexpected(Error::posix(EINVAL, "The Finder information of the file is damaged.", path.string()));
    }
    if (hidden) {
        info[kFinderFlagsLowByte] |= kHasHiddenExtension;
    } else {
        // The other bits of the byte stay: 0x50 & 0xEF gives 0x40.
        info[kFinderFlagsLowByte] &= static_cast<std::uint8_t>(~kHasHiddenExtension);
    }
    return attributes.set(path, kFinderInfoAttribute, info);
}

bool hasHiddenExtension(const ExtendedAttributes& attributes, const std::filesystem::path& path) {
    const Expected<std::optional<Bytes>, Error> read =
        attributes.read(path, kFinderInfoAttribute, LinkHandling::follow, kFinderInfoSize);
    // The size test must come before the indexing, as a shorter value may have no byte 9.
    return read && *read && (*read)->size() == kFinderInfoSize &&
           ((**read)[kFinderFlagsLowByte] & kHasHiddenExtension) != 0;
}

} // namespace zelmar::platform
