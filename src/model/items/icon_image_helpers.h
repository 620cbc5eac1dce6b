#pragma once

// Turning an icon image into one square bitmap.
//
// - `makeImageFromLargestRepresentation`: a new image holding only the representation with the most
//   pixels (the first among equals), with that representation's point size; nothing for an image
//   without representations.
// - `makeIconBitmapRepresentation`: a new n×n bitmap (8 bits per sample, RGBA) with the image drawn
//   over its whole square with high-quality interpolation, then given the point size asked for.
//   The image is drawn as `rasterized` draws it (its bitmap closest above n pixels, else its
//   largest, else its drawing); an image without representations leaves the bitmap clear. When n
//   is outside 1…kMaxImagePixels no bitmap can be made: it logs "Could not create a
//   %{public}ld-pixel icon rendering context" and answers nothing.
// - `makeIconImageWithPixelSizes`: an image of the source's point size holding one bitmap for each
//   distinct pixel size e (the larger side) of the source's representations with 0 < e < n, each
//   drawn from that representation alone at e pixels, then the whole source drawn at n. A smaller
//   representation keeps its own detail instead of being scaled down from a larger one. Any failed
//   drawing makes the answer nothing.

#include "foundation/image/image.h"

#include <cstdint>
#include <optional>

namespace zelmar {

std::optional<Image> makeImageFromLargestRepresentation(const Image& image);
std::optional<ImageRepresentation> makeIconBitmapRepresentation(const Image& image, std::int64_t pixelCount,
                                                                double pointWidth, double pointHeight);
std::optional<Image> makeIconImageWithPixelSizes(const Image& image, std::int64_t pixelCount);

} // namespace zelmar
