#pragma once

// Image: an immutable picture with a point size and representations, shared by reference, as the
// platform's image objects are. Representations hold RGBA8 pixels with premultiplied alpha, row by
// row from the top, or are drawn when they are drawn (a drawing: another image scaled into a
// square). Decoding, encoding and drawing through the platform's painter live in
// platform/image_codec.h; what is here needs no platform: pixel storage, identity, byte costs for
// cache budgets, and resampling.
//
// - Identity. Copies of an Image are the very same image (`isSameImage`, `identity`); a changed
//   picture is a new Image. Copies of a representation are the very same representation
//   (`ImageRepresentation::identity`): an image made over the representations of another
//   (`withSize`, or the constructor given them) shares them, so a budget that charges per
//   representation charges shared pixels once.
// - A bitmap has a pixel size and pixels; a drawing has neither (pixels 0 × 0, no bytes) and is
//   drawn from its source image at whatever size it is drawn (`rasterized`).
// - An image may have no representation at all (`empty`): it draws nothing.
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

enum class ImageInterpolation { platformDefault, high };

struct ScaledImageDrawing;

class ImageRepresentation {
public:
    // Nothing when a side is not 1…kMaxImagePixels or the pixels are not 4 bytes per pixel.
    static std::optional<ImageRepresentation> make(int pixelsWide, int pixelsHigh, Size size, Bytes pixels);
    // A bitmap of one colour, with the point size equal to the pixel size.
    static std::optional<ImageRepresentation> filled(int pixelsWide, int pixelsHigh, PremultipliedPixel color);
    // Drawn each time it is drawn, at the size it is drawn.
    static ImageRepresentation drawing(Size size, ScaledImageDrawing drawing);

    // 0 for a drawing.
    int pixelsWide() const { return storage_->pixelsWide; }
    int pixelsHigh() const { return storage_->pixelsHigh; }
    Size size() const { return storage_->size; }
    bool isBitmap() const { return storage_->drawing == nullptr; }
    // Null for a bitmap.
    const ScaledImageDrawing* drawing() const { return storage_->drawing.get(); }
    // Empty for a drawing.
    const Bytes& pixels() const { return *storage_->pixels; }
    PremultipliedPixel pixel(int x, int y) const;
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(pixelsWide()) * 4; }
    std::size_t byteCount() const { return pixels().size(); }
    // Stable while any copy of this representation lives.
    const void* identity() const { return storage_.get(); }

    // A new representation of the same pixels (shared, not copied) under another point size.
    ImageRepresentation withSize(Size size) const;

    // The same representation, or one of equal kind, sizes and pixels.
    bool operator==(const ImageRepresentation& other) const;

private:
    struct Storage {
        int pixelsWide = 0;
        int pixelsHigh = 0;
        Size size;
        std::shared_ptr<const Bytes> pixels;
        std::shared_ptr<const ScaledImageDrawing> drawing;
    };
    explicit ImageRepresentation(std::shared_ptr<const Storage> storage) : storage_(std::move(storage)) {}

    std::shared_ptr<const Storage> storage_;
};

class Image {
public:
    Image(Size size, std::vector<ImageRepresentation> representations);
    // An image of `size` without any representation: it draws nothing.
    static Image empty(Size size);

    Size size() const { return storage_->size; }
    const std::vector<ImageRepresentation>& representations() const { return storage_->representations; }
    // It has a representation to draw.
    bool isValid() const { return !representations().empty(); }
    // A new image of `size` over the very same representations (they are shared, not redrawn).
    Image withSize(Size size) const;
    // The bytes the bitmap representations hold.
    std::size_t byteCost() const;
    bool isSameImage(const Image& other) const { return storage_ == other.storage_; }
    // Stable while any copy of this image lives.
    const void* identity() const { return storage_.get(); }

private:
    struct Storage {
        Size size;
        std::vector<ImageRepresentation> representations;
    };
    std::shared_ptr<const Storage> storage_;
};

// What a drawing representation draws: `source` fitted (its aspect kept) and centred in the
// drawn rectangle inset on each side by (1 − scale) / 2 of its width and height, each inset
// rounded to whole points (halves away from zero); a source without a positive size fills the
// inset rectangle.
struct ScaledImageDrawing {
    Image source;
    double scale = 1;
    ImageInterpolation interpolation = ImageInterpolation::high;
};

// `source` drawn into a new bitmap of the given pixel size with high-quality interpolation: each
// target pixel averages the source area it covers, weighting partly covered source pixels by the
// covered fraction (a box filter that also serves enlarging). The point size is the pixel size.
std::optional<ImageRepresentation> resampled(const ImageRepresentation& source, int pixelsWide, int pixelsHigh);

// `image` drawn over a new bitmap of the given pixel size, its point size mapped onto the bitmap:
// from its smallest bitmap at least that large (else its largest), or else through its drawing.
// The point size is the pixel size. Nothing for an image without representations or a size
// outside 1…kMaxImagePixels.
std::optional<ImageRepresentation> rasterized(const Image& image, int pixelsWide, int pixelsHigh);

} // namespace zelmar
