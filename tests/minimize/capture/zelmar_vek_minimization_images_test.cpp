/*
 * Checks how captured windows become thumbnails and flight images. Sizes are worked out first,
 * then pixels are scaled to them, and new pixels are compared with the thumbnail held so far to
 * decide whether it is replaced. Preparing is static and leaves the held state alone; that changes
 * only when the result is handed to replaceThumbnail. Flight images take their own path, with a
 * much higher limit and the frame in points preserved.
 */
#include "minimize/capture/zelmar_vek_minimization_images.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Images = ZelmarVekMinimizationImages;

Image captured(int width, int height, PremultipliedPixel color = {200, 100, 50, 255}) {
    const Size size{static_cast<double>(width), static_cast<double>(height)};
    return Image(size, {ImageRepresentation::filled(width, height, color).value()});
}

Image withOnePixelChanged(int width, int height) {
    // Four bytes a pixel, all 255, is opaque white. Clearing one byte makes the smallest possible
    // difference from a white capture of the same size.
    Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    pixels[0] = 0;
    const Size size{static_cast<double>(width), static_cast<double>(height)};
    return Image(size, {ImageRepresentation::make(width, height, size, std::move(pixels)).value()});
}

TEST(MinimizationImagesTest, PixelSizesFollowTheLongestSide) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool fullSize;
        double width, height;
        double expectedWidth, expectedHeight;
    };
    // Fractions are cut off, not rounded: 322 × 100 is scaled by 256 / 322, where 322 comes out
    // just below 256 and gives 255, and 100 gives 79.5 and so 79. A side never falls below 1, as
    // with 600 × 1, and small windows are not enlarged.
    const std::vector<Case> cases = {
        {false, 1440, 900, 256, 160},
        {false, 2880, 1800, 256, 160},
        {false, 100, 50, 100, 50},
        {false, 600, 1, 256, 1},
        {false, 322, 100, 255, 79},
        {false, 0, 0, 1, 1},
        {false, 1, 1, 1, 1},
        {false, 100, 100, 100, 100},
        {false, 50, 400, 32, 256},
        {true, 1440, 900, 1440, 900},
        {true, 1, 0, 1, 1},
        {true, 0.5, 3.7, 1, 3},
        // Bad outside sizes count as nothing.
        {false, nan, 900, 1, 256},
        {false, -1440, 900, 1, 256},
        {true, inf, inf, 1, 1},
        {true, nan, nan, 1, 1},
        // Full-size images stay within 8192 pixels a side, aspect kept.
        {true, 8192, 4096, 8192, 4096},
        {true, 40000, 20000, 8192, 4096},
        {true, 1e12, 800, 8192, 1},
    };
    for (const Case& c : cases) {
        const Size size = Images::pixelSize(c.fullSize, c.width, c.height);
        EXPECT_EQ(size.width, c.expectedWidth) << c.fullSize << " " << c.width << "×" << c.height;
        EXPECT_EQ(size.height, c.expectedHeight) << c.fullSize << " " << c.width << "×" << c.height;
    }
}

TEST(MinimizationImagesTest, ThumbnailPixelsAreDownscaledRgbaRows) {
    const auto pixels = Images::makeThumbnailPixels(captured(1440, 900), std::string("window 7"));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixelsWide(), 256);
    EXPECT_EQ(pixels->pixelsHigh(), 160);
    // 256 pixels of 4 bytes each, with no padding.
    EXPECT_EQ(pixels->bytesPerRow(), 1024U);
    EXPECT_EQ(pixels->byteCount(), 1024U * 160U);
    EXPECT_EQ(pixels->pixel(100, 100), (PremultipliedPixel{200, 100, 50, 255}));
}

TEST(MinimizationImagesTest, AChangedOrResizedWindowReplacesItsThumbnail) {
    Images images;
    const auto first = Images::prepare(captured(100, 50, {255, 255, 255, 255}), Images::Purpose::thumbnail, {}, {});
    EXPECT_EQ(images.replaceThumbnail(first.thumbnail, first.matchingThumbnail), true);
    // Kept only to compare identities; it is never read through.
    const void* artwork = images.artwork()->identity();

    // At 100 × 50 nothing is scaled down, so the one changed byte cannot be lost in averaging.
    const auto changed = Images::prepareThumbnail(withOnePixelChanged(100, 50), images.thumbnailPixels(), {});
    EXPECT_FALSE(changed.matching);
    EXPECT_EQ(images.replaceThumbnail(changed.thumbnail, changed.matching), true);
    EXPECT_NE(images.artwork()->identity(), artwork);

    const auto resized =
        Images::prepareThumbnail(captured(120, 50, {255, 255, 255, 255}), images.thumbnailPixels(), {});
    EXPECT_FALSE(resized.matching);
    EXPECT_EQ(resized.thumbnail->pixelsWide(), 120);
    // Without a new thumbnail the answer is empty, neither true nor false, so callers have to tell
    // three results apart.
    EXPECT_EQ(images.replaceThumbnail(std::nullopt, std::nullopt), std::nullopt);
}

TEST(MinimizationImagesTest, OnlyAnimationCapturesKeepTheFullImage) {
    const Image image = captured(640, 480);
    const auto thumbnail = Images::prepare(image, Images::Purpose::thumbnail, {}, {});
    EXPECT_FALSE(thumbnail.animationImage);
    // The source's size is reported even when the full image is not kept.
    EXPECT_EQ(thumbnail.sourceSize, (Size{640, 480}));
    const auto animation = Images::prepare(image, Images::Purpose::animation, {}, {});
    ASSERT_TRUE(animation.animationImage);
    // Within the limit the captured image itself is passed on, not a redrawn one.
    EXPECT_TRUE(animation.animationImage->isSameImage(image));
}

TEST(MinimizationImagesTest, AHugeWindowsFlightImageIsBounded) {
    const LogCapture log;
    const Image huge = captured(12000, 300);
    const auto bounded = Images::boundedAnimationImage(huge, std::string("window 9"));
    ASSERT_TRUE(bounded);
    // 12000 is reduced to 8192, and 300 × 8192 / 12000 = 204.8 is cut to 204.
    EXPECT_EQ(Images::capturedPixelSize(*bounded), (Size{8192, 204}));
    // Drawn over the same frame: the flight still covers the window.
    EXPECT_EQ(bounded->size(), huge.size());
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Animation image of 12000 × 300 pixels reduced to 8192 × 204, window 9"});
}

} // namespace
} // namespace zelmar
