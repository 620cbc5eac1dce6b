/*
 * Draws small synthetic pictures, passes them to nonTransparentBounds and scaledToIconShape, and
 * checks the results as rectangles, as probed pixels and as log messages. Pixel rows count down
 * from the top, while the measured rectangles count up from the bottom, so expected values have to
 * be converted between the two. Shaped icons are rasterized at one pixel per point, which lets a
 * probe's column and row be read as points.
 */
#include "icons/providers/wine/wine_icon_shape.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

// A transparent image of `width` by `height` pixels (and points) with an opaque red block.
Image withBlock(int width, int height, int left, int top, int blockWidth, int blockHeight) {
    // Zero filled, so whatever the block leaves untouched has alpha 0. A block of zero size gives
    // a fully transparent picture.
    Bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (int y = top; y < top + blockHeight; ++y) {
        for (int x = left; x < left + blockWidth; ++x) {
            // Four bytes per pixel, rows from the top: in a 64 wide image, x 5 and y 30 start at
            // byte (30 * 64 + 5) * 4 = 7700.
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
            pixels[at] = 255;
            pixels[at + 3] = 255;
        }
    }
    const Size size{static_cast<double>(width), static_cast<double>(height)};
    return Image(size, {*ImageRepresentation::make(width, height, size, std::move(pixels))});
}

// A partly covered edge pixel counts as not opaque, so the probes keep a little away from the
// computed edges.
bool opaqueAt(const ImageRepresentation& bitmap, int x, int y) {
    return bitmap.pixel(x, y).alpha == 255;
}

TEST(WineIconShapeTest, BoundsAreMeasuredWithTheOriginAtTheLowerLeft) {
    const LogCapture logs;
    // The block takes the top ten rows, so its lower edge lies at 64 - 0 - 10 = 54.
    EXPECT_EQ(nonTransparentBounds(withBlock(64, 64, 0, 0, 10, 10)), Rect(0, 54, 10, 10));
    EXPECT_EQ(nonTransparentBounds(withBlock(64, 32, 5, 30, 20, 2)), Rect(5, 0, 20, 2));
    // Measured on a bitmap of at most 1024 pixels a side, in the image's points.
    EXPECT_EQ(nonTransparentBounds(withBlock(2048, 16, 0, 0, 1024, 16)), Rect(0, 0, 1024, 16));
    EXPECT_TRUE(logs.messages().empty());

    // The first picture has pixels but no alpha, the second has no representation at all; each
    // failure has its own message, in this order.
    EXPECT_FALSE(nonTransparentBounds(withBlock(16, 16, 0, 0, 0, 0)));
    EXPECT_FALSE(nonTransparentBounds(Image::empty({16, 16})));
    EXPECT_EQ(logs.messages(),
              (std::vector<std::string>{
                  "Could not find any nontransparent pixels while scaling a WINE application icon",
                  "Could not find a usable image representation while scaling a WINE application icon"}));
}

TEST(WineIconShapeTest, ThePictureFillsTheBodyOfAnApplicationIcon) {
    // A fully opaque 64 by 32 icon: as wide as the body (6.25 to 57.75 points), centred vertically.
    const Image wide = scaledToIconShape(withBlock(64, 32, 0, 0, 64, 32));
    EXPECT_EQ(wide.size(), (Size{64, 64}));
    const ImageRepresentation drawn = *rasterized(wide, 64, 64);
    EXPECT_TRUE(opaqueAt(drawn, 7, 32));
    EXPECT_TRUE(opaqueAt(drawn, 56, 32));
    EXPECT_FALSE(opaqueAt(drawn, 4, 32));
    EXPECT_FALSE(opaqueAt(drawn, 60, 32));
    // The scale is 51.5 / 64, so 32 points become 25.75, from 19.125 to 44.875. The centres of
    // rows 20 and 44 lie inside, those of 17 and 47 outside.
    EXPECT_TRUE(opaqueAt(drawn, 32, 20));
    EXPECT_TRUE(opaqueAt(drawn, 32, 44));
    EXPECT_FALSE(opaqueAt(drawn, 32, 17));
    EXPECT_FALSE(opaqueAt(drawn, 32, 47));

    // A small picture amid transparency is cut to its bounds first, so it fills the body as well.
    const ImageRepresentation small = *rasterized(scaledToIconShape(withBlock(64, 64, 24, 24, 16, 16)), 64, 64);
    // Uncropped, the 16 point block would shrink to 12.875 points around the centre and leave this
    // corner clear.
    EXPECT_TRUE(opaqueAt(small, 8, 8));
    EXPECT_TRUE(opaqueAt(small, 55, 55));
    EXPECT_FALSE(opaqueAt(small, 3, 32));
}

TEST(WineIconShapeTest, PicturesThatCannotBeMeasuredOrScaledAreStillServed) {
    const LogCapture logs;
    // All transparent: fitted whole, uncropped.
    const Image clear = scaledToIconShape(withBlock(32, 32, 0, 0, 0, 0));
    EXPECT_EQ(clear.size(), (Size{32, 32}));
    EXPECT_TRUE(clear.isValid());

    for (const Size invalid : {Size{0, 5}, Size{5, -1}, Size{std::numeric_limits<double>::infinity(), 5}}) {
        const Image image = Image::empty(invalid);
        EXPECT_TRUE(scaledToIconShape(image).isSameImage(image));
    }
    // No message about a missing representation appears for the three empty images, so the size is
    // checked before anything is measured.
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{
                                   "Could not find any nontransparent pixels while scaling a WINE application icon",
                                   "Could not scale a WINE application icon with invalid size {0, 5}",
                                   "Could not scale a WINE application icon with invalid size {5, -1}",
                                   "Could not scale a WINE application icon with invalid size {inf, 5}"}));
}

} // namespace
} // namespace zelmar
