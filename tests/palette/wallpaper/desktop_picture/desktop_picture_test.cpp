/*
 * Loads the desktop picture of a screen in a simulated world with two displays and checks its
 * size, pixels, reuse and log lines. Where a copy of the window cannot be had or used, a load
 * decodes the picture's file, then falls back to the default picture, and gives nothing when that
 * is missing too. The fixture shares one environment among the Solvane objects of a test, and
 * load() drives the executor until the result is there. After setting another desktop picture, the
 * tests let the executor run before they load again.
 */
#include "palette/wallpaper/desktop_picture/desktop_picture_file_thumbnail.h"
#include "palette/wallpaper/desktop_picture/solvane.h"

#include "platform/linux/images/linux_image_codec.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/windows/world_windows.h"

#include "support/images/png_files.h"
#include "support/sim/sim_world_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace zelmar {
namespace {

constexpr std::string_view kPartlyDrawn =
    "Transparent pixel spot-check may indicate a partially loaded image in the desktop window for screen Studio";
constexpr std::string_view kNoDesktopWindow = "No suitable desktop window found in window list for Studio";

// A clock whose continuous timeline a test can also set back.
class SteppingClock final : public Clock {
public:
    Instant now() const override { return inner.now(); }
    // The shift applies to this timeline and not to now(), so a time stored earlier can come to
    // lie in the future.
    ContinuousInstant continuousNow() const override { return inner.continuousNow() - setBack; }
    Timer schedule(Instant deadline, Executor& executor, Job job) override {
        return inner.schedule(deadline, executor, std::move(job));
    }
    Timer schedule(ContinuousInstant deadline, Executor& executor, Job job) override {
        // The deadline is given on the shifted timeline and is put back onto the inner one. With
        // setBack at 1 h, a deadline 5 min after continuousNow() becomes one 5 min after
        // inner.continuousNow().
        return inner.schedule(deadline + setBack, executor, std::move(job));
    }

    ManualClock inner;
    Duration setBack{};
};

class DesktopPictureTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        // A second display at twice the scale; its name is what the capture logs.
        platform::sim::SimDisplay studio;
        studio.id = 2;
        studio.name = "Studio";
        // At 800 × 500 points and scale 2, a picture 188 points wide is 188 × 500 / 800 = 117.5
        // points high, which is 376 × 235 pixels. The tests below expect these sizes.
        studio.frame = Rect(1440, 0, 800, 500);
        studio.scale = 2;
        world->displays().attach(studio);
        executor.runUntilIdle();
    }

    // The clock counts on the first call of a test; later calls get the environment made then,
    // whatever they pass.
    std::shared_ptr<const DesktopPictureEnvironment> environment(Clock* picturesClock = nullptr) {
        if (!environment_) {
            // The environment is copied so that its clock can be replaced before it is shared as
            // const.
            auto made =
                std::make_shared<DesktopPictureEnvironment>(*DesktopPictureEnvironment::make(host, executor, executor));
            if (picturesClock) {
                made->clock = picturesClock;
            }
            environment_ = made;
        }
        return environment_;
    }

    // Makes a new Solvane on each call. A display that is not attached fails the test and gives
    // null.
    std::shared_ptr<Solvane> solvaneFor(platform::DisplayID display, Clock* picturesClock = nullptr) {
        for (const platform::ScreenInfo& screen : host.screens->screens()) {
            if (screen.displayID == display) {
                return Solvane::create(screen, environment(picturesClock));
            }
        }
        ADD_FAILURE() << "no display " << display;
        return nullptr;
    }

    std::optional<Image> load(const std::shared_ptr<Solvane>& solvane, bool forceRefresh = false) {
        auto result = std::make_shared<std::optional<Image>>();
        // The lambda captures nothing and takes what it needs as parameters. Those are kept in the
        // coroutine's frame, whereas captures would end with the temporary lambda while the task
        // may still be waiting.
        const TaskHandle<void> task = spawn(
            executor,
            [](std::shared_ptr<Solvane> solvane, bool force, std::shared_ptr<std::optional<Image>> into) -> Task<void> {
                *into = co_await Solvane::loadDesktopImage(std::move(solvane), force);
            }(solvane, forceRefresh, result));
        executor.runUntilIdle();
        // A task that did not finish would also leave the result empty, so this check tells it
        // apart from a load that gave nothing.
        EXPECT_TRUE(task.isFinished());
        return *result;
    }

    std::filesystem::path writeFile(const std::string& name, const Bytes& data) {
        const std::filesystem::path path = root.path() / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }

    std::filesystem::path solidPicture(const std::string& name, int wide, int high) {
        return writeFile(name, *codec.encodePNG(*ImageRepresentation::filled(wide, high, {20, 40, 200, 255})));
    }

    const platform::linux_host::LinuxImageCodec codec;
    LogCapture log;
    std::shared_ptr<const DesktopPictureEnvironment> environment_;
};

