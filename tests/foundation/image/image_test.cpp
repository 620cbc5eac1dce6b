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

TEST(Image, CopiesWithANewSizeShareTheirRepresentations) {
    const Image image({16, 16}, {*ImageRepresentation::filled(16, 16, {1, 2, 3, 255}),
                                 *ImageRepresentation::filled(32, 32, {1, 2, 3, 255})});
    const Image larger = image.withSize({64, 64});
    EXPECT_FALSE(larger.isSameImage(image));
    EXPECT_EQ(larger.size(), (Size{64, 64}));
    ASSERT_EQ(larger.representations().size(), 2u);
    EXPECT_EQ(larger.representations()[1].identity(), image.representations()[1].identity());
    const ImageRepresentation relabelled = image.representations()[0].withSize({8, 8});
    EXPECT_NE(relabelled.identity(), image.representations()[0].identity()) << "a new representation";
    EXPECT_EQ(relabelled.pixels().data(), image.representations()[0].pixels().data()) << "over the same pixels";
    EXPECT_FALSE(Image::empty({4, 4}).isValid());
    EXPECT_EQ(Image::empty({4, 4}).byteCost(), 0u);
}

// A 64-point drawing at 207/256 insets 6 points a side (6.125 rounded) and fits a wide source
// into the 52-point square: 52 by 26 points, centred.
TEST(Image, DrawingsAreDrawnWhenRasterizedFittedIntoTheirInsetSquare) {
    const Image source({2, 1}, {*ImageRepresentation::filled(2, 1, {0, 0, 255, 255})});
    const Image drawn({64, 64},
                      {ImageRepresentation::drawing({64, 64}, {source, 207.0 / 256, ImageInterpolation::high})});
    EXPECT_EQ(drawn.byteCost(), 0u) << "a drawing holds no pixels";
    EXPECT_EQ(drawn.representations().front().pixelsWide(), 0);
    const std::optional<ImageRepresentation> bitmap = rasterized(drawn, 64, 64);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixel(5, 32).alpha, 0) << "inside the inset";
    EXPECT_EQ(bitmap->pixel(6, 32), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(bitmap->pixel(57, 32), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(bitmap->pixel(58, 32).alpha, 0);
    EXPECT_EQ(bitmap->pixel(32, 18).alpha, 0) << "above the fitted source";
    EXPECT_EQ(bitmap->pixel(32, 19).alpha, 255);
    EXPECT_EQ(bitmap->pixel(32, 44).alpha, 255);
    EXPECT_EQ(bitmap->pixel(32, 45).alpha, 0);
    EXPECT_FALSE(rasterized(Image::empty({4, 4}), 4, 4));
}

TEST(Image, RasterizingDrawsFromTheSmallestBitmapThatCoversTheSize) {
    const Image image({16, 16}, {*ImageRepresentation::filled(16, 16, {0, 0, 10, 255}),
                                 *ImageRepresentation::filled(64, 64, {0, 0, 20, 255}),
                                 *ImageRepresentation::filled(32, 32, {0, 0, 30, 255})});
    EXPECT_EQ(rasterized(image, 20, 20)->pixel(0, 0).blue, 30);
    EXPECT_EQ(rasterized(image, 16, 16)->pixel(0, 0).blue, 10);
    EXPECT_EQ(rasterized(image, 100, 100)->pixel(0, 0).blue, 20) << "none covers it: the largest";
}

} // namespace
} // namespace zelmar
