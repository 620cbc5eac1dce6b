/*
 * Covers the worker's drawing side: turning a plug-in's view into a tile, and writing tiles as
 * frames to a descriptor. Output goes to a memory file that is decoded again, so the tests compare
 * updates and not raw bytes. The view tests fill the left half of a view of varying shape and look
 * at single pixels on both sides of the edge.
 */
#include "docktile/renderer/dock_tile_content_view.h"
#include "docktile/renderer/dock_tile_frame_output.h"

#include "docktile/shared/dock_tile_frame.h"

#include "foundation/unique_fd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace zelmar {
namespace {

// Everything written to the output, kept in a memory file and decoded afterwards.
class FrameFile {
public:
    FrameFile() : fd_(::memfd_create("frames", MFD_CLOEXEC)) {}
    int fd() const { return fd_.get(); }
    std::vector<DockTileIconUpdate> updates() {
        // Seeking to the end gives the size. The output writes through the same descriptor, so its
        // position is at the end anyway, and pread below reads from the start without moving it.
        Bytes bytes(static_cast<std::size_t>(::lseek(fd_.get(), 0, SEEK_END)));
        EXPECT_EQ(::pread(fd_.get(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        DockTileFrameDecoder decoder;
        std::vector<DockTileIconUpdate> updates;
        // Feeds the decoder pieces no larger than kDockTileReadChunkLimit, with a shorter last
        // one. A frame may be split between calls, so one decoder is kept for the whole file.
        for (std::size_t at = 0; at < bytes.size(); at += kDockTileReadChunkLimit) {
            const std::size_t size = std::min(kDockTileReadChunkLimit, bytes.size() - at);
            // Every piece gets the same instant, so for the decoder no time passes between them.
            auto decoded = decoder.decode(std::span(bytes).subspan(at, size), ContinuousInstant{});
            EXPECT_TRUE(decoded);
            if (decoded) {
                updates.insert(updates.end(), decoded->begin(), decoded->end());
            }
        }
        // Asked after the last piece, so that output ending in the middle of a frame doesn't pass
        // unnoticed.
        EXPECT_TRUE(decoder.finish());
        return updates;
    }

private:
    UniqueFd fd_;
};

DockTileIconUpdate tile(std::uint8_t fill) {
    return DockTileIconUpdate::image(Bytes(kDockTilePayloadSize, fill));
}

TEST(DockTileFrameOutputTest, WritesAFrameOnlyWhenTheUpdateChanged) {
    FrameFile file;
    DockTileFrameOutput output(file.fd());
    // Six updates become four frames. Each is compared only with the one written before it: the
    // second tile(1) is skipped, but the third follows noCustomImage and is written again.
    const std::vector<DockTileIconUpdate> sequence{
        tile(1), tile(1), DockTileIconUpdate::noCustomImage(), DockTileIconUpdate::noCustomImage(), tile(1), tile(2)};
    for (const DockTileIconUpdate& update : sequence) {
        ASSERT_TRUE(output.send(update));
    }
    EXPECT_EQ(file.updates(),
              (std::vector<DockTileIconUpdate>{tile(1), DockTileIconUpdate::noCustomImage(), tile(1), tile(2)}));
}

TEST(DockTileFrameOutputTest, AFailedWriteKeepsTheLastUpdateWritten) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Only the write end is owned here, since the test closes the read end by hand partway
    // through.
    UniqueFd writeEnd(ends[1]);
    DockTileFrameOutput output(writeEnd.get());
    ASSERT_TRUE(output.send(DockTileIconUpdate::noCustomImage()));
    ::close(ends[0]);
    ::signal(SIGPIPE, SIG_IGN);
    // The read end is closed, so the write fails. With SIGPIPE ignored it returns EPIPE; by
    // default the signal would end the test program.
    const auto failed = output.send(tile(3));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, EPIPE);
    // The failed tile must not count as sent, or a second attempt with the same tile would be
    // skipped as unchanged.
    EXPECT_EQ(output.lastUpdate(), DockTileIconUpdate::noCustomImage());
}

// A view of the test's own, with the sizes a case gives it.
struct TestView {
    double width = 0;
    double height = 0;
    double fittingWidth = 0;
    double fittingHeight = 0;
    int layouts = 0;

