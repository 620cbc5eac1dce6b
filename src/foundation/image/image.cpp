#include "foundation/image/image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelmar {

namespace {

bool isValidSide(int pixels) {
    return pixels >= 1 && pixels <= kMaxImagePixels;
}

// The part of source pixel `index` that the target interval [start, end) covers.
double coverage(int index, double start, double end) {
    return std::max(0.0, std::min(end, index + 1.0) - std::max(start, static_cast<double>(index)));
}

} // namespace

std::optional<ImageRepresentation> ImageRepresentation::make(int pixelsWide, int pixelsHigh, Size size, Bytes pixels) {
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh) ||
        pixels.size() != static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4) {
        return std::nullopt;
    }
    return ImageRepresentation(std::make_shared<const Storage>(
        Storage{pixelsWide, pixelsHigh, size, std::make_shared<const Bytes>(std::move(pixels)), nullptr}));
}

std::optional<ImageRepresentation> ImageRepresentation::filled(int pixelsWide, int pixelsHigh,
                                                               PremultipliedPixel color) {
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh)) {
        return std::nullopt;
    }
    Bytes pixels;
    pixels.reserve(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4);
    for (int index = 0; index < pixelsWide * pixelsHigh; ++index) {
        pixels.insert(pixels.end(), {color.red, color.green, color.blue, color.alpha});
    }
    return make(pixelsWide, pixelsHigh, Size{static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)},
                std::move(pixels));
}

ImageRepresentation ImageRepresentation::drawing(Size size, ScaledImageDrawing drawing) {
    static const std::shared_ptr<const Bytes> noPixels = std::make_shared<const Bytes>();
    return ImageRepresentation(std::make_shared<const Storage>(
        Storage{0, 0, size, noPixels, std::make_shared<const ScaledImageDrawing>(std::move(drawing))}));
}

PremultipliedPixel ImageRepresentation::pixel(int x, int y) const {
    const Bytes& bytes = pixels();
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelsWide()) + x) * 4;
    return {bytes[offset], bytes[offset + 1], bytes[offset + 2], bytes[offset + 3]};
}

ImageRepresentation ImageRepresentation::withSize(Size size) const {
    Storage copy = *storage_;
    copy.size = size;
    return ImageRepresentation(std::make_shared<const Storage>(std::move(copy)));
}

bool ImageRepresentation::operator==(const ImageRepresentation& other) const {
    if (storage_ == other.storage_) {
        return true;
    }
    const Storage& a = *storage_;
    const Storage& b = *other.storage_;
    return a.pixelsWide == b.pixelsWide && a.pixelsHigh == b.pixelsHigh && a.size == b.size && a.drawing == b.drawing &&
           (a.pixels == b.pixels || *a.pixels == *b.pixels);
}

Image::Image(Size size, std::vector<ImageRepresentation> representations)
    : storage_(std::make_shared<const Storage>(Storage{size, std::move(representations)})) {}

Image Image::empty(Size size) {
    return Image(size, {});
}

Image Image::withSize(Size size) const {
    return Image(size, representations());
}

std::size_t Image::byteCost() const {
    std::size_t total = 0;
    for (const ImageRepresentation& representation : representations()) {
        total += representation.byteCount();
    }
    return total;
}

std::optional<ImageRepresentation> resampled(const ImageRepresentation& source, int pixelsWide, int pixelsHigh) {
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh)) {
        return std::nullopt;
    }
    const double scaleX = static_cast<double>(source.pixelsWide()) / pixelsWide;
    const double scaleY = static_cast<double>(source.pixelsHigh()) / pixelsHigh;
    Bytes pixels(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4);
    for (int y = 0; y < pixelsHigh; ++y) {
        const double top = y * scaleY;
        const double bottom = top + scaleY;
        const int firstRow = static_cast<int>(top);
        const int lastRow = std::min(source.pixelsHigh() - 1, static_cast<int>(std::ceil(bottom)) - 1);
        for (int x = 0; x < pixelsWide; ++x) {
            const double left = x * scaleX;
            const double right = left + scaleX;
            const int firstColumn = static_cast<int>(left);
            const int lastColumn = std::min(source.pixelsWide() - 1, static_cast<int>(std::ceil(right)) - 1);
            std::array<double, 4> sum{};
            double weight = 0;
            for (int row = firstRow; row <= lastRow; ++row) {
                const double rowWeight = coverage(row, top, bottom);
                for (int column = firstColumn; column <= lastColumn; ++column) {
                    const double w = rowWeight * coverage(column, left, right);
                    const PremultipliedPixel p = source.pixel(column, row);
                    sum[0] += w * p.red;
                    sum[1] += w * p.green;
                    sum[2] += w * p.blue;
                    sum[3] += w * p.alpha;
                    weight += w;
                }
            }
            const std::size_t offset = (static_cast<std::size_t>(y) * pixelsWide + x) * 4;
            for (std::size_t channel = 0; channel < 4; ++channel) {
                const double value = weight > 0 ? sum[channel] / weight : 0;
                pixels[offset + channel] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
            }
        }
    }
    return ImageRepresentation::make(pixelsWide, pixelsHigh,
                                     Size{static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)},
                                     std::move(pixels));
}

