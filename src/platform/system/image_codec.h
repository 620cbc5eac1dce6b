#pragma once

// ImageCodec: turning image bytes into Images and bitmaps into PNG or TIFF bytes. Every operation
// is safe from any thread. Damaged, truncated or hostile bytes fail cleanly (Cocoa
// fileReadCorruptFile), never crash, and never make a bitmap larger than kMaxImagePixels a side.
//
// - `decode` gives every representation the data holds: one for a PNG; one per PNG-coded member of
//   an ICNS icon family, each with its point size. An image with no representation fails.
// - `encodePNG` writes 8-bit RGBA; `encodeTIFF` writes an RGBA TIFF with LZW compression.
// - `imageTypeOf` judges the kind of data from its first bytes only.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"

#include <cstdint>
#include <span>

namespace zelmar::platform {

enum class ImageType { png, icns, tiff, heic, ico, jpeg, unknown };

ImageType imageTypeOf(std::span<const std::uint8_t> data);

class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    virtual Expected<Image, Error> decode(std::span<const std::uint8_t> data) const = 0;
    virtual Expected<Bytes, Error> encodePNG(const ImageRepresentation& bitmap) const = 0;
    virtual Expected<Bytes, Error> encodeTIFF(const ImageRepresentation& bitmap) const = 0;
};

} // namespace zelmar::platform
