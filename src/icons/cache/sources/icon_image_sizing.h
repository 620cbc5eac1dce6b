#pragma once

// Icon images of an exact square point size. Pure; sizes are taken as `iconSide` takes them.
//
// - `squareImage`: the image itself when it is not to be copied and is already `size` by `size`
//   points; otherwise a new image of that size over the very same representations (shared, not
//   redrawn).
// - `twoScaleIconImage`: the image drawn fresh into bitmaps of `size` and twice `size` pixels
//   (rounded up), the 1x one first; a bitmap that cannot be made is left out, and when neither can
//   be, a copy of the image with the requested point size stands in.

#include "foundation/image/image.h"

namespace zelmar {

Image squareImage(const Image& image, double size, bool forcesCopy);
Image twoScaleIconImage(const Image& image, double size);

} // namespace zelmar
