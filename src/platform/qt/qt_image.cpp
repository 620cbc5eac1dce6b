#include "platform/qt/qt_image.h"

#include <algorithm>
#include <cstring>

namespace zelmar::platform::qt {

QImage toQImage(const Image& image) {
    const auto& representations = image.representations();
    const auto largest = std::max_element(representations.begin(), representations.end(),
                                          [](const auto& a, const auto& b) { return a.pixelsWide() < b.pixelsWide(); });
    if (largest == representations.end()) {
        return {};
    }
    const QImage borrowed(largest->pixels().data(), largest->pixelsWide(), largest->pixelsHigh(),
                          largest->pixelsWide() * 4, QImage::Format_RGBA8888_Premultiplied);
    QImage copy = borrowed.copy();
    if (image.size().width > 0) {
        copy.setDevicePixelRatio(largest->pixelsWide() / image.size().width);
    }
    return copy;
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
