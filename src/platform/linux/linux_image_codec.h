#pragma once

// LinuxImageCodec: the ImageCodec on libpng, with our own readers and writers for the containers
// around it: ICNS icon families (their PNG-coded members) and LZW-compressed RGBA TIFF. Pure
// functions of the bytes; safe from any thread.

#include "platform/system/image_codec.h"

namespace zelmar::platform::linux_host {

class LinuxImageCodec final : public ImageCodec {
public:
    Expected<Image, Error> decode(std::span<const std::uint8_t> data) const override;
    Expected<Bytes, Error> encodePNG(const ImageRepresentation& bitmap) const override;
    Expected<Bytes, Error> encodeTIFF(const ImageRepresentation& bitmap) const override;
};

// The LZW code stream TIFF uses (compression 5): 9- to 12-bit codes, most significant bit first,
// with the early change of code width; it begins with a clear code and ends with end-of-information.
Bytes tiffLZWCompress(std::span<const std::uint8_t> data);

} // namespace zelmar::platform::linux_host
