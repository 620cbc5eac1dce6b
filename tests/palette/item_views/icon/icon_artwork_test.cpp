/*
 * Exercises how an icon image is turned into the bitmaps a palette draws: which sizes are
 * prepared, which one serves a requested device size, whose pixels they use, and when they are
 * dropped. Images built by two helpers go through an artwork object, asked either for its whole
 * set of representations or for the single best bitmap. Frames are simulated by repeated draws,
 * with calls to retainOnly marking where a frame ends. The last test puts several artworks on one
 * shared rendering store and follows its count as they come, go and change image.
 */
#include "palette/item_views/icon/palette_item_icon_view.h"

#include "platform/qt/qt_image.h"
#include "ui/drawing/image_drawing.h"

#include "support/qt/qt_application.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace zelmar {
namespace {

// The size in points equals the size in pixels, and there is a single representation, so every
// smaller bitmap has to be made from this one.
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
    // The inset of 4 pixels leaves a clear margin, so the visible bounds are smaller than the
    // bitmap and a test can tell the two apart.
    painter.drawEllipse(QRectF(0, 0, pixels, pixels).adjusted(4, 4, -4, -4));
    // The painter is finished before the conversion reads the pixels, so no drawing is still
    // pending on the image.
    painter.end();
    return *platform::qt::imageFromQImage(image);
}

TEST(IconArtwork, AnIconHasItsHalvingsAndOneExactSizeHoweverOftenItIsDrawn) {
    test_support::qtApplication();
    IconArtwork artwork;
    const Image icon = opaqueSquare(128);
    std::size_t count = 0;
    // The same request is repeated on one artwork, so a bitmap added again on each frame would
    // raise the count above 5.
    for (int frame = 0; frame < 3; ++frame) {
        count = artwork.representations(icon, false, 48).size();
    }
    // Halving 128 gives 64, 32 and 16 and goes no further; 48 is none of these, so it adds the
    // fifth bitmap.
    EXPECT_EQ(count, 5u) << "128, 64, 32, 16 and 48 pixels";
    for (const QImage& image : artwork.representations(icon, true, 48)) {
        EXPECT_FALSE(image.isNull());
    }
}

TEST(IconArtwork, AnEmptyIconHasNothingToDrawAndGrowsNothingFrameByFrame) {
    test_support::qtApplication();
    IconArtwork artwork;
    const Image loading = Image::empty({64, 64});
    // Plain and darkened requests alternate on the same artwork, so neither may leave an entry
    // that the other, or a later frame, would then return.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(artwork.representations(loading, false, 64).empty()) << frame;
        EXPECT_TRUE(artwork.representations(loading, true, 64).empty()) << frame;
    }
}

TEST(IconArtwork, ASquareIsDrawnFromTheBaseSizeItCoversOrTheSmallestLargerOne) {
    test_support::qtApplication();
    IconArtwork artwork;
    const Image icon = disc(256);
    // With 96 as the unmagnified size, a 256-pixel disc offers 256, 128, 96, 64, 32 and 16. A
    // request within a rounding of a size uses it, so 96.4 takes 96 and 128.2 takes 128, while 97
    // moves up to 128 and 170.4 to 256. Nothing is larger than 256, so 300 is drawn from that.
    const std::vector<std::pair<double, int>> cases{{96.4, 96},   {95.6, 96}, {97, 128}, {128.2, 128},
                                                    {170.4, 256}, {300, 256}, {20, 32}};
    for (const auto& [devicePixels, pixels] : cases) {
        for (const bool darkened : {false, true}) {
            const IconBitmap bitmap = artwork.bitmap(icon, darkened, 96, devicePixels);
            ASSERT_NE(bitmap.image, nullptr) << devicePixels;
            EXPECT_EQ(bitmap.image->width(), pixels) << devicePixels;
            EXPECT_EQ(bitmap.visible, ui::visibleBounds(*bitmap.image)) << devicePixels << " " << darkened;
        }
    }
}

TEST(IconArtwork, TheIconCachesPreparedSizesAreBaseSizes) {
    test_support::qtApplication();
    const ImageRepresentation large = disc(256).representations().front();
    const ImageRepresentation prepared = disc(176).representations().front();
    IconArtwork artwork;
    const Image icon(Size{128, 128}, {large, prepared});
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 176).image->width(), 176);
    // Without the 176-pixel representation among the base sizes, a request for 170 would go up to
    // 256.
    EXPECT_EQ(artwork.bitmap(icon, false, 96, 170).image->width(), 176);
}

