/*
 * Checks the simulated desktop from the picture files on disk to the windows, copies and captures
 * that show them. The tests set pictures through world->desktop() and read the result back through
 * the workspace, the window server, the screen capture or the desktop scene. The built-in pictures
 * depend on the appearance and are written to disk on first use or ahead of it, so the order of
 * asking, removing and running an executor matters in several tests. Work that answers later runs
 * only when its executor is run.
 */
#include "support/sim/sim_world_fixture.h"

#include "platform/linux/images/linux_image_codec.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/desktop_scene.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/windows/sim_screen_capture.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/async/executors/manual_executor.h"

#include <algorithm>
#include <fstream>

namespace zelmar::platform::sim {
namespace {

// Every test has two displays. The second is 800 by 500 points at scale 2, so its pictures come
// out at 1600 by 1000 pixels, and its different size and place tell it apart from the first.
class WorldDesktopTest : public SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        SimDisplay second;
        second.id = 2;
        second.name = "Studio";
        // Given from the bottom up, so the two displays share their lower edge. Measured from the
        // top of the 900 high primary display, as the window list does, its top is at 900 - 0 -
        // 500 = 400.
        second.frame = Rect(1440, 0, 800, 500);
        second.scale = 2;
        world->displays().attach(second);
    }

    std::filesystem::path writePicture(const std::string& name, const Bytes& data) {
        const std::filesystem::path path = root.path() / name;
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before its path is returned. Binary mode keeps the bytes as they
        // are.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }

    std::filesystem::path solidPicture(const std::string& name, PremultipliedPixel color) {
        // 64 by 40 has the same proportions as both displays, 1.6 to 1, so the picture can fill
        // either one without being cut or stretched unevenly.
        return writePicture(name, *codec.encodePNG(*ImageRepresentation::filled(64, 40, color)));
    }

    // The desktop windows of the window list, as (owner name, title, number, bounds).
    std::vector<std::tuple<std::string, std::string, std::int64_t, Rect>> desktopEntries(bool excludeDesktop) {
        std::vector<std::tuple<std::string, std::string, std::int64_t, Rect>> found;
        // Dereferenced below without an expectation, so a test that arranges a fault for this call
        // cannot use this helper.
        const std::optional<std::vector<PlistValue>> list =
            host.windowServer->copyWindowInfo({WindowListScope::onScreenOnly, excludeDesktop});
        for (const PlistValue& entry : *list) {
            const PlistDictionary& window = *entry.asDictionary();
            // The list also holds the windows of applications. Those on a level above the
            // desktop's are left out, and the rest keep the order of the list.
            if (*window.find(kCGWindowLayer)->asInt64() > windowLevel(WindowLevelKey::desktop)) {
                continue;
            }
            const PlistDictionary& bounds = *window.find(kCGWindowBounds)->asDictionary();
            found.emplace_back(*window.find(kCGWindowOwnerName)->asString(), *window.find(kCGWindowName)->asString(),
                               *window.find(kCGWindowNumber)->asInt64(),
                               Rect(*bounds.find("X")->asNumber(), *bounds.find("Y")->asNumber(),
                                    *bounds.find("Width")->asNumber(), *bounds.find("Height")->asNumber()));
        }
        return found;
    }

    const linux_host::LinuxImageCodec codec;
};

TEST_F(WorldDesktopTest, EachDisplayShowsItsPictureOrTheAppearancesOwnAndTheWorkspaceReportsIt) {
    const std::filesystem::path light = world->desktop().defaultPicturePath();
    const std::filesystem::path dark = world->desktop().darkPicturePath();
    // Asking for the path alone writes nothing. This question is the first use that draws the
    // file, so it has to come before the file is read below.
    EXPECT_EQ(host.workspace->desktopImageURL(1), Url::fileURL(light.string()));
    EXPECT_EQ(light.filename(), "DefaultDesktop.heic");
    std::ifstream written(light, std::ios::binary);
    // Type detection goes by the content, since the file's name would suggest another format.
    const Bytes data(std::istreambuf_iterator<char>(written), {});
    EXPECT_EQ(imageTypeOf(data), ImageType::png) << "no HEIC decoder here: the default picture holds PNG data";

    const auto changes = count(world->desktop().changed());
    world->appearance().setDark(true);
    // Run before the count is read, so that any work queued by the change has had its turn.
    executor.runUntilIdle();
    EXPECT_EQ(host.workspace->desktopImageURL(2), Url::fileURL(dark.string()));
    EXPECT_EQ(changes->count, 1);

    const std::filesystem::path red = solidPicture("red.png", {255, 0, 0, 255});
    world->desktop().setPicture(2, red);
    world->desktop().setNoPicture(1);
    executor.runUntilIdle();
    // One change came from the appearance, one from the picture and one from taking the picture
    // away.
    EXPECT_EQ(changes->count, 3);
    EXPECT_EQ(host.workspace->desktopImageURL(2), Url::fileURL(red.string()));
    EXPECT_FALSE(host.workspace->desktopImageURL(1)) << "a display that shows no picture";
    EXPECT_FALSE(host.workspace->desktopImageURL(9)) << "an unknown display";
    // Display 1 goes from no picture back to the built-in one, and the appearance is still dark,
    // so the dark file is expected.
    world->desktop().useBuiltInPicture(1);
    EXPECT_EQ(host.workspace->desktopImageURL(1), Url::fileURL(dark.string()));
}

// The built-in picture as its description draws it, one pixel at a time.
PremultipliedPixel washWithGlows(int x, int y, int wide, int high, bool dark) {
    // Splits a colour written as 0xRRGGBB into its three channels: 0x4f8ee8 becomes 79, 142 and
    // 232. They stay doubles so that nothing is rounded before the last step.
    const auto rgb = [](std::uint32_t value) {
        return std::array<double, 3>{double((value >> 16) & 0xff), double((value >> 8) & 0xff), double(value & 0xff)};
    };
    // Each stop pairs a place along the diagonal, from 0 to 1, with the colour there. The places
    // must rise, because the share below divides by the distance between two neighbours.
    const std::array<std::pair<double, std::array<double, 3>>, 3> stops =
        dark ? std::array{std::pair{0.0, rgb(0x1b1f3b)}, std::pair{0.55, rgb(0x2e2a5c)}, std::pair{1.0, rgb(0x4a254f)}}
             : std::array{std::pair{0.0, rgb(0x4f8ee8)}, std::pair{0.55, rgb(0x8a6fe0)}, std::pair{1.0, rgb(0xe88cb4)}};
    const double w = wide;
    const double h = high;
    // The colour is taken at the middle of the pixel and not at its corner.
    const double px = x + 0.5;
    const double py = y + 0.5;
    // Projects the pixel onto the diagonal from the top left to the bottom right corner and gives
    // the place as a share of its length. For pixel (80, 50) of 160 by 100 this is (80.5 * 160 +
    // 50.5 * 100) / 35600, about 0.504.
    const double t = std::clamp((px * w + py * h) / (w * w + h * h), 0.0, 1.0);
    // A place exactly on the middle stop takes the first stretch. The second would give the same
    // colour there.
    const std::size_t upper = t <= stops[1].first ? 1 : 2;
    // How far the place lies between its two stops. A place of 0.504 is about 0.916 of the way to
    // 0.55, so the light picture's red there is 79 + 59 * 0.916, about 133, before the glows.
    const double share = (t - stops[upper - 1].first) / (stops[upper].first - stops[upper - 1].first);
    std::array<double, 3> color{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        color[channel] = stops[upper - 1].second[channel] +
                         (stops[upper].second[channel] - stops[upper - 1].second[channel]) * share;
    }
    // Centre, radius, colour and strength of each glow. The radius depends on the width alone, so
    // a glow is a circle whatever the proportions. At 160 by 100 the first is centred on (40, 30)
    // with a radius of 72.
    const std::array<std::tuple<double, double, double, std::array<double, 3>, double>, 2> glows = {
        std::tuple{w * 0.25, h * 0.3, w * 0.45, std::array<double, 3>{255, 255, 255}, 70 / 255.0},
        std::tuple{w * 0.8, h * 0.75, w * 0.4, std::array<double, 3>{255, 210, 240}, 60 / 255.0}};
    for (const auto& [gx, gy, radius, glowColor, strength] : glows) {
        const double distance = std::hypot(px - gx, py - gy) / radius;
        // Strongest at the centre and falling evenly to nothing at the radius: the first glow
        // covers about 0.27 at its middle and half of that halfway out.
        const double alpha = distance < 1 ? strength * (1 - distance) : 0;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // Each glow is laid over the result of the one before, so where the two overlap their
            // order matters.
            color[channel] = glowColor[channel] * alpha + color[channel] * (1 - alpha);
        }
    }
    // Rounds to the nearest value instead of cutting off. The clamp comes first, because a value
    // outside 0 to 255 would wrap around in a byte.
    const auto byte = [](double value) { return std::uint8_t(std::lround(std::clamp(value, 0.0, 255.0))); };
    return {byte(color[0]), byte(color[1]), byte(color[2]), 255};
}

