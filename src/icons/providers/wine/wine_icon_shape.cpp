/*
 * Finds where a picture has visible pixels, cuts that part out of its largest bitmap and wraps it
 * in a square drawing with free space around it. scaledToIconShape drives the work: it refuses
 * unusable sizes, asks nonTransparentBounds for the visible rectangle and passes that to cropped.
 * Rectangles travel in image points counted from the bottom while bitmap rows count from the top,
 * so both steps convert. When measuring or cropping yields nothing, the whole image is drawn.
 */
#include "icons/providers/wine/wine_icon_shape.h"

#include "foundation/logging/loggers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr double kLargestMeasuredSide = 1024;

// Null comes back only for an image without representations: the area starts at -1, so even an
// empty one is taken. Of equally large ones the first wins. The product is made in double so that
// it cannot overflow an int.
const ImageRepresentation* largestRepresentation(const Image& image) {
    const ImageRepresentation* largest = nullptr;
    double largestArea = -1;
    for (const ImageRepresentation& representation : image.representations()) {
        const double area = static_cast<double>(representation.pixelsWide()) * representation.pixelsHigh();
        if (area > largestArea) {
            largest = &representation;
            largestArea = area;
        }
    }
    return largest;
}

// A thin image must keep at least one pixel: 4096 by 1 gives the factor 0.25, and its height would
// round to 0.
int measuredSide(int pixels, double factor) {
    return std::max(1, static_cast<int>(std::lround(pixels * factor)));
}

// The part of the largest bitmap under `bounds` (image points, origin at the lower left), as an
// image of the bounds' size.
std::optional<Image> cropped(const Image& image, const Rect& bounds) {
    const ImageRepresentation* bitmap = largestRepresentation(image);
    if (bitmap == nullptr || !bitmap->isBitmap()) {
        return std::nullopt;
    }
    const double perPointX = bitmap->pixelsWide() / image.size().width;
    const double perPointY = bitmap->pixelsHigh() / image.size().height;
    // Turns the vertical axis over: for 32 by 32 points on 64 by 64 pixels, bounds with y 8 and
    // height 16 have maxY 24, so fromTop is 8 and the rows run from 16 to 48.
    const double fromTop = image.size().height - bounds.maxY();
    // Floor and ceil round outwards to keep partly covered edge pixels; the clamps hold the range
    // inside the bitmap and stop it from turning negative.
    const int left = std::clamp(static_cast<int>(std::floor(bounds.minX() * perPointX)), 0, bitmap->pixelsWide());
    const int top = std::clamp(static_cast<int>(std::floor(fromTop * perPointY)), 0, bitmap->pixelsHigh());
    const int right = std::clamp(static_cast<int>(std::ceil(bounds.maxX() * perPointX)), left, bitmap->pixelsWide());
    const int bottom =
        std::clamp(static_cast<int>(std::ceil((fromTop + bounds.height()) * perPointY)), top, bitmap->pixelsHigh());
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    const auto width = static_cast<std::size_t>(right - left);
    Bytes pixels;
    pixels.reserve(width * static_cast<std::size_t>(bottom - top) * 4);
    for (int y = top; y < bottom; ++y) {
        // Copied row by row because bytesPerRow may exceed the visible pixels; the result is
        // packed at 4 bytes a pixel.
        const auto row =
            bitmap->pixels().begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * bitmap->bytesPerRow() +
                                                                   static_cast<std::size_t>(left) * 4);
        pixels.insert(pixels.end(), row, row + static_cast<std::ptrdiff_t>(width * 4));
    }
    std::optional<ImageRepresentation> part =
        ImageRepresentation::make(right - left, bottom - top, bounds.size, std::move(pixels));
    if (!part) {
        return std::nullopt;
    }
    return Image(bounds.size, {std::move(*part)});
}

} // namespace

std::optional<Rect> nonTransparentBounds(const Image& image) {
    const ImageRepresentation* chosen = largestRepresentation(image);
    if (chosen == nullptr || chosen->pixelsWide() < 1 || chosen->pixelsHigh() < 1) {
        Loggers::items.error("Could not find a usable image representation while scaling a WINE application icon");
        return std::nullopt;
    }
    const double factor = std::min(kLargestMeasuredSide / std::max(chosen->pixelsWide(), chosen->pixelsHigh()), 1.0);
    const int width = measuredSide(chosen->pixelsWide(), factor);
    const int height = measuredSide(chosen->pixelsHigh(), factor);
    const std::optional<ImageRepresentation> bitmap = rasterized(image, width, height);
    if (!bitmap) {
        Loggers::items.error("Could not create a bitmap context while scaling a WINE application icon");
        return std::nullopt;
    }
    int minColumn = width;
    int maxColumn = -1;
    int minRow = height;
    int maxRow = -1;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (bitmap->pixel(column, row).alpha > 0) {
                minColumn = std::min(minColumn, column);
                maxColumn = std::max(maxColumn, column);
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
            }
        }
    }
    if (maxColumn < 0) {
        Loggers::items.error("Could not find any nontransparent pixels while scaling a WINE application icon");
        return std::nullopt;
    }
    const double perPixelX = image.size().width / width;
    const double perPixelY = image.size().height / height;
    // With 100 rows for 50 points and visible rows 10 to 29, y is 0.5 * (100 - 29 - 1) = 35 and
    // the height is 0.5 * 20 = 10. The + 1 counts the last row and column in.
    return Rect(perPixelX * minColumn, perPixelY * (height - maxRow - 1), perPixelX * (maxColumn - minColumn + 1),
                perPixelY * (maxRow - minRow + 1));
}

Image scaledToIconShape(const Image& image) {
    const Size size = image.size();
    const double side = std::max(size.width, size.height);
    // The negated comparisons also refuse NaN, which a plain "<= 0" would let through.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(side)) {
        Loggers::items.error("Could not scale a WINE application icon with invalid size %{public}s",
                             fmt::format("{{{}, {}}}", size.width, size.height));
        return image;
    }
    Image source = image;
    if (const std::optional<Rect> bounds = nonTransparentBounds(image)) {
        if (std::optional<Image> part = cropped(image, *bounds)) {
            source = std::move(*part);
        }
    }
    return Image({side, side},
                 {ImageRepresentation::drawing(
                     {side, side}, ScaledImageDrawing{source, 1 - kIconShapeMargin, ImageInterpolation::high})});
}

} // namespace zelmar
