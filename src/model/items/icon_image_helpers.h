#pragma once

// Turning an icon image into one square bitmap.
//
// - `makeImageFromLargestRepresentation`: a new image holding only the representation with the most
//   pixels (the first among equals), with that representation's point size; nothing for an image
//   without representations.
// - `makeIconBitmapRepresentation`: a new n×n bitmap (8 bits per sample, RGBA) with the image drawn
//   over its whole square with high-quality interpolation, then given the point size asked for.
//   The image is drawn as `rasterized` draws it (its bitmap closest above n pixels, else its
//   largest, else its drawing). When no such
//   bitmap can be made it logs "Could not create a %{public}ld-pixel icon rendering context" and
//   answers nothing.

#include "foundation/image/image.h"

#include <cstdint>
#include <optional>

namespace zelmar {

std::optional<Image> makeImageFromLargestRepresentation(const Image& image);
std::optional<ImageRepresentation> makeIconBitmapRepresentation(const Image& image, std::int64_t pixelCount,
                                                                double pointWidth, double pointHeight);

} // namespace zelmar
