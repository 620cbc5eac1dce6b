/*
 * Checks bitmap images from construction to resampling and drawing. An image has a size in points
 * and a list of representations, which hold either pixels of four bytes or a drawing that gets its
 * pixels when rasterized. Several tests depend on identity rather than content, because copies and
 * resized images are expected to share data. For resampling, noise makes a repeatable source and
 * plainBoxFilter computes the reference bytes that resampled has to match exactly.
 */
#include "foundation/image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zelmar {
namespace {

TEST(Image, RepresentationsRefuseSizesThatDoNotMatchTheirPixels) {
    // Two by two pixels at four bytes need 16 bytes, so 15 are refused.
    EXPECT_FALSE(ImageRepresentation::make(2, 2, {2, 2}, Bytes(15)));
    EXPECT_FALSE(ImageRepresentation::make(0, 2, {0, 2}, Bytes()));
    EXPECT_FALSE(ImageRepresentation::make(kMaxImagePixels + 1, 1, {1, 1}, Bytes()));
    EXPECT_FALSE(ImageRepresentation::filled(-3, 1, {}));
    // The size in points is independent of the pixel count: 2 by 2 pixels may stand for a single
    // point.
    EXPECT_TRUE(ImageRepresentation::make(2, 2, {1, 1}, Bytes(16)));
}

TEST(Image, CopiesAreTheSameImageAndTheCostCountsEveryRepresentation) {
    const Image image({16, 16}, {*ImageRepresentation::filled(16, 16, {1, 2, 3, 255}),
                                 *ImageRepresentation::filled(32, 32, {1, 2, 3, 255})});
    const Image copy = image;
    // Built from the same representations, yet a separate image: identity follows copying, not
    // content.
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
    // The average of 0, 0, 255 and 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(one.pixel(0, 0), (PremultipliedPixel{128, 128, 128, 255}));
    const auto large = *resampled(source, 8, 3);
    EXPECT_EQ(large.size(), (Size{8, 3}));
    // Two target columns fall within one source column here, so the ends show pure black and white
    // with no blending.
    EXPECT_EQ(large.pixel(0, 2), (PremultipliedPixel{0, 0, 0, 255}));
    EXPECT_EQ(large.pixel(7, 0), (PremultipliedPixel{255, 255, 255, 255}));
    EXPECT_FALSE(resampled(source, 0, 5));
}

// The box filter written plainly, pixel by pixel: the bytes the fast one must keep.
Bytes plainBoxFilter(const ImageRepresentation& source, int wide, int high) {
    // The length a pixel shares with the span, or 0 when they are apart. Shrinking 3 pixels to 2
    // gives spans of 1.5: the first takes all of pixel 0 and half of pixel 1.
    const auto coverage = [](int index, double start, double end) {
        return std::max(0.0, std::min(end, index + 1.0) - std::max(start, static_cast<double>(index)));
    };
    // Source pixels per target pixel, below 1 when enlarging.
    const double scaleX = static_cast<double>(source.pixelsWide()) / wide;
    const double scaleY = static_cast<double>(source.pixelsHigh()) / high;
    Bytes pixels;
    for (int y = 0; y < high; ++y) {
        const double top = y * scaleY;
        const double bottom = top + scaleY;
        // A span ending exactly at 2 has its last row at 1, since row 2 would add nothing. The
        // minimum keeps a bottom edge that rounding pushed just past the height from reading a row
        // that does not exist.
        const int lastRow = std::min(source.pixelsHigh() - 1, static_cast<int>(std::ceil(bottom)) - 1);
        for (int x = 0; x < wide; ++x) {
            const double left = x * scaleX;
            const double right = left + scaleX;
            const int lastColumn = std::min(source.pixelsWide() - 1, static_cast<int>(std::ceil(right)) - 1);
            std::array<double, 4> sum{};
            double weight = 0;
            for (int row = static_cast<int>(top); row <= lastRow; ++row) {
                for (int column = static_cast<int>(left); column <= lastColumn; ++column) {
                    const double w = coverage(row, top, bottom) * coverage(column, left, right);
                    const PremultipliedPixel p = source.pixel(column, row);
                    sum[0] += w * p.red;
                    sum[1] += w * p.green;
                    sum[2] += w * p.blue;
                    sum[3] += w * p.alpha;
                    weight += w;
                }
            }
            for (const double channel : sum) {
                // Dividing by the weight actually summed turns the total into an average. Halves
                // round away from zero, and the clamp keeps the narrowing cast from wrapping.
                pixels.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(channel / weight), 0L, 255L)));
            }
        }
    }
    return pixels;
}

// Premultiplied noise: every byte differs from its neighbours, so a misplaced weight shows.
ImageRepresentation noise(int wide, int high) {
    Bytes pixels;
    // A fixed start gives the same bytes on every run, so a mismatch can be reproduced. The
    // unsigned product below wraps by design.
    std::uint32_t state = 12345;
    for (int index = 0; index < wide * high; ++index) {
        state = state * 1664525u + 1013904223u;
        const auto alpha = static_cast<std::uint8_t>(state >> 24);
        for (int shift : {16, 8, 0}) {
            // Scaling by alpha keeps a colour channel from exceeding it, as premultiplied pixels
            // require: 200 with alpha 128 gives 25600 / 255, cut to 100.
            pixels.push_back(static_cast<std::uint8_t>(((state >> shift) & 0xFF) * alpha / 255));
        }
        pixels.push_back(alpha);
    }
    return *ImageRepresentation::make(wide, high, {static_cast<double>(wide), static_cast<double>(high)}, pixels);
}