TEST_F(DesktopPictureTest, TheDocksWindowIsCopiedAtTheWidthOnceForOverlappingCallsAndReusedForUnder60Seconds) {
    const std::shared_ptr<Solvane> solvane = solvaneFor(2);
    auto first = std::make_shared<std::optional<Image>>();
    auto second = std::make_shared<std::optional<Image>>();
    const auto into = [](std::shared_ptr<Solvane> solvane, std::shared_ptr<std::optional<Image>> result) -> Task<void> {
        *result = co_await Solvane::loadDesktopImage(std::move(solvane), false);
    };
    spawn(executor, into(solvane, first));
    // Both calls are queued before the executor runs, so the second one finds the capture of the
    // first under way.
    spawn(executor, into(solvane, second));
    executor.runUntilIdle();
    ASSERT_TRUE(*first);
    ASSERT_TRUE(*second);
    EXPECT_TRUE(first->value().isSameImage(**second)) << "the second call joined the first one's capture";
    EXPECT_EQ(log.messages(), std::vector<std::string>{
                                  "Awaiting the already-in-flight task to get the desktop picture for screen Studio"});
    EXPECT_EQ(first->value().size(), (Size{188, 117.5}));
    const std::optional<ImageRepresentation> pixels = largestRepresentation(**first);
    EXPECT_EQ(pixels->pixelsWide(), 376) << "redrawn in the screen's pixels";
    EXPECT_EQ(pixels->pixelsHigh(), 235);

    clock.advance(std::chrono::milliseconds(59900));
    EXPECT_TRUE(load(solvane)->isSameImage(**first));
    EXPECT_FALSE(load(solvane, true)->isSameImage(**first)) << "a forced refresh captures again";
    const std::optional<Image> forced = solvane->desktopImage();
    // The forced picture becomes exactly 60 s old through sleep alone. A clock that stops during
    // sleep would still take it for new.
    clock.sleepMachine(std::chrono::seconds(60));
    EXPECT_FALSE(load(solvane)->isSameImage(*forced)) << "a minute asleep is a minute old";

    // No time passes between here and the next load, so age cannot be the reason for the new
    // capture.
    const std::optional<Image> beforeTheChange = solvane->desktopImage();
    world->desktop().setPicture(2, solidPicture("blue.png", 64, 40));
    executor.runUntilIdle();
    EXPECT_FALSE(load(solvane)->isSameImage(*beforeTheChange)) << "a changed desktop picture is captured again";
}

TEST_F(DesktopPictureTest, APictureIsNotKeptYoungByAClockThatWentBack) {
    SteppingClock stepping;
    const std::shared_ptr<Solvane> solvane = solvaneFor(2, &stepping);
    const std::optional<Image> first = load(solvane);
    ASSERT_TRUE(first);
    stepping.inner.advance(std::chrono::seconds(10));
    EXPECT_TRUE(load(solvane)->isSameImage(*first));
    // The picture's age is now 10 s − 3600 s = −3590 s, which a plain test for less than 60 s
    // would take as young.
    stepping.setBack = std::chrono::hours(1);
    EXPECT_FALSE(load(solvane)->isSameImage(*first)) << "an age below zero is unknown, not young";
}

TEST_F(DesktopPictureTest, HalfDrawnCopiesAreTriedAgainAndThenTheFileIsDecodedAtTheScreensScale) {
    // Display 1 is at scale 1: a decoded picture keeps its pixels as points.
    world->desktop().setPicture(1, solidPicture("one.png", 64, 40));
    // Display 1 gives three half-drawn copies and display 2 gives one, to be met by the 3 and 2
    // tries set below.
    world->desktop().drawPartly(1, 3);
    world->desktop().drawPartly(2, 1);
    executor.runUntilIdle();

    const std::shared_ptr<Solvane> studio = solvaneFor(2);
    studio->setVerifiesDesktopWindowCopy(true);
    studio->setDesktopWindowCopyRetries(2);
    const std::optional<Image> accepted = load(studio);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->size().width, 188) << "the second copy is whole";
    EXPECT_EQ(log.messages(), (std::vector<std::string>{std::string(kPartlyDrawn), std::string(kNoDesktopWindow)}));

    const std::shared_ptr<Solvane> builtIn = solvaneFor(1);
    builtIn->setVerifiesDesktopWindowCopy(true);
    // The number counts the tries in total, not those after the first. The three half-drawn copies
    // use up all 3; a fourth try would have found a whole copy and the file would not be decoded.
    builtIn->setDesktopWindowCopyRetries(3);
    log.clear();
    const std::optional<Image> decoded = load(builtIn);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(log.messages().size(), 6u) << "two lines for each of three attempts";
    EXPECT_EQ(largestRepresentation(*decoded)->pixelsWide(), 64) << "the file, decoded at its own size";
    EXPECT_EQ(decoded->size(), (Size{64, 40})) << "points are pixels divided by the screen's scale";

    // Unchecked, a half-drawn copy is taken as it is.
    world->desktop().drawPartly(2, 1);
    EXPECT_EQ(load(solvaneFor(2))->size().width, 188);
}

