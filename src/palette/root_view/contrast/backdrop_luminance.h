#pragma once

// The brightness of what lies behind a palette, computed the way the platform's filter chain for
// automatic name colours computes it: each colour component is taken towards linear light by the
// linearizing curve (a cubic through the control values 0, 0.00417, 0.2357 and 1, the sRGB decoding
// curve to within 0.002), reduced to its Rec. 709 luma and averaged over the area. Names are drawn
// black over an average at or above the contrast threshold (the relative luminance at which black
// and white text have the same contrast ratio) and white below it.
//
// On this platform what lies behind a palette is the sampled wallpaper of its display. Pure.

#include <array>
#include <optional>

#include "foundation/geometry.h"
#include "model/palettes/palette_appearance.h"
#include "palette/wallpaper/wallpaper_sampler.h"

namespace zelmar {

// Rows red, green, blue, alpha; columns red, green, blue, alpha, constant.
using ColorMatrix = std::array<float, 20>;

// clang-format off
inline constexpr ColorMatrix kLumaColorMatrix = {
    0.2126f, 0.7152f, 0.0722f, 0, 0,
    0.2126f, 0.7152f, 0.0722f, 0, 0,
    0.2126f, 0.7152f, 0.0722f, 0, 0,
    0,       0,       0,       1, 0,
};
// clang-format on
inline constexpr std::array<double, 4> kLinearizingCurveValues = {0, 0.004174292666666667, 0.2357389556666667, 1};
inline constexpr std::array<double, 4> kIdentityCurveValues = {0, 0.3333333333333333, 0.6666666666666666, 1};

// An encoded colour component (0 … 1, clamped) towards linear light.
double linearizedComponent(double encoded);
// The luma of an encoded sRGB colour.
double linearizedLuma(double red, double green, double blue);
// The pixels of `sample`'s image an average under `screenRect` (screen coordinates, y up) covers,
// cut to the image: two rectangles over the same pixels have the same average. None when the
// sample has no image to measure.
std::optional<WallpaperLuminanceMemo::PixelRect> backdropPixelArea(const WallpaperSample& sample,
                                                                   const Rect& screenRect);
// The average luma of `sample` under `screenRect`; none when the rectangle misses the capture or
// the capture has no pixels.
std::optional<double> averageBackdropLuminance(const WallpaperSample& sample, const Rect& screenRect);
// The same over `area`, the pixels `backdropPixelArea` found for a rectangle on this very sample.
std::optional<double> averageBackdropLuminance(const WallpaperSample& sample,
                                               const WallpaperLuminanceMemo::PixelRect& area);
// True when names over `luminance` are drawn black.
bool contrastFillIsDark(double luminance);

} // namespace zelmar
