/*
 * Builds the text key of a screen resolution from numbers, takes it from stored text, and reads
 * the point size back out of it. Keys compare, sort and hash by text alone, so "1440x900@2x" and
 * "1440.0x900@2x" are different keys although `pointSize` gives the same size for both.
 */
#include "model/placement/resolution_key.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/coding/coding_error.h"
#include "foundation/plist/plist_value.h"

namespace zelmar {

namespace {

// The text split at `separator`, empty pieces dropped.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    // The pieces are views into `text`, so its characters must outlive the result.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no separator left, `find` returns npos, which is cut to the text's end; `start`
        // then moves past the end and stops the loop.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

// std::from_chars refuses a leading plus sign, so it is removed first. The number must use up the
// whole text: "900" is read, "900px" is not.
std::optional<double> decimalNumber(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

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

std::optional<Size> ResolutionKey::pointSize() const {
    // "1440x900@2x" splits into "1440x900" and "2x". Splitting at '@' first keeps the closing 'x'
    // of the scale out of the sides.
    const std::vector<std::string_view> halves = nonEmptyPieces(rawValue_, '@');
    if (halves.size() != 2) {
        return std::nullopt;
    }
    const std::vector<std::string_view> sides = nonEmptyPieces(halves[0], 'x');
    if (sides.size() != 2) {
        return std::nullopt;
    }
    const std::optional<double> width = decimalNumber(sides[0]);
    const std::optional<double> height = decimalNumber(sides[1]);
    if (!width || !height) {
        return std::nullopt;
    }
    return Size{*width, *height};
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
