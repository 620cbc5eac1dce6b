#pragma once

// Pixel filters over premultiplied ARGB32 images, in place: the treatments that materials and the
// compositing layers' backdrops apply to what lies behind them.
//
// - `boxBlur`: `passes` horizontal and vertical box passes of `radius` pixels, edges clamped.
//   Three passes approximate a Gaussian; `gaussianBlur` chooses the box radius for a standard
//   deviation in pixels (nothing below half a pixel).
// - `saturate`: each colour moved away from (or towards) its Rec. 709 luminance by `amount`
//   (1 leaves it, 0 is grey).
// - `brighten`: `amount` added to every colour channel.
// - `mapLuminance`: each pixel scaled so that its luminance follows `curve` (values at evenly
//   spaced luminances from 0 to 1, joined by straight lines), mixed with the original by `amount`.
// Channels stay within 0 and the pixel's alpha.

#include <QImage>

#include <span>

namespace zelmar::ui {

void boxBlur(QImage& image, int radius, int passes);
void gaussianBlur(QImage& image, double deviation);
void saturate(QImage& image, double amount);
void brighten(QImage& image, double amount);
void mapLuminance(QImage& image, std::span<const double> curve, double amount);

} // namespace zelmar::ui
