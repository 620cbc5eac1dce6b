#pragma once

// ZelmarVekMinimizationImages: the pictures the engine keeps of one window minimized into a palette:
// a thumbnail of at most 256 pixels on its longest side that the palette cell draws, and the
// full-size image the flights draw, with what one capture hands back.
//
// - Thumbnail pixels are RGBA8 with premultiplied alpha, rows of exactly 4 × width bytes, never
//   enlarged. Two thumbnails are the same exactly when their sizes and bytes are equal; an unchanged
//   thumbnail keeps its pixels and artwork objects, so palettes see no change.
// - The full-size image is kept at most kMaximumAnimationSide pixels on a side (aspect kept): a
//   window frame of tens of thousands of pixels would otherwise ask for gigabytes before the image
//   budget can act; a flight into a palette cell never needs more than a display's worth.
// - Failures answer nothing and are logged on "windows" with the size and the capture's context.
// Plain values; the preparation runs wherever the capture runs, the mutations on the main thread.

#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <optional>
#include <string>

namespace zelmar {

class ZelmarVekMinimizationImages {
public:
    enum class Purpose { thumbnail, animation };

    static constexpr double kThumbnailSide = 256;
    static constexpr double kMaximumAnimationSide = 8192;

    struct Prepared {
        std::optional<Image> animationImage;
        std::optional<ImageRepresentation> thumbnail;
        // The previous thumbnail pixels themselves, present exactly when the new ones equal them.
        std::optional<ImageRepresentation> matchingThumbnail;
        Size sourceSize;
    };

    struct PreparedThumbnail {
        std::optional<ImageRepresentation> thumbnail;
        std::optional<ImageRepresentation> matching;
    };

    // Whole-number pixel sizes, at least 1 on a side: a thumbnail's longest side at most 256, a
    // full-size image's at most kMaximumAnimationSide. Sizes that are not finite or not positive
    // count as 0.
    static Size pixelSize(bool fullSize, double width, double height);
    // The pixel size of a captured image: its largest bitmap; for one that is only drawn, its point
    // size; else 0 × 0.
    static Size capturedPixelSize(const Image& image);

    static std::optional<ImageRepresentation> makeThumbnailPixels(const Image& captured,
                                                                  const std::optional<std::string>& context);
    static PreparedThumbnail prepareThumbnail(const Image& captured, const std::optional<ImageRepresentation>& previous,
                                              const std::optional<std::string>& context);
    // The captured image as the flights keep it: itself when within the bound, else a copy drawn
    // at `pixelSize(true, …)`; nothing when that copy cannot be made.
    static std::optional<Image> boundedAnimationImage(const Image& captured, const std::optional<std::string>& context);
    // Everything one capture of `purpose` prepares, with `previous` as the thumbnail to compare.
    static Prepared prepare(const Image& captured, Purpose purpose, const std::optional<ImageRepresentation>& previous,
                            const std::optional<std::string>& context);

    // True when the thumbnail changed, false when `matching` is the stored pixels, nothing when
    // there are no pixels.
    std::optional<bool> replaceThumbnail(const std::optional<ImageRepresentation>& pixels,
                                         const std::optional<ImageRepresentation>& matching);

    const std::optional<ImageRepresentation>& thumbnailPixels() const { return thumbnailPixels_; }
    // What palettes draw: the thumbnail pixels at a point size equal to their pixel size.
    const std::optional<Image>& artwork() const { return artwork_; }
    const std::optional<Image>& animationImage() const { return animationImage_; }
    void setAnimationImage(std::optional<Image> image) { animationImage_ = std::move(image); }
    void removeThumbnail() {
        thumbnailPixels_.reset();
        artwork_.reset();
    }

private:
    void storeThumbnail(const ImageRepresentation& pixels);
    bool holdsPixels(const std::optional<ImageRepresentation>& pixels) const;

    std::optional<ImageRepresentation> thumbnailPixels_;
    std::optional<Image> artwork_;
    std::optional<Image> animationImage_;
};

} // namespace zelmar
