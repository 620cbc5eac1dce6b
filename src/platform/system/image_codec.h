#pragma once

// ImageCodec: turning image bytes into Images and bitmaps into PNG or TIFF bytes. Every operation
// is safe from any thread. Damaged, truncated or hostile bytes fail cleanly (Cocoa
// fileReadCorruptFile), never crash, and never make a bitmap larger than kMaxImagePixels a side.
//
// - `decode` gives every representation the data holds: one for a PNG; one per PNG-coded member of
//   an ICNS icon family, each with its point size; one per readable member of a Windows icon file.
//   An image with no representation fails.
// - `decodeIcon` reads an icon to be drawn at `pixelDimension` pixels a side (clamped to
//   1…kMaxIconSourcePixels): of an ICNS family only the PNG-coded member closest at or above that
//   size (else the largest one), of a PNG the image itself, reduced while it is read so that its
//   longer side is at most `pixelDimension`. One representation, whose points keep the source's ratio
//   of points to pixels. Memory stays bounded by the result and one row, whatever the source's size;
//   a source larger than kMaxIconSourcePixels a side is refused from its header.
// - `imageSourceProperties` tells what the data holds before anything is decoded: how many images
//   (none for data this codec cannot read) and the pixel size of the first, from its header.
// - `iconSourceProperties` tells, from headers only, what `decodeIcon` would read for that pixel
//   size: one image of the chosen member's pixel size, or none when the data names no image it
//   could read.
// - `thumbnail` reads the first image reduced as `decodeIcon` reads a PNG, so that its longer side
//   is at most `maxPixelSize` (clamped to 1…kMaxThumbnailPixels; kMaxThumbnailPixels without one),
//   with its pixels as points. A source larger than kMaxThumbnailSourcePixels a side is refused from
//   its header; memory stays bounded by the result and one row.
// - `encodePNG` writes 8-bit RGBA; `encodeTIFF` writes an RGBA TIFF with LZW compression.
// - `imageTypeOf` judges the kind of data from its first bytes only.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/image/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zelmar::platform {

// The largest icon source `decodeIcon` reads, a side. The largest icon artwork is 1024 pixels (512
// points at twice the scale), so four times that is ample, and it bounds the work one hostile icon
// file can cause: a refused source costs its header only, an accepted one at most 4096 rows.
inline constexpr int kMaxIconSourcePixels = 4096;

// The largest thumbnail, a side, and the largest source one is read from: a thumbnail stands for a
// picture on screen, and a source is read row by row, so a large one costs time, never memory.
inline constexpr int kMaxThumbnailPixels = 2048;
inline constexpr int kMaxThumbnailSourcePixels = kMaxImagePixels;

enum class ImageType { png, icns, tiff, heic, ico, jpeg, unknown };

struct ImageSourceProperties {
    std::size_t count = 0;
    std::optional<int> pixelWidth;
    std::optional<int> pixelHeight;

    bool operator==(const ImageSourceProperties&) const = default;
};

ImageType imageTypeOf(std::span<const std::uint8_t> data);

class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    virtual Expected<Image, Error> decode(std::span<const std::uint8_t> data) const = 0;
    virtual Expected<Image, Error> decodeIcon(std::span<const std::uint8_t> data, int pixelDimension) const = 0;
    // A codec without image sources reads none: no images, and every thumbnail fails.
    virtual ImageSourceProperties imageSourceProperties(std::span<const std::uint8_t> data) const;
    virtual ImageSourceProperties iconSourceProperties(std::span<const std::uint8_t> data, int pixelDimension) const;
    virtual Expected<Image, Error> thumbnail(std::span<const std::uint8_t> data, std::optional<int> maxPixelSize) const;
    virtual Expected<Bytes, Error> encodePNG(const ImageRepresentation& bitmap) const = 0;
    virtual Expected<Bytes, Error> encodeTIFF(const ImageRepresentation& bitmap) const = 0;
};

// What an icon from outside (a file the user chose or dropped, an icon of a template document)
// holds, found the way the icon decoder reads it: from its headers first, so that a source larger
// than kMaxIconSourcePixels a side is refused before anything is decoded, then by decoding what
// `decodeIcon` would take at that size (of an icon family, the largest member within the bound).
// Memory so stays bounded by one image of at most kMaxIconSourcePixels a side.
enum class IconSourceCheck { readable, unreadable, tooLarge };
IconSourceCheck checkIconSource(const ImageCodec& codec, std::span<const std::uint8_t> data);

} // namespace zelmar::platform
