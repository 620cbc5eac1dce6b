/*
 * Checks the pixels that the simulated world gives for a window, whether asked for directly,
 * through the window server's image call or through screen capture. Windows are opened with a
 * known content colour, so single pixels can be compared with exact values at the middle of a
 * button or in the content. Captures answer through a callback on the main executor, so the helper
 * runs the executor before it looks at the result; latency, permission and injected faults then
 * decide whether an answer comes and what it holds.
 */
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/sim_screen_capture.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

using namespace std::chrono_literals;

// Opens Browser windows of a known colour and reads pixels back by window point.
class WorldWindowImagesTest : public SimWorldTest {
protected:
    Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    // The default colour 0x3366CC is what the content checks look for as red 0x33, green 0x66 and
    // blue 0xCC at full alpha.
    WindowNumber openWindow(Rect frame, SimWindowStyle style = SimWindowStyle::standard(),
                            std::uint32_t color = 0x3366CC) {
        SimWindowOptions options;
        options.frame = frame;
        options.title = "Report";
        options.style = style;
        options.content.color = color;
        return world->windows().open(browser(), options);
    }

    // Takes a place in points and turns it into a pixel of the first representation: (200, 200) at
    // scale 2 reads pixel (400, 400). Fractions are cut off.
    static PremultipliedPixel at(const Image& image, double x, double y, double scale = 1) {
        return image.representations().front().pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }

    // The middle of a button, in the window's own space.
    static Point buttonMiddle(Size window, WindowButton button) {
        // Placing the window at the origin makes the button's frame relative to the window, which
        // is how its image is addressed.
        const Rect frame = windowButtonFrame(Rect(Point(0, 0), window), button);
        return Point(frame.midX(), frame.midY());
    }

    // The result has two layers: an empty optional means that no answer came, and an answer holds
    // an image or an error. The callback writes to a local variable, so this fits only captures
    // that answer within the one run of the executor; a slow one must be asked for directly, with
    // a variable that outlives the wait.
    std::optional<Expected<Image, Error>> capture(WindowNumber window, ScreenshotConfiguration configuration) {
        std::optional<Expected<Image, Error>> shot;
        host.screenCapture->captureImage(window, configuration,
                                         [&shot](Expected<Image, Error> image) { shot = std::move(image); });
        executor.runUntilIdle();
        return shot;
    }
};

TEST_F(WorldWindowImagesTest, AWindowShowsItsTitleBarButtonsAndContent) {
    const WindowNumber standard = openWindow(Rect(100, 80, 400, 300));
    // This style still has title bar buttons but may not be minimized, which the grey button below
    // depends on.
    const WindowNumber utility = openWindow(Rect(100, 80, 400, 300), SimWindowStyle{true, true, false, false});
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const std::optional<Image> image = world->windowImages().image(standard, scale);
        ASSERT_TRUE(image);
        // The scale changes the pixels and not the size: at scale 2 the image is 800 pixels wide
        // and still measures 400 by 300 points.
        EXPECT_EQ(image->representations().front().pixelsWide(), static_cast<int>(400 * scale));
        EXPECT_EQ(image->size(), (Size{400, 300}));
        EXPECT_EQ(at(*image, 200, 200, scale), (PremultipliedPixel{0x33, 0x66, 0xCC, 255}));
        const Point minimize = buttonMiddle({400, 300}, WindowButton::minimize);
        EXPECT_EQ(at(*image, minimize.x, minimize.y, scale), (PremultipliedPixel{0xFE, 0xBC, 0x2E, 255}));
        const Point close = buttonMiddle({400, 300}, WindowButton::close);
        EXPECT_EQ(at(*image, close.x, close.y, scale), (PremultipliedPixel{0xFF, 0x5F, 0x57, 255}));
    }
    // A disabled button is grey.
    const std::optional<Image> greyed = world->windowImages().image(utility);
    const Point minimize = buttonMiddle({400, 300}, WindowButton::minimize);
    EXPECT_EQ(at(*greyed, minimize.x, minimize.y), (PremultipliedPixel{0xCD, 0xCD, 0xCD, 255}));
    // Borderless: the content reaches the top.
    const std::optional<Image> bare = world->windowImages().image(openWindow(Rect(0, 0, 50, 50), SimWindowStyle{}));
    // With a title bar, a point 5 below the top would lie in the bar and not in the content.
    EXPECT_EQ(at(*bare, 5, 5), (PremultipliedPixel{0x33, 0x66, 0xCC, 255}));
}

TEST_F(WorldWindowImagesTest, ADrawingIsKeptUntilWhatItShowsChanges) {
    const WindowNumber window = openWindow(Rect(100, 80, 400, 300));
    const std::optional<Image> first = world->windowImages().image(window);
    // Identity is compared here, not pixels: asking twice must hand back the same drawing.
    EXPECT_TRUE(world->windowImages().image(window)->isSameImage(*first));
    // Only the origin changes. The size stays 400 by 300, and so the drawing still fits.
    world->windows().setFrame(window, Rect(300, 80, 400, 300));
    EXPECT_TRUE(world->windowImages().image(window)->isSameImage(*first)) << "a move shows the same pixels";
    // The title is part of what the drawing shows, so the kept one no longer serves.
    world->windows().setTitle(window, "Report (edited)");
    EXPECT_FALSE(world->windowImages().image(window)->isSameImage(*first));

    // A picture set by hand replaces the content until it is cleared.
    const ImageRepresentation red = *ImageRepresentation::make(1, 1, Size{1, 1}, Bytes{255, 0, 0, 255});
    world->windowImages().setPicture(window, Image(Size{1, 1}, {red}));
    EXPECT_EQ(at(*world->windowImages().image(window), 200, 200), (PremultipliedPixel{255, 0, 0, 255}));
    world->windowImages().setPicture(window, std::nullopt);
    EXPECT_EQ(at(*world->windowImages().image(window), 200, 200), (PremultipliedPixel{0x33, 0x66, 0xCC, 255}));
}