    // The table's functions take no captures and reach the test's values through context, which
    // points at this object. The TestView must therefore outlive the view made from it.
    ZelmarDockTileContentView view() {
        ZelmarDockTileContentView view{};
        view.context = this;
        view.bounds = [](void* context, double* width, double* height) {
            *width = static_cast<TestView*>(context)->width;
            *height = static_cast<TestView*>(context)->height;
        };
        view.fittingSize = [](void* context, double* width, double* height) {
            *width = static_cast<TestView*>(context)->fittingWidth;
            *height = static_cast<TestView*>(context)->fittingHeight;
        };
        // Writes the same fields that bounds reads, so a size set by the renderer is what it gets
        // when it asks again, and what the test can check afterwards.
        view.setFrameSize = [](void* context, double width, double height) {
            static_cast<TestView*>(context)->width = width;
            static_cast<TestView*>(context)->height = height;
        };
        view.layout = [](void* context) { ++static_cast<TestView*>(context)->layouts; };
        // The left half of the view red, the rest undrawn.
        view.draw = [](void*, const ZelmarDockTileCanvasFunctions* functions, ZelmarDockTileCanvas* canvas,
                       double width,
                       double height) { functions->fillRect(canvas, 0, 0, width / 2, height, 255, 0, 0, 255); };
        return view;
    }
};

std::array<std::uint8_t, 4> pixel(const DockTileIconUpdate& update, std::size_t x, std::size_t y) {
    // Rows are kDockTileBytesPerRow apart and a pixel takes four bytes: red, green, blue, alpha.
    // Pixel 256 of row 0 begins at byte 1024.
    const std::uint8_t* at = update.pixels().data() + y * kDockTileBytesPerRow + x * 4;
    return {at[0], at[1], at[2], at[3]};
}

TEST(DockTileContentViewTest, TheBoundsFillTheTileAndAnEmptyViewTakesItsFittingSize) {
    struct Case {
        const char* name;
        double width, height, fittingWidth, fittingHeight;
        double renderedWidth, renderedHeight;
    };
    // The first two keep their own bounds. The third has none, so it is given its fitting size of
    // 64 by 32 before it is drawn.
    for (const Case& c : {Case{"square", 128, 128, 0, 0, 128, 128}, Case{"wide", 200, 50, 0, 0, 200, 50},
                          Case{"fitting", 0, 0, 64, 32, 64, 32}}) {
        SCOPED_TRACE(c.name);
        TestView test{c.width, c.height, c.fittingWidth, c.fittingHeight};
        const auto rendered = renderDockTileView(test.view());
        // Two layers: the outer value tells whether rendering succeeded, the inner one whether
        // there was anything to draw.
        ASSERT_TRUE(rendered);
        ASSERT_TRUE(*rendered);
        EXPECT_EQ(test.width, c.renderedWidth);
        EXPECT_EQ(test.height, c.renderedHeight);
        EXPECT_EQ(test.layouts, 1);
        // Half the view's width is half the tile's, whatever the view's shape.
        EXPECT_EQ(pixel(**rendered, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
        // The tile is 512 pixels wide, so the red half ends at column 255 and column 256 is still
        // transparent. For the wide view, 100 of 200 units become 256 of 512 pixels.
        EXPECT_EQ(pixel(**rendered, 255, 511), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
        EXPECT_EQ(pixel(**rendered, 256, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(pixel(**rendered, 511, 511), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    }
}

TEST(DockTileContentViewTest, NoViewNothingToDrawAndEndlessBoundsEachHaveTheirAnswer) {
    // No view at all is a valid answer, meaning the application goes without a custom image.
    const auto none = renderDockTileView(std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, DockTileIconUpdate::noCustomImage());

    TestView empty;
    // A view whose bounds and fitting size are both zero is no error, but gives no update either.
    // This differs from noCustomImage, which is an update to send.
    const auto nothing = renderDockTileView(empty.view());
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(*nothing);

    // An infinite width can't be turned into a pixel buffer, so this is the one case that fails
    // with an error.
    TestView endless{std::numeric_limits<double>::infinity(), 128};
    const auto failed = renderDockTileView(endless.view());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description, "Could not allocate the Dock tile pixel buffer");
}

} // namespace
} // namespace zelmar
