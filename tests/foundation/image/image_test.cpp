#include "foundation/image/image.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(Image, RepresentationsRefuseSizesThatDoNotMatchTheirPixels) {
    EXPECT_FALSE(ImageRepresentation::make(2, 2, {2, 2}, Bytes(15)));
    EXPECT_FALSE(ImageRepresentation::make(0, 2, {0, 2}, Bytes()));
    EXPECT_FALSE(ImageRepresentation::make(kMaxImagePixels + 1, 1, {1, 1}, Bytes()));
    EXPECT_FALSE(ImageRepresentation::filled(-3, 1, {}));
    EXPECT_TRUE(ImageRepresentation::make(2, 2, {1, 1}, Bytes(16)));
}

TEST(Image, CopiesAreTheSameImageAndTheCostCountsEveryRepresentation) {
    const Image image({16, 16}, {*ImageRepresentation::filled(16, 16, {1, 2, 3, 255}),
                                 *ImageRepresentation::filled(32, 32, {1, 2, 3, 255})});
    const Image copy = image;
    const Image twin({16, 16}, image.representations());
    EXPECT_TRUE(copy.isSameImage(image));
    EXPECT_FALSE(twin.isSameImage(image));
    EXPECT_EQ(image.byteCost(), 16u * 16 * 4 + 32u * 32 * 4);
}

TEST(Image, ResamplingAveragesTheCoveredArea) {
    // Left half black, right half white, 4×1: halving gives one black and one white pixel;
    // shrinking to one pixel gives the average; enlarging keeps the halves.
    Bytes pixels;
    for (std::uint8_t value : {0, 0, 255, 255}) {
        pixels.insert(pixels.end(), {value, value, value, 255});
    }
    const auto source = *ImageRepresentation::make(4, 1, {4, 1}, pixels);
    const auto half = *resampled(source, 2, 1);
    EXPECT_EQ(half.pixel(0, 0), (PremultipliedPixel{0, 0, 0, 255}));
    EXPECT_EQ(half.pixel(1, 0), (PremultipliedPixel{255, 255, 255, 255}));
    const auto one = *resampled(source, 1, 1);
    EXPECT_EQ(one.pixel(0, 0), (PremultipliedPixel{128, 128, 128, 255}));
    const auto large = *resampled(source, 8, 3);
    EXPECT_EQ(large.size(), (Size{8, 3}));
    EXPECT_EQ(large.pixel(0, 2), (PremultipliedPixel{0, 0, 0, 255}));
    EXPECT_EQ(large.pixel(7, 0), (PremultipliedPixel{255, 255, 255, 255}));
    EXPECT_FALSE(resampled(source, 0, 5));
}

} // namespace
} // namespace zelmar