TEST_F(WorldDesktopTest, TheBuiltInPicturesAreAWashWithTwoGlowsAndTheirFilesHoldThemExactly) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ImageRepresentation picture = simDesktopPicture(160, 100, dark);
        // Counted over all 16000 pixels and checked once, so that a wrong picture gives one
        // failure and not thousands.
        int differing = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 160; ++x) {
                const PremultipliedPixel drawn = picture.pixel(x, y);
                const PremultipliedPixel wanted = washWithGlows(x, y, 160, 100, dark);
                // One step of difference per channel is allowed for rounding. The subtraction is
                // done in int so that it can go below zero.
                const auto near = [](std::uint8_t a, std::uint8_t b) { return std::abs(int(a) - int(b)) <= 1; };
                if (!near(drawn.red, wanted.red) || !near(drawn.green, wanted.green) ||
                    !near(drawn.blue, wanted.blue) || drawn.alpha != 255) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
    world->appearance().setDark(true);
    // More than a check: asking for the picture is the first use that puts both files on disk, the
    // light one included, and the loop below reads them.
    ASSERT_EQ(world->desktop().picturePath(1), world->desktop().darkPicturePath());
    for (const std::filesystem::path& path :
         {world->desktop().defaultPicturePath(), world->desktop().darkPicturePath()}) {
        SCOPED_TRACE(path.string());
        std::ifstream file(path, std::ios::binary);
        const Bytes data{std::istreambuf_iterator<char>(file), {}};
        const Expected<Image, Error> decoded = codec.decode(data);
        ASSERT_TRUE(decoded);
        const ImageRepresentation& stored = decoded->representations().front();
        // Drawn again at the size the file holds and compared without tolerance, which works
        // because PNG loses nothing.
        EXPECT_EQ(stored.pixels(), simDesktopPicture(stored.pixelsWide(), stored.pixelsHigh(),
                                                     path == world->desktop().darkPicturePath())
                                       .pixels());
    }
}