namespace {

std::int64_t pixelArea(const ImageRepresentation& representation) {
    return std::int64_t{representation.pixelsWide()} * representation.pixelsHigh();
}

// The bitmap an image is drawn from at a pixel size: the smallest at least that large, else the
// largest.
const ImageRepresentation* bitmapFor(const Image& image, int pixelsWide, int pixelsHigh) {
    const ImageRepresentation* chosen = nullptr;
    bool chosenCovers = false;
    for (const ImageRepresentation& representation : image.representations()) {
        if (!representation.isBitmap()) {
            continue;
        }
        const bool covers = representation.pixelsWide() >= pixelsWide && representation.pixelsHigh() >= pixelsHigh;
        if (chosen == nullptr || (covers && (!chosenCovers || pixelArea(representation) < pixelArea(*chosen))) ||
            (!covers && !chosenCovers && pixelArea(representation) > pixelArea(*chosen))) {
            chosen = &representation;
            chosenCovers = covers;
        }
    }
    return chosen;
}

// `top` laid over `canvas` (both premultiplied) with its top left corner at (x, y).
void composite(Bytes& canvas, int canvasWide, int canvasHigh, const ImageRepresentation& top, int x, int y) {
    for (int row = 0; row < top.pixelsHigh(); ++row) {
        const int targetRow = y + row;
        if (targetRow < 0 || targetRow >= canvasHigh) {
            continue;
        }
        for (int column = 0; column < top.pixelsWide(); ++column) {
            const int targetColumn = x + column;
            if (targetColumn < 0 || targetColumn >= canvasWide) {
                continue;
            }
            const PremultipliedPixel source = top.pixel(column, row);
            const std::size_t offset =
                (static_cast<std::size_t>(targetRow) * static_cast<std::size_t>(canvasWide) + targetColumn) * 4;
            const int remaining = 255 - source.alpha;
            canvas[offset] = static_cast<std::uint8_t>(source.red + (canvas[offset] * remaining + 127) / 255);
            canvas[offset + 1] = static_cast<std::uint8_t>(source.green + (canvas[offset + 1] * remaining + 127) / 255);
            canvas[offset + 2] = static_cast<std::uint8_t>(source.blue + (canvas[offset + 2] * remaining + 127) / 255);
            canvas[offset + 3] = static_cast<std::uint8_t>(source.alpha + (canvas[offset + 3] * remaining + 127) / 255);
        }
    }
}

std::optional<ImageRepresentation> rasterizedDrawing(const ImageRepresentation& representation, Size pointSize,
                                                     int pixelsWide, int pixelsHigh) {
    const ScaledImageDrawing& drawing = *representation.drawing();
    const double width = pointSize.width > 0 ? pointSize.width : pixelsWide;
    const double height = pointSize.height > 0 ? pointSize.height : pixelsHigh;
    const double insetX = std::round(width * (1 - drawing.scale) * 0.5);
    const double insetY = std::round(height * (1 - drawing.scale) * 0.5);
    Rect inner(insetX, insetY, width - 2 * insetX, height - 2 * insetY);
    const Size sourceSize = drawing.source.size();
    if (sourceSize.width > 0 && sourceSize.height > 0) {
        const double factor = std::min(inner.width() / sourceSize.width, inner.height() / sourceSize.height);
        const double fittedWidth = sourceSize.width * factor;
        const double fittedHeight = sourceSize.height * factor;
        inner = Rect(inner.midX() - fittedWidth / 2, inner.midY() - fittedHeight / 2, fittedWidth, fittedHeight);
    }
    const double toPixelsX = pixelsWide / width;
    const double toPixelsY = pixelsHigh / height;
    const long left = std::lround(inner.minX() * toPixelsX);
    const long top = std::lround(inner.minY() * toPixelsY);
    const long right = std::lround(inner.maxX() * toPixelsX);
    const long bottom = std::lround(inner.maxY() * toPixelsY);
    Bytes pixels(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4);
    if (right > left && bottom > top) {
        if (const std::optional<ImageRepresentation> source =
                rasterized(drawing.source, static_cast<int>(right - left), static_cast<int>(bottom - top))) {
            composite(pixels, pixelsWide, pixelsHigh, *source, static_cast<int>(left), static_cast<int>(top));
        }
    }
    return ImageRepresentation::make(pixelsWide, pixelsHigh,
                                     Size{static_cast<double>(pixelsWide), static_cast<double>(pixelsHigh)},
                                     std::move(pixels));
}

} // namespace

std::optional<ImageRepresentation> rasterized(const Image& image, int pixelsWide, int pixelsHigh) {
    if (!isValidSide(pixelsWide) || !isValidSide(pixelsHigh)) {
        return std::nullopt;
    }
    if (const ImageRepresentation* bitmap = bitmapFor(image, pixelsWide, pixelsHigh)) {
        return resampled(*bitmap, pixelsWide, pixelsHigh);
    }
    for (const ImageRepresentation& representation : image.representations()) {
        if (representation.drawing() != nullptr) {
            return rasterizedDrawing(representation, image.size(), pixelsWide, pixelsHigh);
        }
    }
    return std::nullopt;
}

} // namespace zelmar
