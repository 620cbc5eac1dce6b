#include "model/items/icon_image_helpers.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

std::int64_t pixelArea(const ImageRepresentation& representation) {
    return std::int64_t{representation.pixelsWide()} * representation.pixelsHigh();
}

} // namespace

std::optional<Image> makeImageFromLargestRepresentation(const Image& image) {
    const ImageRepresentation* largest = nullptr;
    for (const ImageRepresentation& representation : image.representations()) {
        if (largest == nullptr || pixelArea(representation) > pixelArea(*largest)) {
            largest = &representation;
        }
    }
    if (largest == nullptr) {
        return std::nullopt;
    }
    return Image(largest->size(), {*largest});
}

std::optional<ImageRepresentation> makeIconBitmapRepresentation(const Image& image, std::int64_t pixelCount,
                                                                double pointWidth, double pointHeight) {
    std::optional<ImageRepresentation> bitmap;
    if (pixelCount >= 1 && pixelCount <= kMaxImagePixels) {
        bitmap = rasterized(image, static_cast<int>(pixelCount), static_cast<int>(pixelCount));
    }
    if (!bitmap) {
        Loggers::items.error("Could not create a %{public}ld-pixel icon rendering context", pixelCount);
        return std::nullopt;
    }
    return bitmap->withSize(Size{pointWidth, pointHeight});
}

} // namespace zelmar
