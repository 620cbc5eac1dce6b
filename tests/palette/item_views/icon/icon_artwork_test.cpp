#include "palette/item_views/icon/icon_artwork.h"

#include "platform/qt/qt_image.h"

#include "support/qt/qt_application.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Image opaqueSquare(int pixels) {
    const Size size{static_cast<double>(pixels), static_cast<double>(pixels)};
    return Image(size, {*ImageRepresentation::filled(pixels, pixels, PremultipliedPixel{200, 40, 40, 255})});
}

// A disc on a clear square, so that scaled sizes differ in more than their size.
Image disc(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 120, 220));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0, 0, pixels, pixels).adjusted(4, 4, -4, -4));
    painter.end();
    return *platform::qt::imageFromQImage(image);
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

TEST(IconArtwork, MagnifiedSizesAreQuantizedDownToASixteenthOfTheirPowerOfTwo) {
    const std::vector<std::pair<double, int>> cases{{0, 0},       {0.5, 0},     {15.9, 15},   {16, 16},
                                                    {33.7, 32},   {35, 34},     {100.2, 100}, {127.9, 124},
                                                    {170.4, 168}, {255.9, 248}, {300, 288}};
    for (const auto& [devicePixels, pixels] : cases) {
        EXPECT_EQ(IconArtwork::quantizedPixels(devicePixels), pixels) << devicePixels;
    }
    EXPECT_EQ(IconArtwork::quantizedPixels(std::nan("")), 0);
}

TEST(IconArtwork, AMagnifiedIconIsDrawnFromAQuantizedBitmapMadeOnceAndSizesNearABaseSizeFromIt) {
    test_support::qtApplication();
    IconArtwork artwork;
    const Image icon = disc(256);
    const QImage* first = artwork.bitmap(icon, false, 96, 170.4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 168);
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 175.9), first) << "the same step";
    EXPECT_EQ(artwork.quantizedRenderCount(), 1u);
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 96.4)->width(), 96) << "the unmagnified size, one to one";
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 128.2)->width(), 128) << "a halving";
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 300)->width(), 256) << "past the artwork: its largest size";
    EXPECT_EQ(artwork.quantizedRenderCount(), 1u);
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 100)->width(), 100);
    EXPECT_EQ(artwork.quantizedCount(icon), 2u);
}

TEST(IconArtwork, TheIconCachesPreparedSizesAreBaseSizes) {
    test_support::qtApplication();
    const ImageRepresentation large = disc(256).representations().front();
    const ImageRepresentation prepared = disc(176).representations().front();
    IconArtwork artwork;
    const Image icon(Size{128, 128}, {large, prepared});
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 176)->width(), 176);
    EXPECT_EQ(artwork.quantizedRenderCount(), 0u);
}

// A bitmap from kept sizes is the one a new artwork cache makes, after any sequence of draws.
TEST(IconArtwork, KeptBitmapsEqualFreshOnesAndAFrameAtRestForgetsTheQuantizedSizes) {
    test_support::qtApplication();
    const Image icon = disc(256);
    IconArtwork kept;
    for (const double pixels : {150.0, 170.0, 180.0, 190.0, 200.0, 210.0}) {
        ASSERT_NE(kept.bitmap(icon, false, 96, pixels), nullptr);
    }
    EXPECT_EQ(kept.quantizedCount(icon), IconArtwork::kKeptSizes) << "the most recently drawn";
    for (const bool darkened : {false, true}) {
        IconArtwork fresh;
        EXPECT_TRUE(*kept.bitmap(icon, darkened, 96, 170) == *fresh.bitmap(icon, darkened, 96, 170)) << darkened;
    }
    kept.retainOnly();
    EXPECT_EQ(kept.quantizedCount(icon), IconArtwork::kKeptSizes) << "a magnified frame keeps them";
    EXPECT_EQ(kept.bitmap(icon, false, 96, 96)->width(), 96);
    kept.retainOnly();
    EXPECT_EQ(kept.quantizedCount(icon), 0u) << "a frame at rest drew none";
    EXPECT_EQ(kept.count(), 1u);
}

} // namespace
} // namespace zelmar
