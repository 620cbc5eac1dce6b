#pragma once

// LinuxImageCodec: the ImageCodec on libpng, with our own readers and writers for the containers
// around it: ICNS icon families (their PNG-coded members), Windows icon files (decoded whole,
// ico_reader.h) and LZW-compressed RGBA TIFF. Pure
// functions of the bytes; safe from any thread. PNGs are read row by row (png_reader.h); a meter,
// when given, hears how much memory each read held at most. An icon family's images, as an image
// source sees them, are its PNG-coded members in file order.

#include "platform/linux/images/png_reader.h"
#include "platform/system/image_codec.h"

#include <functional>
#include <memory>
#include <span>

namespace zelmar::platform::linux_host {

class LinuxImageCodec final : public ImageCodec {
public:
    explicit LinuxImageCodec(std::shared_ptr<DecodeMemoryMeter> meter = nullptr) : meter_(std::move(meter)) {}

    Expected<Image, Error> decode(std::span<const std::uint8_t> data) const override;
    Expected<Image, Error> decodeIcon(std::span<const std::uint8_t> data, int pixelDimension) const override;
    ImageSourceProperties imageSourceProperties(std::span<const std::uint8_t> data) const override;
    ImageSourceProperties iconSourceProperties(std::span<const std::uint8_t> data, int pixelDimension) const override;
    Expected<Image, Error> thumbnail(std::span<const std::uint8_t> data,
                                     std::optional<int> maxPixelSize) const override;
    Expected<Bytes, Error> encodePNG(const ImageRepresentation& bitmap) const override;
    Expected<Bytes, Error> encodeTIFF(const ImageRepresentation& bitmap) const override;

private:
    std::shared_ptr<DecodeMemoryMeter> meter_;
};

// A PNG of `wide` × `high` pixels whose rows `fillRow` writes one at a time, as straight
// (unpremultiplied) RGBA, handed to `write` piece by piece as it is made, so that a picture is made
// without being held whole. Its deflate stream only stores the rows, unfiltered: a file as large as
// the pixels, written and read back at about the speed of a copy, for pictures made to be read at
// once rather than kept. An exception of either function ends the write and comes out of it.
using PNGRowFiller = std::function<void(int y, std::span<std::uint8_t> row)>;
using PNGByteSink = std::function<void(std::span<const std::uint8_t> bytes)>;
Expected<void, Error> writeStoredPNG(int wide, int high, const PNGRowFiller& fillRow, const PNGByteSink& write);

// The LZW code stream TIFF uses (compression 5): 9- to 12-bit codes, most significant bit first,
// with the early change of code width; it begins with a clear code and ends with end-of-information.
Bytes tiffLZWCompress(std::span<const std::uint8_t> data);

} // namespace zelmar::platform::linux_host
