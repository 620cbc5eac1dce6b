#pragma once

// The image work of the wallpaper sampler: how large a display's sampling image is, the reduction of
// a captured wallpaper to it, and the average luminance of the wallpaper behind a screen rectangle.
//
// - `samplingPixelSize`: the display's pixel size scaled down (never up) to at most 1024 pixels on
//   its longer side, each side rounded half away from zero and at least 1; a side that is not a
//   number counts as 1.
// - `makeSamplingImage`: the capture drawn at that bound with high-quality interpolation.
// - `averageLuminance`: the rectangle (AppKit space) mapped into the image's pixels over the
//   display's frame and cut to the image, its pixels averaged to 8 by 8, and the mean of
//   0.2126 R + 0.7152 G + 0.0722 B over those, premultiplied and not linearised, between 0 and 1.
//   Nothing for an empty rectangle or one wholly off the image.
// Both reductions give nothing when the task they run in is cancelled, and log their failures on
// the "windows" log at error level. Pure apart from that; any thread.

#include "palette/wallpaper/wallpaper_capture_source.h"

#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <optional>

namespace zelmar {

inline constexpr int kLargestSamplingImageSide = 1024;

struct SamplingPixelSize {
    int width = 1;
    int height = 1;

    bool operator==(const SamplingPixelSize&) const = default;
};

SamplingPixelSize samplingPixelSize(const WallpaperCaptureSource& source);
std::optional<WallpaperSamplingImage> makeSamplingImage(const ImageRepresentation& image);
std::optional<double> averageLuminance(const WallpaperSamplingImage& image, const Rect& region,
                                       const Rect& displayFrame);

} // namespace zelmar
