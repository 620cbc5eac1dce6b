/*
 * Compares two references for being one volume and converts a reference to and from its keyed
 * values.
 */
#include "model/items/volume_reference.h"

#include "foundation/url.h"

namespace zelmar {

bool VolumeReference::identifiesSameVolume(const VolumeReference& other) const {
    if (remountURLString) {
        // A saved URL that does not parse falls through to the UUIDs. One that parses never does:
        // equal UUIDs do not help when `other` has no remount URL or a different one.
        if (const auto saved = Url::parse(*remountURLString)) {
            if (!other.remountURLString) {
                return false;
            }
            const auto candidate = Url::parse(*other.remountURLString);
            return candidate && *candidate == *saved;
        }
    }
    return uuid && other.uuid && *uuid == *other.uuid;
}

VolumeReference VolumeReference::decode(KeyedDecoder& decoder) {
    // The braces fill the fields by position, so these reads must stay in the order in which the
    // fields are declared.
    return VolumeReference{decoder.decode<std::string>("name"),
                           decoder.decodeIfPresent<std::string>("uuid"),
                           decoder.decodeIfPresent<std::string>("remountURLString"),
                           decoder.decodeIfPresent<Bytes>("mountBookmark"),
                           decoder.decodeIfPresent<Bytes>("iconData"),
                           decoder.decodeIfPresent<bool>("isStartupDisk")};
}

void VolumeReference::encode(KeyedEncoder& encoder) const {
    encoder.encode("name", name);
    encoder.encodeIfPresent("uuid", uuid);
    encoder.encodeIfPresent("remountURLString", remountURLString);
    encoder.encodeIfPresent("mountBookmark", mountBookmark);
    encoder.encodeIfPresent("iconData", iconData);
    encoder.encodeIfPresent("isStartupDisk", isStartupDisk);
}

} // namespace zelmar
