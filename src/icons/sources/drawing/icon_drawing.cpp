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

std::optional<Image> composeFolderSymbol(const Image& artwork, const Image& symbol, std::int64_t pixels) {
    const double width = symbol.size().width;
    const double height = symbol.size().height;
    if (pixels < 1 || pixels > kMaxImagePixels || !(width > 0) || !(height > 0)) {
        return std::nullopt;
    }
    const int n = static_cast<int>(pixels);
    const double box = folderSymbolPointSize(pixels);
    const double k = std::min(box / width, box / height);
    const int w = std::max(1, static_cast<int>(std::lround(width * k)));
    const int h = std::max(1, static_cast<int>(std::lround(height * k)));
    std::optional<ImageRepresentation> base = rasterized(artwork, n, n);
    const std::optional<ImageRepresentation> mark = rasterized(symbol, w, h);
    if (!base || !mark) {
        return std::nullopt;
    }
    const double s = static_cast<double>(pixels) / 512.0;
    const int left = static_cast<int>(std::lround((n - w) / 2.0));
    // The drawing's origin is at the bottom left; bitmap rows run from the top.
    const int top = static_cast<int>(std::lround(n - (220.0 * s + h / 2.0)));
    Bytes pixelsOut = base->pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int tx = left + x;
            const int ty = top + y;
            if (tx < 0 || ty < 0 || tx >= n || ty >= n) {
                continue;
            }
            const PremultipliedPixel source = mark->pixel(x, y);
            const std::size_t offset = (static_cast<std::size_t>(ty) * n + tx) * 4;
            const auto over = [&](std::uint8_t src, std::uint8_t dst) {
                return static_cast<std::uint8_t>(src + (dst * (255 - source.alpha) + 127) / 255);
            };
            pixelsOut[offset] = over(source.red, pixelsOut[offset]);
            pixelsOut[offset + 1] = over(source.green, pixelsOut[offset + 1]);
            pixelsOut[offset + 2] = over(source.blue, pixelsOut[offset + 2]);
            pixelsOut[offset + 3] = over(source.alpha, pixelsOut[offset + 3]);
        }
    }
    const Size size{static_cast<double>(n), static_cast<double>(n)};
    std::optional<ImageRepresentation> bitmap = ImageRepresentation::make(n, n, size, std::move(pixelsOut));
    if (!bitmap) {
        return std::nullopt;
    }
    return Image(size, {std::move(*bitmap)});
}

Image folderArtworkForType(FolderIconType type, const Image& folderArtwork, const std::optional<Image>& glyph,
                           std::int64_t pixels) {
    if (type == FolderIconType::generic || !glyph) {
        return folderArtwork;
    }
    return composeFolderSymbol(folderArtwork, *glyph, pixels).value_or(folderArtwork);
}

Color folderSymbolColor(const std::optional<Color>& labelColor) {
    const Color color = labelColor.value_or(Color{54.0 / 255.0, 149.0 / 255.0, 1.0, 1.0});
    constexpr double kTowardsBlack = 0.24;
    return Color{color.red * (1 - kTowardsBlack), color.green * (1 - kTowardsBlack), color.blue * (1 - kTowardsBlack),
                 color.alpha};
}

} // namespace zelmar