TEST_F(DesktopPictureTest, BadDesktopPictureFilesGiveTheDefaultPictureAndWithoutItNothing) {
    // The call stays unavailable for the rest of the test, so the loads below have to take a file.
    // The three log lines of the failed window copy come first in the later cases too.
    world->desktop().setWindowImageCallAvailable(false);
    const std::optional<Image> builtIn = load(solvaneFor(2));
    ASSERT_TRUE(builtIn) << "the built-in picture is the default one";
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "CGWindowListCreateImage is unavailable while capturing the desktop image for Studio",
                  "Could not create CGImage from desktop window for Studio", std::string(kNoDesktopWindow)}));
    std::filesystem::create_directory(root.path() / "folder.png");
    const struct {
        const char* name;
        std::filesystem::path path;
        std::vector<std::string> logged;
    } cases[] = {
        {"missing", root.path() / "missing.png", {}},
        {"a folder", root.path() / "folder.png", {}},
        {"not an image", writeFile("text.png", bytesFromString("not an image at all")), {}},
        {"30,000 pixels wide",
         writeFile("wide.png", test_support::oneBitPNGOfZeros(30000, 100)),
         {"Failed to create thumbnail CGImage for index 0 of " + (root.path() / "wide.png").string()}},
    };
    for (const auto& test : cases) {
        world->desktop().setPicture(2, test.path);
        executor.runUntilIdle();
        log.clear();
        // A new object for each file, so that a picture kept from the case before cannot answer
        // the load.
        const std::optional<Image> picture = load(solvaneFor(2));
        ASSERT_TRUE(picture) << test.name;
        // The two pictures come from separate loads, so their pixels are compared and not their
        // identity.
        EXPECT_EQ(largestRepresentation(*picture)->pixels(), largestRepresentation(*builtIn)->pixels()) << test.name;
        std::vector<std::string> expected = test.logged;
        const std::vector<std::string> all = log.messages();
        // The first three lines are those of the failed window copy, checked above; what follows
        // belongs to the file.
        EXPECT_EQ(std::vector<std::string>(all.begin() + 3, all.end()), expected) << test.name;
    }
    // The picture of the last case is still set and cannot be used, so without the default file
    // nothing is left to decode.
    std::filesystem::remove(world->desktop().defaultPicturePath());
    EXPECT_FALSE(load(solvaneFor(2))) << "nor the default picture";
}

TEST_F(DesktopPictureTest, FromMacOS27TheWallpaperWindowIsShotWhileScreenRecordingIsGranted) {
    world->setOSVersion({27, 0, 0});
    const std::optional<Image> shot = load(solvaneFor(2));
    ASSERT_TRUE(shot);
    EXPECT_EQ(largestRepresentation(*shot)->pixelsWide(), 376);
    EXPECT_EQ(largestRepresentation(*shot)->pixelsHigh(), 235);
    EXPECT_EQ(shot->size(), (Size{188, 117.5}));
    EXPECT_TRUE(log.messages().empty());

    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    world->desktop().setPicture(2, solidPicture("small.png", 30, 20));
    executor.runUntilIdle();
    // Without the permission the file is decoded instead: 30 × 20 pixels at scale 2 are 15 × 10
    // points.
    const std::optional<Image> decoded = load(solvaneFor(2));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (Size{15, 10})) << "the file, silently";
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(DesktopPictureTest, AScreenBelowTheFirstIsFlippedIntoWindowServerSpace) {
    world->displays().move(2, Point{0, -1080});
    executor.runUntilIdle();
    for (const platform::ScreenInfo& screen : host.screens->screens()) {
        const SolvaneScreenInfo info = SolvaneScreenInfo::describe(screen, *host.screens, *host.workspace);
        // Screen frames count upwards from the bottom of the first screen, window server frames
        // downwards from its top. The moved screen has its top at −1080 + 500 = −580, so it starts
        // 900 + 580 = 1480 points below the top of the first screen, whose own frame stays the
        // same.
        EXPECT_EQ(info.fullScreenWindowFrame,
                  screen.displayID == 1u ? screen.frame : Rect(0, 900 - 500 + 1080, 800, 500));
    }
}

TEST(DesktopPictureThumbnail, ThePixelLimitIsTwiceTheWidthLessOnePointAndNoMoreThanThePicture) {
    // Twice one point less than the width: 2 × (188 − 1) = 374.
    EXPECT_EQ(thumbnailPixelLimit(6016, 3384, 188), 374);
    // 374 is more than the picture has, so its longer side of 300 is the limit.
    EXPECT_EQ(thumbnailPixelLimit(300, 200, 188), 300);
    // A width that leaves less than one whole pixel gives no limit: 1.0 comes to 0 and 1.4 to 0.8.
    // An infinite width is turned down as well, although the picture's own size could have capped
    // it.
    for (double width :
         {1.0, 1.4, 0.0, -5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(thumbnailPixelLimit(300, 200, width), std::nullopt) << width;
    }
    EXPECT_EQ(thumbnailPixelLimit(0, 200, 188), std::nullopt);
}

} // namespace
} // namespace zelmar