TEST(Image, ResamplingKeepsTheBytesOfThePlainBoxFilter) {
    struct Case {
        int sourceWide, sourceHigh, wide, high;
    };
    // Source size first, then target size. Rows that change the two axes differently, such as 100
    // by 37 to 99 by 38, would expose a swapped width and height.
    const Case cases[] = {
        {128, 128, 256, 256},                 // icon artwork drawn at twice its size
        {128, 128, 193, 193},                 // odd enlargement
        {128, 128, 65, 65},                   // odd reduction
        {256, 256, 128, 128},                 // exact halving
        {100, 37, 99, 38},                    // a hair smaller one way, larger the other
        {17, 5, 3, 11},       {1, 1, 9, 4},   // one pixel spread out
        {9, 4, 1, 1},                         // everything into one pixel
        {1, 40, 1, 7},                        // one column
        {40, 1, 13, 1},       {13, 7, 13, 7}, // the same size
    };
    for (const Case& c : cases) {
        const ImageRepresentation source = noise(c.sourceWide, c.sourceHigh);
        const std::optional<ImageRepresentation> fast = resampled(source, c.wide, c.high);
        ASSERT_TRUE(fast);
        // Whole byte arrays are compared without tolerance, so a faster method has to round
        // exactly as the plain one does.
        EXPECT_EQ(fast->pixels(), plainBoxFilter(source, c.wide, c.high))
            << c.sourceWide << "x" << c.sourceHigh << " to " << c.wide << "x" << c.high;
    }
}

TEST(Image, CopiesWithANewSizeShareTheirRepresentations) {
    const Image image({16, 16}, {*ImageRepresentation::filled(16, 16, {1, 2, 3, 255}),
                                 *ImageRepresentation::filled(32, 32, {1, 2, 3, 255})});
    const Image larger = image.withSize({64, 64});
    EXPECT_FALSE(larger.isSameImage(image));
    EXPECT_EQ(larger.size(), (Size{64, 64}));
    ASSERT_EQ(larger.representations().size(), 2u);
    // The new image refers to the same representations and changes its own size alone.
    EXPECT_EQ(larger.representations()[1].identity(), image.representations()[1].identity());
    const ImageRepresentation relabelled = image.representations()[0].withSize({8, 8});
    EXPECT_NE(relabelled.identity(), image.representations()[0].identity()) << "a new representation";
    // Equal data pointers prove that the pixels were not copied, although the representation
    // counts as a new one.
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
    // The square covers columns 6 to 57, which is 52, so columns 5 and 58 stay transparent.
    EXPECT_EQ(bitmap->pixel(5, 32).alpha, 0) << "inside the inset";
    EXPECT_EQ(bitmap->pixel(6, 32), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(bitmap->pixel(57, 32), (PremultipliedPixel{0, 0, 255, 255}));
    EXPECT_EQ(bitmap->pixel(58, 32).alpha, 0);
    // The 26 point high source leaves 13 points above and below within the square: 6 + 13 = 19 is
    // the first filled row, and 19 + 26 = 45 the first clear one.
    EXPECT_EQ(bitmap->pixel(32, 18).alpha, 0) << "above the fitted source";
    EXPECT_EQ(bitmap->pixel(32, 19).alpha, 255);
    EXPECT_EQ(bitmap->pixel(32, 44).alpha, 255);
    EXPECT_EQ(bitmap->pixel(32, 45).alpha, 0);
    // Without representations there is nothing to draw, so no bitmap comes back.
    EXPECT_FALSE(rasterized(Image::empty({4, 4}), 4, 4));
}

TEST(Image, RasterizingDrawsFromTheSmallestBitmapThatCoversTheSize) {
    // A different blue in each bitmap tells which one was used, since resampling a uniform colour
    // leaves it unchanged. The largest stands in the middle, so picking by list position would
    // fail.
    const Image image({16, 16}, {*ImageRepresentation::filled(16, 16, {0, 0, 10, 255}),
                                 *ImageRepresentation::filled(64, 64, {0, 0, 20, 255}),
                                 *ImageRepresentation::filled(32, 32, {0, 0, 30, 255})});
    // For 20 pixels, 16 is too small while 32 and 64 both cover it, and 32 is the smaller. An
    // exact match, as in the next line, counts as covering.
    EXPECT_EQ(rasterized(image, 20, 20)->pixel(0, 0).blue, 30);
    EXPECT_EQ(rasterized(image, 16, 16)->pixel(0, 0).blue, 10);
    EXPECT_EQ(rasterized(image, 100, 100)->pixel(0, 0).blue, 20) << "none covers it: the largest";
}

} // namespace
} // namespace zelmar
