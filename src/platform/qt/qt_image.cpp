/*
 * Converts pictures both ways through premultiplied 8-bit RGBA, four bytes to a pixel; going to Qt
 * shares the memory, coming back copies it. An Image is first narrowed to one bitmap, or
 * rasterized when it has none, and the overload for a single bitmap wraps that. The point size
 * travels as the device pixel ratio.
 */
#include "platform/qt/qt_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelmar::platform::qt {
namespace {

// Qt calls this once the last QImage over the shared pixels is gone.
void releaseRepresentation(void* representation) {
    delete static_cast<ImageRepresentation*>(representation);
}

} // namespace

QImage toQImage(const Image& image) {
    const ImageRepresentation* largest = nullptr;
    for (const ImageRepresentation& representation : image.representations()) {
        if (representation.isBitmap() && (largest == nullptr || representation.pixelsWide() > largest->pixelsWide())) {
            largest = &representation;
        }
    }
    // An image that is only drawn is drawn at twice its point size.
    std::optional<ImageRepresentation> drawn;
    if (largest == nullptr && image.isValid()) {
        const auto pixels = [](double points) {
            // At least one pixel and at most 4096 a side: 16.2 points give 33 pixels, 0 points
            // give 1.
            return static_cast<int>(std::clamp(std::ceil(std::max(points, 0.5) * 2), 1.0, 4096.0));
        };
        drawn = rasterized(image, pixels(image.size().width), pixels(image.size().height));
        largest = drawn ? &*drawn : nullptr;
    }
    if (largest == nullptr) {
        return {};
    }
    QImage shared = toQImage(*largest);
    if (image.size().width > 0) {
        // 64 pixels for 32 points give a ratio of 2. The width alone decides it, and without a
        // width the ratio stays 1.
        shared.setDevicePixelRatio(largest->pixelsWide() / image.size().width);
    }
    return shared;
}

QImage toQImage(const ImageRepresentation& bitmap) {
    if (!bitmap.isBitmap()) {
        return {};
    }
    // The pixels are shared, not copied: the image keeps the representation alive, and a write to
    // it copies them first (a read-only buffer), so one picture is held once however often it is
    // drawn.
    auto* kept = new ImageRepresentation(bitmap);
    return QImage(kept->pixels().data(), kept->pixelsWide(), kept->pixelsHigh(), kept->pixelsWide() * 4,
                  QImage::Format_RGBA8888_Premultiplied, &releaseRepresentation, kept);
}

std::optional<Image> imageFromQImage(const QImage& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int width = pixels.width();
    const int height = pixels.height();
    Bytes bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int row = 0; row < height; ++row) {
        // Copied row by row, because a QImage over a foreign buffer may have lines longer than
        // width * 4, while these bytes are packed without gaps.
        std::memcpy(bytes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4,
                    pixels.constScanLine(row), static_cast<std::size_t>(width) * 4);
    }
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    const Size size{width / ratio, height / ratio};
    std::optional<ImageRepresentation> representation =
        ImageRepresentation::make(width, height, size, std::move(bytes));
    if (!representation) {
        return std::nullopt;
    }
    return Image(size, {std::move(*representation)});
}

} // namespace zelmar::platform::qt
