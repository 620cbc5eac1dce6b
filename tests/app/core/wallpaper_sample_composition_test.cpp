/*
 * Follows the desktop picture from the simulated desktop to the sample a palette view would paint
 * behind itself, using the composed application. Captures run as executor jobs, so a first request
 * for a sample only starts one and the result is there after `runUntilIdle()`. The tests use that
 * gap to tell what happens at once from what waits for the queue: drawing the default picture at
 * start, and replacing a sample whose picture or display changed.
 */
#include "support/app/app_core_fixture.h"

#include "palette/root_view/contrast/backdrop_luminance.h"
#include "palette/wallpaper/wallpaper_sampler.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zelmar::app {
namespace {

class WallpaperSampleCompositionTest : public AppCoreTest {
protected:
    // A picture file of one grey level.
    std::filesystem::path plainPicture(const std::string& name, std::uint8_t level) {
        // With alpha 255 the premultiplied channels equal the plain grey, so level 255 gives a
        // luminance of 1 and level 0 gives 0.
        const Bytes png = *host.imageCodec->encodePNG(
            *ImageRepresentation::filled(48, 30, PremultipliedPixel{level, level, level, 255}));
        const std::filesystem::path path = root.path() / (name + ".png");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return path;
    }

    // What a view painting now draws behind `rect`, after the capture it asked for ran.
    std::optional<WallpaperSample> paintedSample(const Rect& rect) {
        (void)components().icons.wallpaperSampler->sample(rect);
        executor.runUntilIdle();
        return components().icons.wallpaperSampler->sample(rect);
    }
};

TEST_F(WallpaperSampleCompositionTest, AStartWithStoredPalettesHasTheDesktopPictureDrawnOnTheCaptureQueue) {
    const std::filesystem::path picture = world->desktop().defaultPicturePath();
    launch();
    EXPECT_FALSE(std::filesystem::exists(picture)) << "nothing asked for it without palettes to show";
    // Ends the first start by hand so that a second one can follow in the same test, with queues
    // of its own on the same executor. gtest calls `TearDown()` once more for the second start.
    TearDown();
    queues = makeQueues(executor);

    storeSettings({StoreDomain::palettes}, [](ZelmarStore& store) {
        store.setPalettes({PaletteConfiguration::makeNew("Stored", Uuid::random())});
    });
    // Drains what storing the settings queued, so a picture that appears later can only come from
    // the start below.
    executor.runUntilIdle();
    ASSERT_FALSE(std::filesystem::exists(picture));
    makeDelegate();
    application().finishLaunching();
    EXPECT_FALSE(std::filesystem::exists(picture)) << "drawn on the queue, not while the settings load";
    executor.runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(picture));
}

TEST_F(WallpaperSampleCompositionTest, ViewsSeeANewDesktopPictureOrDisplayAtTheirNextPaintWithoutThePoll) {
    launch();
    const DisplaySnapshot display = settleOnTheWorldsDisplays().snapshot;
    const Rect behind(display.frame.minX() + 100, display.frame.minY() + 20, 80, 16);
    world->desktop().setPicture(display.directDisplayID, plainPicture("white", 255));
    const std::optional<WallpaperSample> white = paintedSample(behind);
    ASSERT_TRUE(white);
    // The fallback of -1 is outside the tolerance around both 1 and 0, so a missing luminance
    // fails either check.
    EXPECT_NEAR(averageBackdropLuminance(*white, behind).value_or(-1), 1, 0.01);

    world->desktop().setPicture(display.directDisplayID, plainPicture("black", 0));
    const std::optional<WallpaperSample> black = paintedSample(behind);
    ASSERT_TRUE(black);
    EXPECT_NE(black->image, white->image);
    EXPECT_NEAR(averageBackdropLuminance(*black, behind).value_or(-1), 0, 0.01);

    // A display that moved is drawn over no image until its new place is captured.
    const Point moved{display.frame.minX() + 40, display.frame.minY()};
    world->displays().move(display.directDisplayID, moved);
    // The same offset of (100, 20) as before, now from the moved origin, so both rectangles cover
    // the same part of the display.
    const Rect movedBehind(moved.x + 100, moved.y + 20, 80, 16);
    EXPECT_FALSE(components().icons.wallpaperSampler->sample(movedBehind)) << "the image was made for the old frame";
    const std::optional<WallpaperSample> recaptured = paintedSample(movedBehind);
    ASSERT_TRUE(recaptured);
    EXPECT_EQ(recaptured->screenFrame.origin, moved);
}

} // namespace
} // namespace zelmar::app