// The icon cache keeps the image's bitmaps: they are drawn over those pixels, not copied. Only what
// is made from them (halvings, the unmagnified size, darkened sizes) has pixels of its own.
TEST(IconArtwork, AnIconsOwnBitmapsAreDrawnOverItsPixels) {
    test_support::qtApplication();
    const ImageRepresentation large = disc(256).representations().front();
    const ImageRepresentation prepared = disc(176).representations().front();
    const Image icon(Size{128, 128}, {large, prepared});
    IconArtwork artwork;
    // Each request equals the pixel width of one representation, so the plain bitmap chosen is
    // that representation and not something scaled from it.
    for (const auto& [representation, pixels] : {std::pair{&large, 256.0}, std::pair{&prepared, 176.0}}) {
        const IconBitmap plain = artwork.bitmap(icon, false, 96, pixels);
        ASSERT_NE(plain.image, nullptr) << pixels;
        // Addresses are compared, not contents: a copy with equal pixels would fail here.
        EXPECT_EQ(static_cast<const void*>(plain.image->constBits()),
                  static_cast<const void*>(representation->pixels().data()))
            << pixels;
        EXPECT_EQ(plain.visible, ui::visibleBounds(plain.image->convertToFormat(QImage::Format_ARGB32_Premultiplied)))
            << pixels;
        const IconBitmap darkened = artwork.bitmap(icon, true, 96, pixels);
        ASSERT_NE(darkened.image, nullptr) << pixels;
        // Darkening changes pixel values, so it has to work in a buffer of its own or it would
        // alter the image that the icon cache still holds.
        EXPECT_NE(static_cast<const void*>(darkened.image->constBits()),
                  static_cast<const void*>(representation->pixels().data()))
            << pixels;
    }
    // Drawn as its own copy in the device's order would be.
    const IconBitmap shared = artwork.bitmap(icon, false, 96, 176);
    // Both sides are converted to one format first, so the comparison is of colours and does not
    // depend on the byte order of the shared pixels.
    EXPECT_TRUE(shared.image->convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                platform::qt::toQImage(prepared).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// What is drawn depends on the image and the current unmagnified size, never on earlier draws.
TEST(IconArtwork, AfterAnotherUnmagnifiedSizeKeptBitmapsEqualFreshOnes) {
    test_support::qtApplication();
    const Image icon = disc(256);
    IconArtwork kept;
    ASSERT_NE(kept.bitmap(icon, false, 96, 96).image, nullptr);
    ASSERT_NE(kept.bitmap(icon, true, 96, 96).image, nullptr);
    for (const bool darkened : {false, true}) {
        // The request for 90 is the telling one: a 96-pixel bitmap left over from the draws above
        // would be the smallest larger size, whereas a fresh artwork, whose unmagnified size is
        // 48, goes up to 128.
        for (const double pixels : {48.0, 90.0, 100.0}) {
            IconArtwork fresh;
            const IconBitmap before = kept.bitmap(icon, darkened, 48, pixels);
            const IconBitmap now = fresh.bitmap(icon, darkened, 48, pixels);
            EXPECT_TRUE(*before.image == *now.image) << darkened << " " << pixels;
            EXPECT_EQ(before.visible, now.visible) << darkened << " " << pixels;
        }
    }
    // The first call ends the frame in which the icon was drawn and so keeps it; the second ends a
    // frame without draws and lets it go.
    kept.retainOnly();
    kept.retainOnly();
    EXPECT_EQ(kept.count(), 0u) << "not drawn in the last frame";
}

// Palettes that draw one image at one unmagnified size draw it from one rendering: a rendering
// stays while a palette holds it, and goes when none does.
TEST(IconArtwork, PalettesDrawingOneImageAtOneSizeShareItsRendering) {
    test_support::qtApplication();
    auto renderings = std::make_shared<IconRenderings>();
    const Image icon = disc(256);
    auto first = std::make_unique<IconArtwork>(renderings);
    IconArtwork second(renderings);
    for (const bool darkened : {false, true}) {
        for (const double pixels : {96.0, 128.0, 200.0}) {
            const IconBitmap one = first->bitmap(icon, darkened, 96, pixels);
            const IconBitmap other = second.bitmap(icon, darkened, 96, pixels);
            ASSERT_NE(one.image, nullptr);
            // The pointers must match, which shows one bitmap in use by both palettes and not two
            // equal ones.
            EXPECT_EQ(one.image, other.image) << darkened << " " << pixels;
        }
    }
    // Darkened and plain bitmaps at all three device sizes belong to one rendering, because the
    // image and the unmagnified size were the same throughout.
    EXPECT_EQ(renderings->count(), 1u);
    // A deep copy keeps the pixels as they are now, so the later check does not compare a shared
    // bitmap with itself.
    const QImage drawn = second.bitmap(icon, false, 96, 96).image->copy();

    IconArtwork smaller(renderings);
    EXPECT_NE(smaller.bitmap(icon, false, 48, 96).image, second.bitmap(icon, false, 96, 96).image)
        << "another unmagnified size is another rendering";
    EXPECT_EQ(renderings->count(), 2u);

    // The palette that asked for the rendering first goes away here; the second still holds it, so
    // the count stays at 2.
    first.reset();
    const IconBitmap kept = second.bitmap(icon, false, 96, 96);
    ASSERT_NE(kept.image, nullptr);
    EXPECT_TRUE(*kept.image == drawn) << "the other palette keeps what it draws";
    EXPECT_EQ(renderings->count(), 2u);

    // A changed icon is a new image: both palettes draw the new one, from one rendering again.
    const Image changed = opaqueSquare(256);
    const IconBitmap changedInSecond = second.bitmap(changed, false, 96, 96);
    IconArtwork third(renderings);
    EXPECT_EQ(third.bitmap(changed, false, 96, 96).image, changedInSecond.image);
    EXPECT_EQ(changedInSecond.image->pixelColor(128 / 2, 48), QColor(200, 40, 40));
    second.retainOnly();
    third.retainOnly();
    EXPECT_EQ(second.bitmap(changed, false, 96, 96).image, third.bitmap(changed, false, 96, 96).image);
    // This palette last drew the old icon before its previous retainOnly, so that icon is dropped
    // now. The changed icon was drawn again just above and stays. The smaller palette needs two
    // calls, since its only draw falls in the frame that the first one ends. One rendering is
    // left, that of the changed icon.
    second.retainOnly();
    smaller.retainOnly();
    smaller.retainOnly();
    EXPECT_EQ(renderings->count(), 1u) << "the old icon's renderings went with the last palette drawing them";
}

} // namespace
} // namespace zelmar