TEST_F(WorldWindowImagesTest, CaptureAndTheWindowServerShowTheSamePixelsMinimizedOrNot) {
    const WindowNumber window = openWindow(Rect(100, 80, 400, 300));
    // The call is fetched while the window is up and used after it has been minimized.
    const WindowImageCall copy = host.windowServer->windowImageCall();
    ASSERT_TRUE(copy);
    world->minimizing().minimize(window);
    executor.runUntilIdle();
    clock.advance(world->minimizing().effectDuration());
    executor.runUntilIdle();
    ASSERT_TRUE(world->windows().window(window)->minimized);

    const std::optional<Image> copied = copy(window);
    ASSERT_TRUE(copied);
    EXPECT_EQ(host.screenCapture->pointPixelScale(window), world->displays().list().front().scale);
    // A capture of 400 by 300 pixels gives one pixel for each point of the window, so window
    // points can be read from it without scaling.
    const std::optional<Expected<Image, Error>> shot = capture(window, {.width = 400, .height = 300});
    ASSERT_TRUE(shot && shot->has_value());
    for (const Point point : {Point(200, 200), buttonMiddle({400, 300}, WindowButton::minimize)}) {
        EXPECT_EQ(at(**shot, point.x, point.y), at(*copied, point.x, point.y));
    }

    // Fitted into a square, the window keeps its shape and the rest stays clear.
    const std::optional<Expected<Image, Error>> fitted =
        capture(window, {.width = 200, .height = 200, .scalesToFit = true});
    ASSERT_TRUE(fitted && fitted->has_value());
    // The window is 400 by 300 and the square 200 by 200, so the factor is 0.5 and the picture 200
    // by 150. That leaves 50 rows uncovered; row 5 is one of them, and row 100 shows content.
    EXPECT_EQ(at(**fitted, 100, 5).alpha, 0);
    EXPECT_EQ(at(**fitted, 100, 100), (PremultipliedPixel{0x33, 0x66, 0xCC, 255}));
}

TEST_F(WorldWindowImagesTest, ACaptureIsRefusedWithoutScreenRecordingAndMayBeSlowOrNeverAnswer) {
    const WindowNumber window = openWindow(Rect(100, 80, 400, 300));
    world->permissions().setGranted(Permission::screenRecording, false);
    const std::optional<Expected<Image, Error>> refused = capture(window, {.width = 40, .height = 30});
    // A refusal is an answer: the callback is called, with an error, and does not stay silent.
    ASSERT_TRUE(refused && !refused->has_value());
    EXPECT_TRUE(refused->error().is(kScreenCaptureErrorDomain, kScreenCaptureUserDeclined));
    // Granted again at once, so that the later silences come from latency and from the fault, not
    // from the permission.
    world->permissions().setGranted(Permission::screenRecording, true);

    world->windowImages().setCaptureLatency(3s);
    std::optional<Expected<Image, Error>> slow;
    // Asked for without the helper, because the answer comes long after the first run and needs a
    // variable that is still there.
    host.screenCapture->captureImage(window, {.width = 40, .height = 30},
                                     [&slow](Expected<Image, Error> image) { slow = std::move(image); });
    clock.advance(2999ms);
    executor.runUntilIdle();
    EXPECT_FALSE(slow);
    clock.advance(1ms);
    executor.runUntilIdle();
    ASSERT_TRUE(slow && slow->has_value());
    // Without this the captures below would wait three seconds too, and the helper would find no
    // answer.
    world->windowImages().setCaptureLatency({});

    // The rule is keyed by this window's number and takes away the answer of one call. The capture
    // after it is answered again.
    world->faults().on("ScreenCapture.captureImage", std::to_string(window)).drop();
    EXPECT_FALSE(capture(window, {.width = 40, .height = 30}));
    clock.advance(1h);
    executor.runUntilIdle();
    EXPECT_TRUE(capture(window, {.width = 40, .height = 30}));
}

TEST_F(WorldWindowImagesTest, OurOwnWindowsHaveNoPixelsHere) {
    SimWindowOptions options;
    options.frame = Rect(0, 0, 50, 50);
    const WindowNumber ours = world->windows().open(world->windows().ownPid(), options);
    // There is no drawing for a window owned by our own process, and a capture of it answers with
    // an error, not with silence.
    EXPECT_FALSE(world->windowImages().image(ours));
    const std::optional<Expected<Image, Error>> shot = capture(ours, {.width = 40, .height = 30});
    ASSERT_TRUE(shot);
    EXPECT_FALSE(shot->has_value());
}

} // namespace
} // namespace zelmar::platform::sim
