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
    return ImageRepresentation(pixelsWide, pixelsHigh, size, std::move(pixels));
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

PremultipliedPixel ImageRepresentation::pixel(int x, int y) const {
    const std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelsWide_) + x) * 4;
    return {pixels_[offset], pixels_[offset + 1], pixels_[offset + 2], pixels_[offset + 3]};
}

ImageRepresentation ImageRepresentation::withSize(Size size) const {
    ImageRepresentation copy = *this;
    copy.size_ = size;
    return copy;
}

Image::Image(Size size, std::vector<ImageRepresentation> representations)
    : storage_(std::make_shared<const Storage>(Storage{size, std::move(representations)})) {}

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

} // namespace zelmar
