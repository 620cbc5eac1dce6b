#pragma once

// Image: an immutable picture with a point size and one or more bitmap representations, shared by
// reference. Copies of an Image are the very same image (`isSameImage`); a changed picture is a new
// Image. Representations hold RGBA8 pixels with premultiplied alpha, row by row from the top.
// Decoding, encoding and drawing through the platform's painter live in platform/image_codec.h;
// what is here needs no platform: pixel storage, the byte cost for cache budgets, and resampling.
//
// Sizes are bounded (kMaxImagePixels on a side), so outside data cannot make a bitmap that
// overflows its byte count.

#include "foundation/bytes.h"
#include "foundation/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

inline constexpr int kMaxImagePixels = 16384;

struct PremultipliedPixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    bool operator==(const PremultipliedPixel&) const = default;
};

class ImageRepresentation {
public:
    // Nothing when a side is not 1…kMaxImagePixels or the pixels are not 4 bytes per pixel.
    static std::optional<ImageRepresentation> make(int pixelsWide, int pixelsHigh, Size size, Bytes pixels);
    // A bitmap of one colour, with the point size equal to the pixel size.
    static std::optional<ImageRepresentation> filled(int pixelsWide, int pixelsHigh, PremultipliedPixel color);

    int pixelsWide() const { return pixelsWide_; }
    int pixelsHigh() const { return pixelsHigh_; }
    Size size() const { return size_; }
    const Bytes& pixels() const { return pixels_; }
    PremultipliedPixel pixel(int x, int y) const;
    std::size_t byteCount() const { return pixels_.size(); }

    ImageRepresentation withSize(Size size) const;

    bool operator==(const ImageRepresentation&) const = default;

private:
    ImageRepresentation(int pixelsWide, int pixelsHigh, Size size, Bytes pixels)
        : pixelsWide_(pixelsWide), pixelsHigh_(pixelsHigh), size_(size), pixels_(std::move(pixels)) {}

    int pixelsWide_;
    int pixelsHigh_;
    Size size_;
    Bytes pixels_;
};

class Image {
public:
    Image(Size size, std::vector<ImageRepresentation> representations);

    Size size() const { return storage_->size; }
    const std::vector<ImageRepresentation>& representations() const { return storage_->representations; }
    // The bytes the representations hold, for cache budgets.
    std::size_t byteCost() const;
    bool isSameImage(const Image& other) const { return storage_ == other.storage_; }

private:
    struct Storage {
        Size size;
        std::vector<ImageRepresentation> representations;
    };
    std::shared_ptr<const Storage> storage_;
};

// `source` drawn into a new bitmap of the given pixel size with high-quality interpolation: each
// target pixel averages the source area it covers, weighting partly covered source pixels by the
// covered fraction (a box filter that also serves enlarging). The point size is the pixel size.
std::optional<ImageRepresentation> resampled(const ImageRepresentation& source, int pixelsWide, int pixelsHigh);

} // namespace zelmar
