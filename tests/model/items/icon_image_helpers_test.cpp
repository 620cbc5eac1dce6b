/*
 * Checks how an icon image is redrawn at a wanted pixel size while its smaller artwork is kept,
 * and when drawing a bitmap fails. Sources are built from plain coloured squares, so the colour of
 * a pixel in the result tells which representation it was drawn from. The last test goes one level
 * down to the single bitmap, then feeds an empty image through the whole preparation.
 */
#include "model/items/icon_image_helpers.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelmar {
namespace {

constexpr PremultipliedPixel kRed{255, 0, 0, 255};
constexpr PremultipliedPixel kGreen{0, 255, 0, 255};
constexpr PremultipliedPixel kBlue{0, 0, 255, 255};

// The size is 32 by 32 whatever the pixel count, so the squares stand for one icon at several
// resolutions. The result of filled is used at once, so pixels must be a count it can make.
ImageRepresentation square(int pixels, PremultipliedPixel color) {
    return ImageRepresentation::filled(pixels, pixels, color)->withSize({32, 32});
}

std::vector<int> pixelWidths(const Image& image) {
    std::vector<int> widths;
    for (const ImageRepresentation& representation : image.representations()) {
        widths.push_back(representation.pixelsWide());
    }
    return widths;
}

TEST(IconImageWithPixelSizes, KeepsEachSmallerSizeOnceDrawnFromItsOwnRepresentation) {
    // For 512, the sizes below it are 16 and 32. The second 32 is a repeat, so the green one wins
    // over the blue, and 1024 is too large to be kept. That leaves 16, 32 and the newly drawn 512.
    const Image source({32, 32}, {square(16, kRed), square(32, kGreen), square(32, kBlue), square(1024, kBlue)});

    const std::optional<Image> prepared = makeIconImageWithPixelSizes(source, 512);

    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(pixelWidths(*prepared), (std::vector<int>{16, 32, 512}));
    EXPECT_EQ(prepared->size(), (Size{32, 32}));
    for (const ImageRepresentation& representation : prepared->representations()) {
        EXPECT_EQ(representation.size(), (Size{32, 32}));
    }
    // The small sizes show their own artwork, not the large one scaled down.
    EXPECT_EQ(prepared->representations()[0].pixel(8, 8), kRed);
    EXPECT_EQ(prepared->representations()[1].pixel(8, 8), kGreen);
}

TEST(IconImageWithPixelSizes, DrawsOnlyTheRequestedSizeWhenNothingIsSmaller) {
    // A representation of exactly the wanted size does not count as smaller, so 512 appears once
    // and not twice.
    const Image source({32, 32}, {square(512, kRed), square(1024, kBlue)});

    const std::optional<Image> prepared = makeIconImageWithPixelSizes(source, 512);

    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(pixelWidths(*prepared), (std::vector<int>{512}));
}

TEST(IconImageWithPixelSizes, AFailedDrawingGivesNothing) {
    const Image source({32, 32}, {square(16, kRed)});

    // No bitmap has zero pixels, and the failure shows as an empty optional, not as an image
    // without representations.
    EXPECT_FALSE(makeIconImageWithPixelSizes(source, 0).has_value());
}

// The placeholder of an icon still loading is an image without representations: drawing it makes
// its context all the same and leaves the bitmap clear. Only a size no bitmap can have fails.
TEST(IconBitmapRepresentation, AnImageWithNothingToDrawGivesAClearBitmapAndOnlyAnImpossibleSizeFails) {
    struct Case {
        const char* name;
        Image image;
        std::int64_t pixels;
        bool made;
    };
    const Image empty = Image::empty({32, 32});
    const std::vector<Case> cases{
        {"empty image, 41 pixels", empty, 41, true},
        {"empty image, 1 pixel", empty, 1, true},
        {"empty image, no pixels", empty, 0, false},
        {"red image, too many pixels", Image({32, 32}, {square(16, kRed)}), kMaxImagePixels + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps the line of one failure from being counted in the
        // next.
        const LogCapture log(LogLevel::error);
        const std::optional<ImageRepresentation> bitmap = makeIconBitmapRepresentation(c.image, c.pixels, 41, 41);
        ASSERT_EQ(bitmap.has_value(), c.made);
        if (c.made) {
            EXPECT_EQ(bitmap->pixelsWide(), c.pixels);
            // The size is given apart from the pixel count: a bitmap of 1 pixel still measures 41
            // by 41.
            EXPECT_EQ(bitmap->size(), (Size{41, 41}));
            EXPECT_EQ(bitmap->pixel(0, 0), PremultipliedPixel{});
            EXPECT_TRUE(log.messages("items").empty());
        } else {
            EXPECT_EQ(log.messages("items"), std::vector<std::string>{"Could not create a " + std::to_string(c.pixels) +
                                                                      "-pixel icon rendering context"});
        }
    }
    // Nothing in an empty image is smaller than 64, so only the wanted size is drawn, and it
    // succeeds though there is no artwork.
    const std::optional<Image> sized = makeIconImageWithPixelSizes(empty, 64);
    ASSERT_TRUE(sized.has_value());
    EXPECT_EQ(pixelWidths(*sized), (std::vector<int>{64}));
}

} // namespace
} // namespace zelmar
