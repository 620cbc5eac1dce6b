/*
 * Feeds one table of odd captures through the preparation of an animation image and compares the
 * thumbnail, the source's pixel size and the logged lines. The pixels of a capture decide the
 * result, not its size in points; a capture without pixels yields no thumbnail and one logged
 * line.
 */
#include "minimize/capture/zelmar_vek_minimization_images.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Images = ZelmarVekMinimizationImages;

ImageRepresentation bitmap(int width, int height) {
    return ImageRepresentation::filled(width, height, {200, 100, 50, 255}).value();
}

// What captures may hand back besides one bitmap of the window's size.
TEST(MinimizationCapturedImagesTest, EveryShapeOfCaptureGivesAThumbnailOfItsContentOrSaysWhyNot) {
    const Image window(Size{800, 600}, {bitmap(800, 600)});
    struct Case {
        const char* name;
        Image captured;
        std::optional<Size> thumbnail;
        Size flightPixels;
        std::vector<std::string> lines;
    };
    // The longest side is reduced to 256 and the other follows: 400 × 300 gives 300 × 256 / 400 =
    // 192, and 400 × 150 gives 96 although the size in points says 800 × 600. Of two bitmaps the
    // larger counts. A single pixel is not enlarged.
    const std::vector<Case> cases = {
        {"no picture at all",
         Image::empty(Size{}),
         std::nullopt,
         Size{},
         {"Allocating 1 × 1 thumbnail pixels failed, window 7"}},
        {"a size without pixels",
         Image::empty(Size{800, 600}),
         std::nullopt,
         Size{},
         {"Allocating 1 × 1 thumbnail pixels failed, window 7"}},
        {"pixels without a size", Image(Size{}, {bitmap(400, 300)}), Size{256, 192}, Size{400, 300}, {}},
        {"part of the window", Image(Size{800, 600}, {bitmap(400, 150)}), Size{256, 96}, Size{400, 150}, {}},
        {"one pixel", Image(Size{800, 600}, {bitmap(1, 1)}), Size{1, 1}, Size{1, 1}, {}},
        {"two resolutions",
         Image(Size{800, 600}, {bitmap(800, 600), bitmap(1600, 1200)}),
         Size{256, 192},
         Size{1600, 1200},
         {}},
        // Drawn rather than held as pixels: as many pixels as points.
        {"a drawing",
         Image(Size{800, 600}, {ImageRepresentation::drawing(Size{800, 600}, {window, 1})}),
         Size{256, 192},
         Size{800, 600},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps the lines of one out of the next.
        const LogCapture log;
        const Images::Prepared prepared =
            Images::prepare(c.captured, Images::Purpose::animation, std::nullopt, std::string("window 7"));
        // Stops the test on a mismatch, as the checks below read the thumbnail.
        ASSERT_EQ(prepared.thumbnail.has_value(), c.thumbnail.has_value());
        if (c.thumbnail) {
            EXPECT_EQ(Size(prepared.thumbnail->pixelsWide(), prepared.thumbnail->pixelsHigh()), *c.thumbnail);
            // Rows follow each other without extra bytes after the last one.
            EXPECT_EQ(prepared.thumbnail->byteCount(),
                      prepared.thumbnail->bytesPerRow() * static_cast<std::size_t>(prepared.thumbnail->pixelsHigh()));
            // Reads the last row, so a picture that does not fill its thumbnail's height would be
            // noticed.
            EXPECT_EQ(prepared.thumbnail->pixel(0, prepared.thumbnail->pixelsHigh() - 1),
                      (PremultipliedPixel{200, 100, 50, 255}))
                << "the thumbnail shows what was captured";
        }
        EXPECT_EQ(prepared.sourceSize, c.flightPixels);
        EXPECT_EQ(log.messages("windows"), c.lines);
    }
}

} // namespace
} // namespace zelmar
