/*
 * Reduces a captured wallpaper in two stages: makeSamplingImage shrinks the whole capture once,
 * then averageLuminance cuts a region out of that smaller image and shrinks the cut again to a
 * fixed grid before averaging. samplingPixelSize applies the same bound and rounding to a
 * display's frame and scale, so it agrees with makeSamplingImage when the capture has the
 * display's pixel size. The functions share no state, and an empty optional stands for
 * cancellation, failure or nothing to measure.
 */
#include "palette/wallpaper/wallpaper_sampling.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

namespace {

constexpr int kLuminanceSide = 8;

// Rounded half away from zero, at least 1 (also for what is not a number) and at most a bitmap's side.
int atLeastOnePixel(double value) {
    // Written as a negated test because every comparison with not-a-number is false; `value < 1`
    // would let it through to the cast below.
    if (!(value >= 1)) {
        return 1;
    }
    // The upper bound is applied while the value is still a double, since converting a double
    // beyond int's range is undefined.
    return static_cast<int>(std::min(std::round(value), static_cast<double>(kMaxImagePixels)));
}

double atLeastOne(double value) {
    return value >= 1 ? value : 1;
}

// The pixels of `image` inside [left, right) × [top, bottom).
std::optional<ImageRepresentation> cropped(const ImageRepresentation& image, int left, int top, int right, int bottom) {
    // The rectangle must already lie inside the image and not be reversed; the iterators below are
    // not range-checked.
    const int wide = right - left;
    const int high = bottom - top;
    Bytes pixels;
    pixels.reserve(static_cast<std::size_t>(wide) * high * 4);
    for (int y = top; y < bottom; ++y) {
        // Rows are taken as tightly packed, four bytes a pixel: in an image 100 pixels wide, row 2
        // from column 10 starts at byte (2 * 100 + 10) * 4 = 840.
        const auto row = image.pixels().begin() + (static_cast<std::ptrdiff_t>(y) * image.pixelsWide() + left) * 4;
        pixels.insert(pixels.end(), row, row + static_cast<std::ptrdiff_t>(wide) * 4);
    }
    return ImageRepresentation::make(wide, high, Size{double(wide), double(high)}, std::move(pixels));
}

} // namespace

SamplingPixelSize samplingPixelSize(const WallpaperCaptureSource& source) {
    const double wide = atLeastOne(source.frame.width() * source.scale);
    const double high = atLeastOne(source.frame.height() * source.scale);
    // A 2560 by 1440 frame at scale 2 is 5120 by 2880 pixels, so the factor is 0.2 and the result
    // 1024 by 576. The cap of 1.0 leaves an 800 by 600 display as it is.
    const double factor = std::min(kLargestSamplingImageSide / std::max(wide, high), 1.0);
    return {atLeastOnePixel(wide * factor), atLeastOnePixel(high * factor)};
}

std::optional<WallpaperSamplingImage> makeSamplingImage(const ImageRepresentation& image) {
    if (currentTaskIsCancelled()) {
        return std::nullopt;
    }
    const double wide = image.pixelsWide();
    const double high = image.pixelsHigh();
    const double factor = std::min(kLargestSamplingImageSide / std::max(wide, high), 1.0);
    const int targetWide = atLeastOnePixel(wide * factor);
    const int targetHigh = atLeastOnePixel(high * factor);
    std::optional<ImageRepresentation> reduced = resampled(image, targetWide, targetHigh);
    if (!reduced) {
        Loggers::windows.error("Could not create the wallpaper sampling image at %{public}ld by %{public}ld pixels",
                               static_cast<long>(targetWide), static_cast<long>(targetHigh));
        return std::nullopt;
    }
    // Cancellation may have arrived during the resampling, so the finished image is dropped rather
    // than handed on.
    if (currentTaskIsCancelled()) {
        return std::nullopt;
    }
    // Read before the move below, because the order in which constructor arguments are evaluated
    // is not fixed.
    const Size size = reduced->size();
    return WallpaperSamplingImage{Image(size, {std::move(*reduced)})};
}

std::optional<double> averageLuminance(const WallpaperSamplingImage& image, const Rect& region,
                                       const Rect& displayFrame) {
    // A rectangle of negative size is not standardised: it gives nothing, as one of zero size does.
    if (currentTaskIsCancelled() || !(region.size.width > 0) || !(region.size.height > 0)) {
        return std::nullopt;
    }
    const ImageRepresentation& pixels = image.pixels();
    const double xs = pixels.pixelsWide() / displayFrame.width();
    const double ys = pixels.pixelsHigh() / displayFrame.height();
    // The y axis is flipped by measuring down from the display's top. With a 2000 by 1000 display
    // at the origin and a 1000 by 500 image, a 400 by 100 region at (200, 900) maps to x 100, y 0,
    // width 200, height 50.
    const Rect mapped((region.minX() - displayFrame.minX()) * xs, (displayFrame.maxY() - region.maxY()) * ys,
                      region.width() * xs, region.height() * ys);
    const Rect bounds(0, 0, pixels.pixelsWide(), pixels.pixelsHigh());
    // Cutting to the image first keeps the later floor and ceil within its pixels, as cropped
    // requires.
    const double minX = std::max(mapped.minX(), bounds.minX());
    const double minY = std::max(mapped.minY(), bounds.minY());
    const double maxX = std::min(mapped.maxX(), bounds.maxX());
    const double maxY = std::min(mapped.maxY(), bounds.maxY());
    // The negated tests also turn away not-a-number edges before they are cast to int.
    if (!(maxX > minX) || !(maxY > minY)) {
        return std::nullopt;
    }
    // A crop takes the whole pixels the region touches.
    const std::optional<ImageRepresentation> crop =
        cropped(pixels, static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY)));
    if (!crop) {
        return std::nullopt;
    }
    const std::optional<ImageRepresentation> small = resampled(*crop, kLuminanceSide, kLuminanceSide);
    if (!small) {
        Loggers::windows.error("Could not create the wallpaper luminance sampling context");
        return std::nullopt;
    }
    double sum = 0;
    for (int y = 0; y < kLuminanceSide; ++y) {
        for (int x = 0; x < kLuminanceSide; ++x) {
            const PremultipliedPixel pixel = small->pixel(x, y);
            // The weights add up to 1, so opaque white gives 1. Half-transparent white is stored
            // at about half value and counts as about 0.5.
            sum += 0.2126 * pixel.red / 255.0 + 0.7152 * pixel.green / 255.0 + 0.0722 * pixel.blue / 255.0;
        }
    }
    return sum / (kLuminanceSide * kLuminanceSide);
}

} // namespace zelmar
