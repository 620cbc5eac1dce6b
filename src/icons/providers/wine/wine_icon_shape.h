#pragma once

// The picture of a Windows program's icon fitted into the body of a macOS application icon.
//
// - `nonTransparentBounds` is the rectangle, in image points with the origin at the lower left,
//   that holds every pixel with some opacity, measured on the largest representation drawn into a
//   bitmap of at most 1024 pixels a side; nothing (and an error line) when the image has no bitmap,
//   or no pixel with any opacity.
// - `scaledToIconShape` is a square image as wide as the longer side, that draws those bounds (the
//   whole image when there are none) fitted and centred into its central 824/1024 (the body of an
//   application icon), at whatever size it is drawn. An image without a finite positive size is
//   given back unchanged, with an error line.
// Both write to the "items" log; they keep no state.

#include "foundation/geometry.h"
#include "foundation/image/image.h"

#include <optional>

namespace zelmar {

// The share of each side an application icon's body leaves free: 200 of 1024 points.
inline constexpr double kIconShapeMargin = 0.1953125;

std::optional<Rect> nonTransparentBounds(const Image& image);
Image scaledToIconShape(const Image& image);

} // namespace zelmar
