#include "model/placement/resolution_key.h"

#include <cstdio>

#include "foundation/coding/coding_error.h"
#include "foundation/plist_value.h"

namespace zelmar {

namespace {

std::string formatted(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

} // namespace

ResolutionKey::ResolutionKey(double width, double height, double scale)
    : rawValue_(formatted(width) + "x" + formatted(height) + "@" + formatted(scale) + "x") {}

std::optional<ResolutionKey> ResolutionKey::make(std::string rawValue) {
    if (rawValue.empty()) {
        return std::nullopt;
    }
    return ResolutionKey(std::move(rawValue));
}

ResolutionKey PlistCoding<ResolutionKey>::decode(const PlistValue& value, const CodingPath& path) {
    const std::string* text = value.asString();
    if (!text) {
        throw DecodingError::typeMismatch(path, "a string", value);
    }
    auto key = ResolutionKey::make(*text);
    if (!key) {
        throw DecodingError::dataCorrupted(path, "a resolution key cannot be empty");
    }
    return std::move(*key);
}

PlistValue PlistCoding<ResolutionKey>::encode(const ResolutionKey& key) {
    return PlistValue(key.rawValue());
}

} // namespace zelmar
