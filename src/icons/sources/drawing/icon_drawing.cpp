#include "icons/sources/drawing/icon_drawing.h"

#include "model/items/icon_image_helpers.h"

#include <algorithm>
#include <cmath>

namespace zelmar {

double iconSide(double points) {
    return std::isfinite(points) ? std::clamp(points, 1.0, kLargestIconSide) : 1.0;
}

Image scaledIconDrawing(const Image& source, double side, double scale, ImageInterpolation interpolation) {
    const double d = iconSide(side);
    return Image({d, d}, {ImageRepresentation::drawing({d, d}, ScaledImageDrawing{source, scale, interpolation})});
}

Image makeScaledIconImage(const Image& source, double side, double scale) {
    const double d = iconSide(side);
    const Image drawing = scaledIconDrawing(source, d, scale);
    std::vector<ImageRepresentation> renderings;
    for (const double pixels : {std::ceil(d), std::ceil(d * 2)}) {
        if (std::optional<ImageRepresentation> rendering =
                makeIconBitmapRepresentation(drawing, static_cast<std::int64_t>(pixels), d, d)) {
            renderings.push_back(std::move(*rendering));
        }
    }
    return renderings.empty() ? drawing : Image({d, d}, std::move(renderings));
}

std::optional<Image> recolorFolderArtwork(const Image& artwork, const Color& color, std::int64_t pixels) {
    if (pixels < 1 || pixels > kMaxImagePixels) {
        return std::nullopt;
    }
    const int side = static_cast<int>(pixels);
    const std::optional<ImageRepresentation> drawn = rasterized(artwork, side, side);
    if (!drawn) {
        return std::nullopt;
    }
    const auto component = [](double value) { return std::clamp(value, 0.0, 1.0); };
    const double red = component(color.red);
    const double green = component(color.green);
    const double blue = component(color.blue);
    Bytes tinted(drawn->pixels().size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const PremultipliedPixel pixel = drawn->pixel(x, y);
            // Premultiplied components give a luminance already weighted by alpha.
            const double luminance = 0.2126 * pixel.red + 0.7152 * pixel.green + 0.0722 * pixel.blue;
            const std::size_t offset = (static_cast<std::size_t>(y) * side + x) * 4;
            const auto channel = [&](double value) {
                return static_cast<std::uint8_t>(std::clamp(std::lround(luminance * value), 0L, long{pixel.alpha}));
            };
            tinted[offset] = channel(red);
            tinted[offset + 1] = channel(green);
            tinted[offset + 2] = channel(blue);
            tinted[offset + 3] = pixel.alpha;
        }
    }
    const Size size{static_cast<double>(side), static_cast<double>(side)};
    std::optional<ImageRepresentation> bitmap = ImageRepresentation::make(side, side, size, std::move(tinted));
    if (!bitmap) {
        return std::nullopt;
    }
    return Image(size, {std::move(*bitmap)});
}

} // namespace zelmar
