/*
 * Puts the World's fault rules in front of the Linux codec. Each call that can return an error
 * first asks fault() under its own operation name, and reaches the real codec only when no rule
 * answers. The input is not looked at before that, so a fault wins even over data that would not
 * decode.
 */
#include "platform/sim/system/imaging/sim_image_codec.h"

#include "platform/sim/world.h"

namespace zelmar::platform::sim {

// Only the operation name is passed on, so a rule here applies to the call whatever the image is.
std::optional<Error> SimImageCodec::fault(std::string_view operation) const {
    if (std::optional<FaultAction> action = world_.faults().take(operation)) {
        // The action is a local copy, so its error can be moved out.
        return std::move(action->error);
    }
    return std::nullopt;
}

Expected<Image, Error> SimImageCodec::decode(std::span<const std::uint8_t> data) const {
    if (std::optional<Error> error = fault("ImageCodec.decode")) {
        return unexpected(std::move(*error));
    }
    return codec_.decode(data);
}

Expected<Image, Error> SimImageCodec::decodeIcon(std::span<const std::uint8_t> data, int pixelDimension) const {
    if (std::optional<Error> error = fault("ImageCodec.decodeIcon")) {
        return unexpected(std::move(*error));
    }
    return codec_.decodeIcon(data, pixelDimension);
}

// The return type has no place for an error, so this and iconSourceProperties pass straight
// through and consult no fault rule.
ImageSourceProperties SimImageCodec::imageSourceProperties(std::span<const std::uint8_t> data) const {
    return codec_.imageSourceProperties(data);
}

ImageSourceProperties SimImageCodec::iconSourceProperties(std::span<const std::uint8_t> data,
                                                          int pixelDimension) const {
    return codec_.iconSourceProperties(data, pixelDimension);
}

Expected<Image, Error> SimImageCodec::thumbnail(std::span<const std::uint8_t> data,
                                                std::optional<int> maxPixelSize) const {
    if (std::optional<Error> error = fault("ImageCodec.thumbnail")) {
        return unexpected(std::move(*error));
    }
    return codec_.thumbnail(data, maxPixelSize);
}

// A fault returns before any encoding, so the caller gets either the error or complete bytes.
Expected<Bytes, Error> SimImageCodec::encodePNG(const ImageRepresentation& bitmap) const {
    if (std::optional<Error> error = fault("ImageCodec.encodePNG")) {
        return unexpected(std::move(*error));
    }
    return codec_.encodePNG(bitmap);
}

Expected<Bytes, Error> SimImageCodec::encodeTIFF(const ImageRepresentation& bitmap) const {
    if (std::optional<Error> error = fault("ImageCodec.encodeTIFF")) {
        return unexpected(std::move(*error));
    }
    return codec_.encodeTIFF(bitmap);
}

} // namespace zelmar::platform::sim