TEST_F(WorldDesktopTest, PicturesDrawnAheadAreThoseDrawnOnFirstUseAndAreDrawnOnce) {
    const std::filesystem::path light = world->desktop().defaultPicturePath();
    const std::filesystem::path dark = world->desktop().darkPicturePath();
    world->appearance().setDark(true);
    // A separate executor, so the test decides when the drawing happens. Until it is run the work
    // only waits, as the missing file below shows.
    ManualExecutor work;
    world->desktop().drawBuiltInPicturesAhead(work);
    EXPECT_FALSE(std::filesystem::exists(light));
    work.runUntilIdle();
    ASSERT_TRUE(std::filesystem::exists(light));
    ASSERT_TRUE(std::filesystem::exists(dark));
    // Removing the file is how the test sees whether it is drawn again: the desktop must still
    // name the path but leave the file missing.
    std::filesystem::remove(dark);
    EXPECT_EQ(world->desktop().picturePath(1), dark);
    EXPECT_FALSE(std::filesystem::exists(dark)) << "already written: a first use finds it drawn";
    // The dark file was removed above, so only the light one is left to be read.
    for (const std::filesystem::path& path : {light}) {
        std::ifstream file(path, std::ios::binary);
        const Expected<Image, Error> decoded = codec.decode(Bytes{std::istreambuf_iterator<char>(file), {}});
        ASSERT_TRUE(decoded) << path;
        const ImageRepresentation& stored = decoded->representations().front();
        EXPECT_EQ(stored.pixels(), simDesktopPicture(stored.pixelsWide(), stored.pixelsHigh(), false).pixels());
    }

    // A first use before the queue came to it draws the picture itself; the queue then leaves it be.
    world->appearance().setDark(false);
    std::filesystem::remove(light);
    // A second desktop of the same world uses the same paths but does not know what the first one
    // has drawn, so it starts afresh.
    auto other = std::make_unique<WorldDesktop>(*world);
    other->drawBuiltInPicturesAhead(work);
    EXPECT_EQ(other->picturePath(1), light);
    ASSERT_TRUE(std::filesystem::exists(light));
    // Removed after the first use has drawn it. If the waiting work drew the picture again, the
    // file would come back.
    std::filesystem::remove(light);
    work.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(light));

    // Nor is anything drawn for a desktop that is gone.
    other = std::make_unique<WorldDesktop>(*world);
    other->drawBuiltInPicturesAhead(work);
    // The desktop goes away while its work still waits on the executor, so that work must find out
    // that it is gone before using it.
    other.reset();
    work.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(light));
}

