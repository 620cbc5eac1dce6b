#include "palette/item_views/icon/palette_item_icon_view.h"

#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Image opaqueSquare(int pixels) {
    const Size size{static_cast<double>(pixels), static_cast<double>(pixels)};
    return Image(size, {*ImageRepresentation::filled(pixels, pixels, PremultipliedPixel{200, 40, 40, 255})});
}

TEST(IconArtwork, AnIconHasItsHalvingsAndOneExactSizeHoweverOftenItIsDrawn) {
    test_support::qtApplication();
    IconArtwork artwork;
    const Image icon = opaqueSquare(128);
    std::size_t count = 0;
    for (int frame = 0; frame < 3; ++frame) {
        count = artwork.representations(icon, false, 48).size();
    }
    EXPECT_EQ(count, 5u) << "128, 64, 32, 16 and 48 pixels";
    for (const QImage& image : artwork.representations(icon, true, 48)) {
        EXPECT_FALSE(image.isNull());
    }
}

TEST(IconArtwork, AnEmptyIconHasNothingToDrawAndGrowsNothingFrameByFrame) {
    test_support::qtApplication();
    IconArtwork artwork;
    const Image loading = Image::empty({64, 64});
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(artwork.representations(loading, false, 64).empty()) << frame;
        EXPECT_TRUE(artwork.representations(loading, true, 64).empty()) << frame;
    }
}

} // namespace
} // namespace zelmar
