#include "platform/qt/qt_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::platform::qt {
namespace {

Image twoByOne(Size size) {
    Bytes pixels{255, 0, 0, 255, 0, 0, 128, 128};
    return Image(size, {*ImageRepresentation::make(2, 1, size, std::move(pixels))});
}

// A picture held by an Image is drawn by Qt from the very same pixels: converting it costs no copy,
// and the copy is made only when the Qt image is written to.
TEST(QtImage, AnImageIsSharedWithQtAndCopiedOnlyWhenWritten) {
    std::optional<Image> image = twoByOne({1, 0.5});
    const std::uint8_t* pixels = image->representations().front().pixels().data();
    QImage shared = toQImage(*image);
    EXPECT_EQ(shared.constBits(), pixels);
    EXPECT_EQ(shared.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(shared.devicePixelRatio(), 2);
    EXPECT_EQ(shared.pixel(0, 0), qRgba(255, 0, 0, 255));

    // The Qt image keeps the pixels after the last Image goes.
    image.reset();
    EXPECT_EQ(shared.pixel(1, 0), qRgba(0, 0, 128, 128));

    QImage written = shared;
    written.setPixel(0, 0, qRgba(0, 0, 0, 0));
    EXPECT_NE(written.constBits(), shared.constBits());
    EXPECT_EQ(shared.pixel(0, 0), qRgba(255, 0, 0, 255));
}

} // namespace
} // namespace zelmar::platform::qt