TEST_F(WorldDesktopTest, TheDesktopWindowsStandBehindEverythingCoveringTheirDisplaysAndIgnoringTheMouse) {
    // Front to back, the Dock's windows for both displays come before the window manager's. The
    // numbers were given per display, 2 and 3 for the first and 4 and 5 for the second, so they do
    // not rise along the list.
    const std::vector expected = {
        std::tuple{std::string("Dock"), std::string("Desktop Picture"), std::int64_t{2}, Rect(0, 0, 1440, 900)},
        std::tuple{std::string("Dock"), std::string("Desktop Picture"), std::int64_t{4}, Rect(1440, 400, 800, 500)},
        std::tuple{std::string("WindowManager"), std::string("Wallpaper"), std::int64_t{3}, Rect(0, 0, 1440, 900)},
        std::tuple{std::string("WindowManager"), std::string("Wallpaper"), std::int64_t{5}, Rect(1440, 400, 800, 500)},
    };
    EXPECT_EQ(desktopEntries(false), expected);
    EXPECT_TRUE(desktopEntries(true).empty()) << "desktop elements excluded";
    const std::optional<std::vector<PlistValue>> all = host.windowServer->copyWindowInfo({});
    EXPECT_EQ(*all->back().asDictionary()->find(kCGWindowName)->asString(), "Wallpaper") << "at the very back";
    // The point is inside the first display's desktop windows, yet no window is found, since they
    // ignore the mouse.
    EXPECT_EQ(host.windowServer->windowNumberAt(Point(100, 100)), 0u);

    // The Dock's windows go with the Dock and come back with it; the numbers stay.
    world->dock().relaunch();
    EXPECT_EQ(desktopEntries(false), expected);
}

// The window server's number list ends with the desktop's windows, in the window list's order,
// with the Dock's while it runs and without them while it does not.
TEST_F(WorldDesktopTest, TheWindowNumbersEndWithTheDesktopWindowsOfTheList) {
    const auto desktopNumbers = [&] {
        std::vector<WindowNumber> numbers;
        for (const DesktopWindow& window : world->desktop().windows()) {
            numbers.push_back(window.window.number);
        }
        return numbers;
    };
    const auto listedLast = [&](std::size_t count) {
        const std::vector<WindowNumber> all = *host.windowServer->windowNumbers(WindowNumberScope::allApplications);
        // The smaller of the two counts keeps the start inside the vector, so a list that is too
        // short fails the comparison and does not step before its beginning.
        return std::vector<WindowNumber>(all.end() - static_cast<std::ptrdiff_t>(std::min(count, all.size())),
                                         all.end());
    };
    EXPECT_EQ(desktopNumbers(), (std::vector<WindowNumber>{2, 4, 3, 5}));
    EXPECT_EQ(listedLast(4), desktopNumbers());
    ASSERT_TRUE(world->apps().quit(world->dock().pid()));
    EXPECT_EQ(desktopNumbers(), (std::vector<WindowNumber>{3, 5})) << "the wallpapers alone";
    const std::vector<WindowNumber> all = *host.windowServer->windowNumbers(WindowNumberScope::allApplications);
    EXPECT_EQ(listedLast(2), desktopNumbers());
    // Searches the whole list, because a Dock window left somewhere before the last two would
    // escape the check above.
    EXPECT_EQ(std::count(all.begin(), all.end(), 2) + std::count(all.begin(), all.end(), 4), 0) << "no Dock windows";
}

