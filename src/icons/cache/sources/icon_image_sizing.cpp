/*
 * Gives icon images an exact square size, either by restating the point size over the same
 * representations or by redrawing into bitmaps for 1x and 2x screens; both take the side from
 * `iconSide` first.
 */
#include "icons/cache/sources/icon_image_sizing.h"

#include "icons/sources/drawing/icon_drawing.h"
#include "model/items/icon_image_helpers.h"

#include <cmath>

namespace zelmar {

Image squareImage(const Image& image, double size, bool forcesCopy) {
    const double d = iconSide(size);
    if (!forcesCopy && image.size() == Size{d, d}) {
        return image;
    }
    return image.withSize({d, d});
}

Image twoScaleIconImage(const Image& image, double size) {
    const double d = iconSide(size);
    std::vector<ImageRepresentation> bitmaps;
    for (const int scale : {1, 2}) {
        // Rounding up covers fractional sides: a side of 16.5 points gives 17 and 33 pixels.
        const auto pixels = static_cast<std::int64_t>(std::ceil(d * scale));
        if (std::optional<ImageRepresentation> bitmap = makeIconBitmapRepresentation(image, pixels, d, d)) {
            bitmaps.push_back(std::move(*bitmap));
        }
    }
    if (bitmaps.empty()) {
        return image.withSize({d, d});
    }
    return Image({d, d}, std::move(bitmaps));
}

} // namespace zelmar
