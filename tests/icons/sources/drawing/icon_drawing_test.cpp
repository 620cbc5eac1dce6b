/*
 * Checks the composed folder symbol by drawing the result to pixels and measuring where the
 * symbol's colour appears, then checks the colours given to symbols. The artwork and symbol are
 * plain opaque squares or rectangles of different colours, so position and size can be read from
 * exact pixel matches.
 */
#include "icons/sources/drawing/icon_drawing.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

Image filled(int side, PremultipliedPixel color) {
    return Image({static_cast<double>(side), static_cast<double>(side)},
                 {*ImageRepresentation::filled(side, side, color)});
}

// The rows and columns a composed image shows the symbol's colour in.
struct Extent {
    // Starts inverted, so the first matching pixel sets all four edges. The edges are inclusive,
    // hence the + 1 in the widths; without a match the width comes out negative and the size
    // checks fail.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Extent markExtent(const Image& image, int n, PremultipliedPixel mark) {
    const std::optional<ImageRepresentation> bitmap = rasterized(image, n, n);
    Extent extent;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (bitmap->pixel(x, y) == mark) {
                extent = {std::min(extent.left, x), std::min(extent.top, y), std::max(extent.right, x),
                          std::max(extent.bottom, y)};
            }
        }
    }
    return extent;
}

// At 256 pixels the symbol fills an 85-point square, centred across, its centre 110 points above
// the bottom; a wide symbol keeps its aspect.
TEST(IconDrawingTest, AFolderSymbolSitsCentredAcrossAboveTheMiddleOfTheArtwork) {
    const PremultipliedPixel folder{40, 80, 120, 255};
    const PremultipliedPixel mark{200, 10, 10, 255};
    const std::optional<Image> square = composeFolderSymbol(filled(64, folder), filled(32, mark), 256);
    ASSERT_TRUE(square.has_value());
    EXPECT_EQ(square->size(), (Size{256, 256}));
    const Extent drawn = markExtent(*square, 256, mark);
    EXPECT_EQ(drawn.right - drawn.left + 1, 85);
    EXPECT_EQ(drawn.bottom - drawn.top + 1, 85);
    // An 85-pixel mark cannot be centred exactly on 128: columns 85 to 169 give 127.5 and columns
    // 86 to 170 give 128.5, so one pixel of tolerance is allowed.
    EXPECT_NEAR((drawn.left + drawn.right + 1) / 2.0, 128, 1);
    EXPECT_NEAR(256 - (drawn.top + drawn.bottom + 1) / 2.0, 110, 1);
    EXPECT_EQ(rasterized(*square, 256, 256)->pixel(5, 5), folder) << "the artwork around it";

    const Image wide({40, 20}, {*ImageRepresentation::filled(40, 20, mark)});
    // At 512 pixels the square doubles to 170, and the 40 by 20 symbol fills its width and half
    // its height, 85.
    const Extent fitted = markExtent(*composeFolderSymbol(filled(64, folder), wide, 512), 512, mark);
    EXPECT_EQ(fitted.right - fitted.left + 1, 170);
    EXPECT_EQ(fitted.bottom - fitted.top + 1, 85);

    EXPECT_FALSE(composeFolderSymbol(filled(64, folder), Image::empty({0, 0}), 256)) << "no symbol size";
    EXPECT_FALSE(composeFolderSymbol(Image::empty({64, 64}), filled(32, mark), 256)) << "no artwork";
}

TEST(IconDrawingTest, SymbolColoursAreTheLabelsDarkenedOrTheTablesBlue) {
    const Color red{1.0, 0.5, 0.0, 1.0};
    // Each colour component is multiplied by 0.76, so 0.5 becomes 0.38, while alpha stays 1.
    EXPECT_EQ(folderSymbolColor(red), (Color{0.76, 0.38, 0.0, 1.0}));
    const Color blue = folderSymbolColor(std::nullopt);
    EXPECT_NEAR(blue.red, 54.0 / 255 * 0.76, 1e-9);
    EXPECT_NEAR(blue.blue, 0.76, 1e-9);
}

} // namespace
} // namespace zelmar
