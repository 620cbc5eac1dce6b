/*
 * Builds icon images at chosen pixel sizes from an image's representations.
 * makeIconImageWithPixelSizes calls makeIconBitmapRepresentation for each smaller size and once
 * for the full size, giving all bitmaps the source's point size so that they are alternatives for
 * one icon.
 */
#include "model/items/icon_image_helpers.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <set>

namespace zelmar {

namespace {

// The first factor is widened before multiplying, so 70000 by 70000 gives 4,900,000,000 instead of
// overflowing a 32-bit int.
std::int64_t pixelArea(const ImageRepresentation& representation) {
    return std::int64_t{representation.pixelsWide()} * representation.pixelsHigh();
}

} // namespace

std::optional<Image> makeImageFromLargestRepresentation(const Image& image) {
    const ImageRepresentation* largest = nullptr;
    for (const ImageRepresentation& representation : image.representations()) {
        if (largest == nullptr || pixelArea(representation) > pixelArea(*largest)) {
            largest = &representation;
        }
    }
    if (largest == nullptr) {
        return std::nullopt;
    }
    return Image(largest->size(), {*largest});
}

std::optional<ImageRepresentation> makeIconBitmapRepresentation(const Image& image, std::int64_t pixelCount,
                                                                double pointWidth, double pointHeight) {
    std::optional<ImageRepresentation> bitmap;
    // The range is tested on the 64-bit count before it is narrowed to int. A count outside it
    // leaves the bitmap empty and ends in the error branch below.
    if (pixelCount >= 1 && pixelCount <= kMaxImagePixels) {
        const auto side = static_cast<int>(pixelCount);
        // An image with nothing to draw (the placeholder of an icon still loading) draws nothing
        // into its context, which leaves the bitmap clear.
        bitmap = image.isValid() ? rasterized(image, side, side) : ImageRepresentation::filled(side, side, {});
    }
    if (!bitmap) {
        Loggers::items.error("Could not create a %{public}ld-pixel icon rendering context", pixelCount);
        return std::nullopt;
    }
    return bitmap->withSize(Size{pointWidth, pointHeight});
}

std::optional<Image> makeIconImageWithPixelSizes(const Image& image, std::int64_t pixelCount) {
    const Size size = image.size();
    std::vector<ImageRepresentation> bitmaps;
    std::set<std::int64_t> sizes;
    for (const ImageRepresentation& representation : image.representations()) {
        const std::int64_t edge = std::max(representation.pixelsWide(), representation.pixelsHigh());
        // The insertion is tested last, so only edges within range are recorded. For pixelCount 64
        // and edges 16, 32, 32 and 128, bitmaps are made at 16 and 32; the second 32 and the 128
        // are skipped.
        if (edge <= 0 || edge >= pixelCount || !sizes.insert(edge).second) {
            continue;
        }
        std::optional<ImageRepresentation> bitmap =
            makeIconBitmapRepresentation(Image(representation.size(), {representation}), edge, size.width, size.height);
        if (!bitmap) {
            return std::nullopt;
        }
        bitmaps.push_back(std::move(*bitmap));
    }
    // Made even when no smaller size was found, so an answered image has at least this bitmap, and
    // it comes last.
    std::optional<ImageRepresentation> whole = makeIconBitmapRepresentation(image, pixelCount, size.width, size.height);
    if (!whole) {
        return std::nullopt;
    }
    bitmaps.push_back(std::move(*whole));
    return Image(size, std::move(bitmaps));
}

} // namespace zelmar