TEST_F(WorldDesktopTest, ACopyShowsThePictureFillingTheDisplayAtItsPixelsAndMayComeOutHalfDrawn) {
    // The call is handed out as an object that may be empty, so it is tested before it is used.
    // Below, window 4 is the Dock's on the second display and 5 the window manager's.
    const WindowImageCall copy = host.windowServer->windowImageCall();
    ASSERT_TRUE(copy);
    world->desktop().setPicture(2, solidPicture("red.png", {255, 0, 0, 255}));
    const std::optional<Image> studio = copy(4);
    ASSERT_TRUE(studio);
    const ImageRepresentation& pixels = studio->representations().front();
    EXPECT_EQ(pixels.pixelsWide(), 1600);
    EXPECT_EQ(pixels.pixelsHigh(), 1000);
    EXPECT_EQ(studio->size(), (Size{800, 500}));
    // A pixel in the bottom row shows that the small picture was enlarged to the full height.
    EXPECT_EQ(pixels.pixel(800, 999), (PremultipliedPixel{255, 0, 0, 255}));
    EXPECT_TRUE(copy(5)) << "the window manager's window shows the same";
    EXPECT_FALSE(copy(999'999)) << "no pixels of a window that does not exist";

    world->desktop().useBuiltInPicture(2);
    // The built-in picture stays 640 pixels wide while its size is already the display's 800 by
    // 500 points. Only a copy enlarges it, to 1600 pixels.
    EXPECT_EQ(world->desktop().picture(2)->representations().front().pixelsWide(), 640)
        << "kept at its own pixels between copies";
    EXPECT_EQ(world->desktop().picture(2)->size(), (Size{800, 500}));
    EXPECT_EQ(copy(4)->representations().front().pixelsWide(), 1600);
    // 2000 by 1250 is more than the display can show, so this picture is kept at 1600 pixels wide.
    world->desktop().setPicture(
        2, writePicture("large.png", *codec.encodePNG(*ImageRepresentation::filled(2000, 1250, {0, 0, 255, 255}))));
    EXPECT_EQ(world->desktop().picture(2)->representations().front().pixelsWide(), 1600) << "never above the display";

    world->desktop().setPicture(2, writePicture("notes.txt", bytesFromString("not a picture")));
    const ImageRepresentation fallback = copy(4)->representations().front();
    const ImageRepresentation builtIn = simDesktopPicture(640, 400, false);
    // The copy was enlarged from 640 to 1600 pixels, which blends neighbours, so the corner is
    // compared with some tolerance.
    EXPECT_NEAR(fallback.pixel(0, 0).blue, builtIn.pixel(0, 0).blue, 8) << "the default picture instead";

    world->desktop().drawPartly(2, 1);
    const ImageRepresentation half = copy(4)->representations().front();
    // Both ends of the bottom row are empty while the top is drawn, so it is the lower part that
    // is missing.
    EXPECT_EQ(half.pixel(0, 999).alpha, 0);
    EXPECT_EQ(half.pixel(1599, 999).alpha, 0);
    EXPECT_EQ(half.pixel(0, 0).alpha, 255);
    EXPECT_EQ(copy(4)->representations().front().pixel(0, 999).alpha, 255) << "only the next copy";

    // The second argument limits the fault to copies of window 4.
    world->faults().on("WindowServer.createImage", "4").fail(Error{});
    EXPECT_FALSE(copy(4));
    world->desktop().setWindowImageCallAvailable(false);
    // The function has to be asked for again, because the one fetched at the start of the test
    // does not show whether the call is still offered.
    EXPECT_FALSE(host.windowServer->windowImageCall());
}

TEST_F(WorldDesktopTest, ScreenCaptureListsTheWallpaperWindowsAndShootsThemWithPermissionOnly) {
    std::optional<Expected<std::vector<ShareableWindow>, Error>> content;
    // The first value leaves out desktop windows and the second keeps to those on screen. With the
    // first set to true further down, the wallpaper is gone from the answer.
    host.screenCapture->shareableContent({false, true}, [&](auto answer) { content = std::move(answer); });
    EXPECT_FALSE(content) << "answered later";
    executor.runUntilIdle();
    ASSERT_TRUE(content && *content);
    const auto wallpaper = std::find_if((*content)->begin(), (*content)->end(), [](const ShareableWindow& window) {
        return window.title == "Wallpaper" && window.frame == Rect(1440, 400, 800, 500);
    });
    ASSERT_NE(wallpaper, (*content)->end());
    EXPECT_EQ(wallpaper->owningApplication->bundleIdentifier, "com.apple.WindowManager");
    EXPECT_EQ(wallpaper->layer, windowLevel(WindowLevelKey::desktop));
    // Copied out because the reset below destroys the list that the iterator points into.
    const auto wallpaperID = wallpaper->windowID;
    // Emptied so that the next answer cannot be mistaken for this one.
    content.reset();
    host.screenCapture->shareableContent({true, true}, [&](auto answer) { content = std::move(answer); });
    executor.runUntilIdle();
    EXPECT_TRUE(std::none_of((*content)->begin(), (*content)->end(),
                             [](const ShareableWindow& window) { return window.title == "Wallpaper"; }));

    std::optional<Expected<Image, Error>> shot;
    // The size asked for is in pixels of the image and does not depend on the display's scale of
    // 2.
    host.screenCapture->captureImage(wallpaperID, {.width = 376, .height = 235},
                                     [&](auto answer) { shot = std::move(answer); });
    executor.runUntilIdle();
    ASSERT_TRUE(shot && *shot);
    EXPECT_EQ((*shot)->representations().front().pixelsWide(), 376);
    EXPECT_EQ((*shot)->representations().front().pixelsHigh(), 235);

    world->permissions().setGranted(Permission::screenRecording, false);
    host.screenCapture->captureImage(wallpaperID, {.width = 376, .height = 235},
                                     [&](auto answer) { shot = std::move(answer); });
    executor.runUntilIdle();
    // shot still held the successful image from before, so this also fails if no new answer
    // arrived.
    ASSERT_FALSE(*shot);
    EXPECT_TRUE(shot->error().is(kScreenCaptureErrorDomain, kScreenCaptureUserDeclined));

    Error failure;
    failure.code = 7;
    world->faults().on("ScreenCapture.shareableContent").fail(failure);
    // Screen recording is still refused at this point, yet the error expected is the arranged one,
    // with its code of 7.
    host.screenCapture->shareableContent({false, true}, [&](auto answer) { content = std::move(answer); });
    executor.runUntilIdle();
    ASSERT_FALSE(*content);
    EXPECT_EQ(content->error().code, 7);
}

TEST_F(WorldDesktopTest, TheDesktopSceneCarriesEachDisplaysPictureTheSameUntilItChanges) {
    const DesktopScene first = desktopScene(*world);
    ASSERT_EQ(first.displays.size(), 2u);
    // Index 1 is the second display, whose id is 2.
    ASSERT_TRUE(first.displays[1].picture.image);
    // Building the scene a second time with nothing changed must compare equal, so that a
    // difference between two scenes means a real change.
    EXPECT_EQ(desktopScene(*world), first);
    world->desktop().setPicture(2, solidPicture("red.png", {255, 0, 0, 255}));
    const DesktopScene second = desktopScene(*world);
    // Only the picture of the second display is compared, since that is the one replaced.
    EXPECT_FALSE(second.displays[1].picture == first.displays[1].picture);
    EXPECT_EQ(second.displays[1].picture.image->representations().front().pixel(0, 0),
              (PremultipliedPixel{255, 0, 0, 255}));
}

} // namespace
} // namespace zelmar::platform::sim
