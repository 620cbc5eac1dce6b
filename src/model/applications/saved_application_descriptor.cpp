/*
 * Reads and writes the stored form of a saved application. Both directions have to use the same
 * keys, and the location travels as text that reading parses again.
 */
#include "model/applications/saved_application_descriptor.h"

namespace zelmar {

SavedApplicationDescriptor SavedApplicationDescriptor::decode(KeyedDecoder& decoder) {
    SavedApplicationDescriptor descriptor;
    descriptor.bundleIdentifier = decoder.decode<std::string>("bundleIdentifier");
    descriptor.localizedName = decoder.decode<std::string>("localizedName");
    // A missing location is accepted, but text that does not parse throws, so the caller gets no
    // descriptor with its location silently dropped. The error carries the coding path of this
    // key.
    if (const auto text = decoder.decodeIfPresent<std::string>("bundleURL")) {
        auto url = Url::parse(*text);
        if (!url) {
            throw DecodingError::dataCorrupted(CodingLocation(decoder.codingPath(), "bundleURL").path(),
                                               url.error().description());
        }
        descriptor.bundleURL = std::move(*url);
    }
    return descriptor;
}

void SavedApplicationDescriptor::encode(KeyedEncoder& encoder) const {
    encoder.encode("bundleIdentifier", bundleIdentifier);
    encoder.encode("localizedName", localizedName);
    if (bundleURL) {
        encoder.encode("bundleURL", bundleURL->absoluteString());
    }
}

} // namespace zelmar
