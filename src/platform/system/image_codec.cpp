/*
 * Recognizes image data by its leading bytes and judges whether an icon source can be used. The
 * check picks its header query by the recognized kind and decodes only once the size has passed.
 * With a codec that keeps the base class's fallbacks, no size is ever reported, so the verdict
 * rests on `decodeIcon` alone.
 */
#include "platform/system/image_codec.h"

#include <algorithm>
#include <array>

namespace zelmar::platform {

namespace {

bool startsWith(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> prefix) {
    // The size test must come first, since std::equal reads as many bytes as the prefix has; short
    // or empty data simply doesn't match.
    return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

} // namespace

ImageType imageTypeOf(std::span<const std::uint8_t> data) {
    if (startsWith(data, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})) {
        return ImageType::png;
    }
    if (startsWith(data, {'i', 'c', 'n', 's'})) {
        return ImageType::icns;
    }
    if (startsWith(data, {'I', 'I', 42, 0}) || startsWith(data, {'M', 'M', 0, 42})) {
        return ImageType::tiff;
    }
    if (startsWith(data, {0xff, 0xd8, 0xff})) {
        return ImageType::jpeg;
    }
    if (startsWith(data, {0, 0, 1, 0})) {
        return ImageType::ico;
    }
    // The size test keeps both subspan offsets within the data. The signature starts at byte 4 and
    // the brand at byte 8; other brands end as unknown.
    if (data.size() >= 12 && startsWith(data.subspan(4), {'f', 't', 'y', 'p'}) &&
        (startsWith(data.subspan(8), {'h', 'e', 'i', 'c'}) || startsWith(data.subspan(8), {'m', 'i', 'f', '1'}))) {
        return ImageType::heic;
    }
    return ImageType::unknown;
}

IconSourceCheck checkIconSource(const ImageCodec& codec, std::span<const std::uint8_t> data) {
    const auto overBound = [](const ImageSourceProperties& properties) {
        // A missing size counts as 0 and passes; 4096 passes too, 4097 does not.
        return properties.pixelWidth.value_or(0) > kMaxIconSourcePixels ||
               properties.pixelHeight.value_or(0) > kMaxIconSourcePixels;
    };
    // An icon family's members that are too large are passed over; it is too large only when none
    // is left to read and its first one says so.
    const bool tooLarge = imageTypeOf(data) == ImageType::icns
                              ? codec.iconSourceProperties(data, kMaxIconSourcePixels).count == 0 &&
                                    overBound(codec.imageSourceProperties(data))
                              : overBound(codec.imageSourceProperties(data));
    if (tooLarge) {
        return IconSourceCheck::tooLarge;
    }
    return codec.decodeIcon(data, kMaxIconSourcePixels) ? IconSourceCheck::readable : IconSourceCheck::unreadable;
}

ImageSourceProperties ImageCodec::imageSourceProperties(std::span<const std::uint8_t>) const {
    return {};
}

ImageSourceProperties ImageCodec::iconSourceProperties(std::span<const std::uint8_t>, int) const {
    return {};
}

Expected<Image, Error> ImageCodec::thumbnail(std::span<const std::uint8_t>, std::optional<int>) const {
    return unexpected(Error::cocoa(CocoaError::fileReadCorruptFile, "The image data could not be read."));
}

} // namespace zelmar::platform
