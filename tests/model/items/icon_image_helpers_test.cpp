#include "model/items/icon_image_helpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmar {
namespace {

constexpr PremultipliedPixel kRed{255, 0, 0, 255};
constexpr PremultipliedPixel kGreen{0, 255, 0, 255};
constexpr PremultipliedPixel kBlue{0, 0, 255, 255};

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
    const Image source({32, 32}, {square(512, kRed), square(1024, kBlue)});

    const std::optional<Image> prepared = makeIconImageWithPixelSizes(source, 512);

    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(pixelWidths(*prepared), (std::vector<int>{512}));
}

TEST(IconImageWithPixelSizes, AFailedDrawingGivesNothing) {
    const Image source({32, 32}, {square(16, kRed)});

    EXPECT_FALSE(makeIconImageWithPixelSizes(source, 0).has_value());
    EXPECT_FALSE(makeIconImageWithPixelSizes(Image::empty({32, 32}), 64).has_value());
}

} // namespace
} // namespace zelmar
