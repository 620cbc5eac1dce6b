/*
 * Runs the minimized-windows engine over a simulated Mac and checks when it captures a window, how
 * often it tries, which image it then shows and when it publishes a change. A test sends
 * snapshots, drains the main executor and a separate preparation queue, and reads the image, its
 * version, the number of capture calls or the log. Pictures are taken on the first and prepared on
 * the second, so a test can stop between the two. The member id names the window that minimized()
 * and record() refer to, and tests set it before using either.
 */
#include "minimize/engine/images/zelmar_vek_minimization_capture_jobs.h"
#include "minimize/engine/images/zelmar_vek_minimization_image_memory.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "support/minimize/minimization_port_doubles.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/faults.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Purpose = ZelmarVekMinimizationImages::Purpose;

// The engine over the simulated Mac's window server, screen capture and permissions: a browser
// window that the engine sees minimized natively gets its thumbnail.
class MinimizedWindowCapturesTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        world->permissions().setGranted(platform::sim::Permission::accessibility, true);
        // Captures depend on this permission. The tests about losing it withdraw it after the
        // engine has started.
        world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
        platform::sim::SimWindowOptions options;
        options.frame = Rect(100, 80, 640, 400);
        options.title = "Start";
        options.style = platform::sim::SimWindowStyle::standard();
        number = world->windows().open(browser(), options);
        // This changes only the simulated window server. The engine gets a record of the window
        // when a test sends its snapshot.
        world->windows().setMinimized(number, true);

        engine = ZelmarVekMinimizedWindows::create(makeEnvironment());
        // Connected before the engine starts, so failures reported by the start itself are
        // collected too.
        connections +=
            engine->interceptionFailed().connect([this](const std::string& message) { failures.push_back(message); });
        // Counts every change since the engine was created, so tests compare it with an earlier
        // reading and not with a fixed number.
        connections += engine->changed().connect([this] { ++publications; });
        start();
    }

    // Builds a fresh environment on each call, because creating an engine consumes it. Tests that
    // need other handlers call it again and add them before creating their own engine.
    ZelmarVekMinimizedWindows::Environment makeEnvironment() {
        ZelmarVekMinimizedWindows::Environment environment{executor, clock};
        environment.system = system;
        environment.capture.permissions = host.permissions.get();
        environment.capture.windowServer = host.windowServer.get();
        environment.capture.screenCapture = host.screenCapture.get();
        environment.capture.captureExecutor = &executor;
        // Preparation has a queue of its own, so prepared pixels appear only when a test runs that
        // queue, usually through settle().
        environment.capture.preparationExecutor = &preparation;
        environment.runningApplications = host.runningApplications.get();
        system->on.attachedDisplays = [] {
            return std::vector<ZelmarVekMinimizedWindowGeometry::Display>{{1, Rect(0, 0, 1440, 900)}};
        };
        system->on.mainDisplayID = [] { return 1U; };
        return environment;
    }

    void TearDown() override {
        // Monitoring ends first and the queues are drained afterwards, so the remaining work
        // finishes while the engine still exists.
        engine->stop("test");
        settle();
    }

    // Also used to restart, both after a stop and while the engine is already running.
    void start() { engine->start(true, true, ZelmarVekMinimizationCompatibility::Policy::all(), {}, "test"); }

    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    // Describes the window that id names at the time of the call, with the frame and title of the
    // window opened in SetUp. A test with other windows assigns id first and replaces the fields
    // that differ.
    ZelmarVekMinimizationWindowSnapshot minimized() {
        ZelmarVekMinimizationWindowSnapshot snapshot;
        snapshot.id = id;
        snapshot.application = {browser(), std::nullopt, "Browser", std::nullopt, "com.example.Browser"};
        snapshot.title = "Start";
        snapshot.frame = Rect(100, 80, 640, 400);
        snapshot.canMinimize = true;
        snapshot.isMinimized = true;
        return snapshot;
    }

    // Runs the main thread and the preparation queue until neither has work.
    void settle() {
        // The sum runs both queues on every pass, whereas a logical "or" could skip the second. A
        // full pass without work is needed to end the loop, since finishing work on one queue may
        // add work to the other. The simulated clock does not move here, so delayed work stays
        // pending.
        while (executor.runUntilIdle() + preparation.runUntilIdle() > 0) {
        }
    }

    // The record must exist, as the result is dereferenced unchecked. Tests call this again after
    // new snapshots and do not keep the reference.
    const ZelmarVekMinimizedWindowRecord& record() { return *engine->record(id); }

    ManualExecutor preparation;
    platform::WindowNumber number = 0;
    // Only a placeholder until a test assigns the window it works with.
    ZelmarVekMinimizedWindowID id{0, std::nullopt, 0, Uuid::random()};
    std::shared_ptr<SystemDouble> system = std::make_shared<SystemDouble>();
    ScopedConnections connections;
    std::shared_ptr<ZelmarVekMinimizedWindows> engine;
    std::vector<std::string> failures;
    int publications = 0;
};

TEST_F(MinimizedWindowCapturesTest, AWindowMinimizedNativelyGetsItsThumbnailPublished) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    engine->receiveSnapshots({minimized()});
    // Read after the snapshot has been received, so publications made during that call are not
    // counted.
    const int before = publications;
    settle();

    ASSERT_TRUE(engine->imageForWindow(id));
    // The 640 by 400 window is scaled by 0.4 on both sides, which keeps its proportions.
    EXPECT_EQ(engine->imageForWindow(id)->size(), Size(256, 160));
    EXPECT_EQ(engine->descriptors().front().imageVersion, 1u);
    EXPECT_GT(publications, before);
    EXPECT_TRUE(record().thumbnailCapture->isSatisfied());
    EXPECT_FALSE(record().images.animationImage()) << "a thumbnail capture keeps no flight image";
    // With the thumbnail already there, a further request is refused and starts nothing.
    EXPECT_FALSE(engine->startThumbnailCapture(minimized(), Purpose::thumbnail, true)) << "satisfied";
}

TEST_F(MinimizedWindowCapturesTest, AThousandMinimizedWindowsKeepTheirThumbnailsWithinTheLimit) {
    // More windows than thumbnails are kept: the oldest go, the rest all show theirs.
    constexpr std::size_t kWindows = ZelmarVekMinimizationImageMemory::kThumbnailLimit + 6;
    platform::sim::SimWindowOptions options;
    options.frame = Rect(100, 80, 200, 120);
    options.title = "Many";
    options.style = platform::sim::SimWindowStyle::standard();
    // Returns the first number of a consecutive run, so the loop below reaches each window as
    // first + index. Zero means that none were opened.
    const platform::WindowNumber first = world->windows().openMany(browser(), options, kWindows);
    ASSERT_NE(first, 0U);
    std::vector<ZelmarVekMinimizationWindowSnapshot> shots;
    std::vector<ZelmarVekMinimizedWindowID> ids;
    for (std::size_t index = 0; index < kWindows; ++index) {
        const auto window = static_cast<platform::WindowNumber>(first + index);
        world->windows().setMinimized(window, true);
        id = {browser(), std::nullopt, window, Uuid::random()};
        ZelmarVekMinimizationWindowSnapshot shot = minimized();
        // minimized() fills in the frame of the fixture's own window, which is larger than these.
        shot.frame = options.frame;
        shots.push_back(shot);
        ids.push_back(id);
    }
    // They arrive in two lists, so that the first thousand are stored before the rest.
    engine->receiveSnapshots({shots.begin(), shots.begin() + 1000});
    settle();
    for (const ZelmarVekMinimizedWindowID& window : std::vector(ids.begin(), ids.begin() + 1000)) {
        ASSERT_TRUE(engine->imageForWindow(window)) << "a thousand windows stay within the limit";
    }
    // The second list repeats the first thousand windows, because a list states everything that is
    // minimized now. A window left out of it would lose its record.
    engine->receiveSnapshots(shots);
    settle();

    std::size_t shown = 0;
    for (const ZelmarVekMinimizedWindowID& window : ids) {
        // An evicted window answers with no image here, so the sum is the number of thumbnails
        // kept.
        shown += engine->imageForWindow(window) ? 1 : 0;
    }
    EXPECT_EQ(shown, ZelmarVekMinimizationImageMemory::kThumbnailLimit);
    EXPECT_EQ(engine->descriptors().size(), kWindows) << "every window keeps its cell";
    const std::size_t captures = world->calls().count("ScreenCapture.captureImage");
    // Equality shows that the second list did not capture the first thousand windows again.
    EXPECT_EQ(captures, kWindows) << "one capture each";
    // An evicted window is not captured again for as long as its record lives.
    engine->receiveSnapshots(shots);
    settle();
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), captures);
}

TEST_F(MinimizedWindowCapturesTest, AFirstThumbnailIsAttemptedTwiceAndNeverAThirdTime) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    Error refused;
    refused.description = "The stream failed.";
    // Three failures are prepared but the first record uses only two, which leaves one for the
    // record made later.
    world->faults().on("ScreenCapture.captureImage").fail(refused).times(3);
    engine->receiveSnapshots({minimized()});
    settle();

    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 2u);
    EXPECT_EQ(record().thumbnailCapture->attemptCount(), 2);
    EXPECT_FALSE(engine->imageForWindow(id));
    // Refused because both attempts are spent, although no thumbnail was ever stored.
    EXPECT_FALSE(engine->startThumbnailCapture(minimized(), Purpose::thumbnail, true));

    // A record made anew counts again: its first attempt meets the last failure, its second succeeds.
    engine->receiveSnapshots({});
    // The window number stays the same, but the new generation makes this a different identity
    // from the one that used up its attempts.
    id.generation = Uuid::random();
    engine->receiveSnapshots({minimized()});
    settle();
    // Two calls by the first record and two by the second. The third call meets the remaining
    // failure and the fourth succeeds.
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 4u);
    EXPECT_EQ(record().thumbnailCapture->attemptCount(), 2);
    EXPECT_TRUE(engine->imageForWindow(id));
}

// A window whose picture could not be taken still shows something in its cell: its application's
// icon, loaded once per bundle, or the window symbol when it has no known bundle.
TEST_F(MinimizedWindowCapturesTest, AWindowWithoutAPictureShowsItsApplicationsIconOrTheWindowSymbol) {
    // The engine from SetUp is replaced by one created with the icon handlers in place. The signal
    // connections stay with the old engine, so failures and publications do not follow the new
    // one.
    engine->stop("test");
    const Image icon = Image::empty({32, 32});
    const Image symbol = Image::empty({16, 16});
    std::vector<std::string> iconLoads;
    ZelmarVekMinimizedWindows::Environment environment = makeEnvironment();
    system->on.applicationIcon = [&](const std::string& path) {
        // Recording each path shows whether a second window of the same bundle causes another
        // load.
        iconLoads.push_back(path);
        return icon;
    };
    system->on.windowSymbol = [&] { return std::optional<Image>(symbol); };
    engine = ZelmarVekMinimizedWindows::create(std::move(environment));
    start();
    Error refused;
    refused.description = "The stream failed.";
    // With every capture failing no thumbnail can arrive, so whatever image is shown must be the
    // substitute.
    world->faults().on("ScreenCapture.captureImage").fail(refused).always();

    std::vector<ZelmarVekMinimizationWindowSnapshot> shots;
    for (const bool bundled : {true, true, false}) {
        ZelmarVekMinimizationWindowSnapshot shot = minimized();
        // The size of the growing list numbers the windows 1, 2 and 3. The first two share a
        // bundle and the third has none.
        shot.id = {browser(), std::nullopt, static_cast<platform::WindowNumber>(shots.size() + 1), Uuid::random()};
        if (bundled) {
            shot.application.bundleURL = Url::fileURL("/Applications/Browser.app");
        }
        shots.push_back(shot);
    }
    engine->receiveSnapshots(shots);
    settle();

    for (const std::size_t bundled : {0U, 1U}) {
        const std::optional<Image> shown = engine->imageForWindow(shots[bundled].id);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isSameImage(icon));
    }
    ASSERT_TRUE(engine->imageForWindow(shots[2].id));
    EXPECT_TRUE(engine->imageForWindow(shots[2].id)->isSameImage(symbol));
    EXPECT_EQ(iconLoads, std::vector<std::string>{"/Applications/Browser.app"}) << "once for both windows";
    // The substitute is given only to windows with a record, so the unknown window 99 gets no
    // symbol either.
    EXPECT_FALSE(engine->imageForWindow({browser(), std::nullopt, 99, Uuid::random()})) << "no record, nothing";

    // Monitoring stopped and started again loads the icon anew.
    engine->stop("test");
    start();
    engine->receiveSnapshots(shots);
    settle();
    ASSERT_TRUE(engine->imageForWindow(shots[0].id));
    // One load per monitoring period makes two in all, although two windows use the icon in each.
    EXPECT_EQ(iconLoads.size(), 2U);
}

TEST_F(MinimizedWindowCapturesTest, ScreenRecordingLostIsReportedOnceForEveryAttemptedCapture) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    // Withdrawn while the engine is running, so the loss is noticed at the capture and not at the
    // start.
    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    const LogCapture log;
    engine->receiveSnapshots({minimized()});
    settle();

    const std::vector<std::string> lines = log.messages("windows");
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "Screen Recording access was lost during minimized-window capture"), 2);
    // The parentheses build a vector of two equal messages, one for each of the two attempts at a
    // first thumbnail. Both attempts stop before the system is asked for a picture, hence the zero
    // calls below.
    EXPECT_EQ(failures, (std::vector<std::string>(2, "Screen Recording access is no longer available.")));
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 0u);
    EXPECT_FALSE(engine->imageForWindow(id));
}

TEST_F(MinimizedWindowCapturesTest, ScreenRecordingFoundLostAtARestartIsReportedOnce) {
    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    // Starting an engine that already runs checks the permission again, and the loss leaves the
    // engine disabled.
    start();
    EXPECT_FALSE(engine->isEnabled());
    // The permission is still missing, but this second start adds no further message.
    start();
    EXPECT_EQ(failures, (std::vector<std::string>{"Screen Recording access is no longer available."}));
}

TEST_F(MinimizedWindowCapturesTest, ACaptureFromAnEarlierMonitoringPeriodLeavesTheNewRecordAlone) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    // The delay keeps the first capture under way across the stop and the restart, since settle()
    // does not move the clock.
    world->windowImages().setCaptureLatency(1s);
    engine->receiveSnapshots({minimized()});
    settle();
    engine->stop("test");
    start();
    // The same id is used in both periods, so the id alone cannot tell the late result from the
    // new one.
    engine->receiveSnapshots({minimized()});
    settle();
    // Both captures have waited since the same moment, so one step of the clock brings both of
    // them due.
    clock.advance(1s, executor);
    settle();

    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 2u);
    // Two captures were made, yet the new record counts a single image.
    EXPECT_EQ(engine->descriptors().front().imageVersion, 1u);
}

TEST_F(MinimizedWindowCapturesTest, ACaptureCancelledWhileItsPixelsArePreparedAnswersNothing) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    engine->receiveSnapshots({minimized()});
    // Only the main executor runs, which takes the picture and leaves its preparation queued.
    executor.runUntilIdle();
    ASSERT_GT(preparation.pendingCount(), 0u) << "the pixels are prepared beside the main thread";
    const LogCapture log;
    // The caller is ended while the pixels still wait. Draining the queues then lets the
    // preparation return to a capture that no longer wants it.
    engine->stop("test");
    settle();

    const std::vector<std::string> lines = log.messages("windows");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        // Only the start of the line is compared, as far as the statement that no value came back.
        return line.starts_with("Minimized-window capture returned after caller finished, hasValue=false");
    }));
}

TEST_F(MinimizedWindowCapturesTest, ARestoreCapturesTheMissingFlightImagesOfItsWindowsAllAtOnce) {
    engine->stop("test");
    settle();
    ZelmarVekMinimizedWindows::Environment environment = makeEnvironment();
    // Restores fly only where flights can be made; no cell answers here, so none is.
    environment.makeFlight = [](ZelmarVekMinimizedWindows::FlightRequest) {
        return std::shared_ptr<ZelmarVekMinimizedWindows::Flight>();
    };
    engine = ZelmarVekMinimizedWindows::create(std::move(environment));
    start();
    platform::sim::SimWindowOptions options;
    options.frame = Rect(100, 80, 640, 400);
    options.style = platform::sim::SimWindowStyle::standard();
    std::vector<ZelmarVekMinimizationWindowSnapshot> shots;
    for (int index = 0; index < 3; ++index) {
        const platform::WindowNumber window = world->windows().open(browser(), options);
        world->windows().setMinimized(window, true);
        id = {browser(), std::nullopt, window, Uuid::random()};
        shots.push_back(minimized());
    }
    engine->receiveSnapshots(shots);
    // Finishes the thumbnail work completely, so the pending count checked below includes only
    // what the restore adds.
    settle();
    for (const ZelmarVekMinimizationWindowSnapshot& shot : shots) {
        ASSERT_TRUE(engine->canRestore(shot.id));
        ASSERT_FALSE(engine->record(shot.id)->images.animationImage()) << "thumbnails keep no flight image";
    }

    ASSERT_TRUE(engine->restoreWindows({shots[0].id, shots[1].id, shots[2].id}, shots[0].id, {}));
    // The preparation queue is deliberately left alone. Taking and preparing the pictures window
    // by window would leave one entry here and not three.
    executor.runUntilIdle();
    EXPECT_EQ(preparation.pendingCount(), 3u) << "every window's picture is taken before any is prepared";
    settle();
    for (const ZelmarVekMinimizationWindowSnapshot& shot : shots) {
        // No operation remains for a window once its restore has ended, even though no flight was
        // made.
        EXPECT_FALSE(engine->operation(shot.id)) << "restored";
    }
}

// Palettes redraw a cell only for a real change: a refresh compares the new thumbnail's bytes with
// the stored ones.
TEST_F(MinimizedWindowCapturesTest, AHoveredWindowsThumbnailFollowsItsContentAndAnUnchangedOneKeepsItsArtwork) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    engine->receiveSnapshots({minimized()});
    settle();
    // A copy of the stored image is kept, so that its identity can be compared after later
    // refreshes.
    const Image first = *engine->imageForWindow(id);
    // Hovering alone must cause the refreshes below, as the polling interval of 20 seconds is
    // never reached in this test.
    engine->setThumbnailDemand({id}, false, 20);
    engine->setHoveredWindow({Uuid::random(), Uuid::random()}, id);
    const int published = publications;

    clock.advance(1s, executor);
    settle();
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 2u) << "hovered: refreshed after a second";
    // The window was captured again, but equal bytes leave the stored image, its version and the
    // publication count untouched.
    EXPECT_EQ(engine->imageForWindow(id)->identity(), first.identity());
    EXPECT_EQ(engine->descriptors().front().imageVersion, 1u);
    EXPECT_EQ(publications, published);

    // The new picture has the size of the window's frame, so the thumbnail differs in content and
    // not in dimensions.
    world->windowImages().setPicture(
        number, Image(Size(640, 400), {ImageRepresentation::filled(640, 400, {0, 0, 255, 255}).value()}));
    clock.advance(1s, executor);
    settle();
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 3u);
    EXPECT_NE(engine->imageForWindow(id)->identity(), first.identity());
    // The changed bytes replace the image and raise its version from 1 to 2, which palettes can
    // take as the signal to redraw.
    EXPECT_EQ(engine->descriptors().front().imageVersion, 2u);
    EXPECT_GT(publications, published);
}

TEST_F(MinimizedWindowCapturesTest, AnUnhoveredWindowWaitsForThePollingInterval) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    engine->receiveSnapshots({minimized()});
    settle();
    engine->setThumbnailDemand({id}, false, 20);
    clock.advance(19s, executor);
    settle();
    // The single call is the first thumbnail. One second short of the interval, no refresh has
    // been made.
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 1u);
    clock.advance(1s, executor);
    settle();
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 2u);
}

TEST_F(MinimizedWindowCapturesTest, AnApplicationComingToTheFrontHasTheThumbnailsPalettesShowRefreshed) {
    id = {browser(), std::nullopt, number, Uuid::random()};
    engine->receiveSnapshots({minimized()});
    settle();
    engine->setThumbnailDemand({id}, false, 20);
    // Two seconds make the first capture old enough not to defer a refresh, yet stay far below the
    // interval.
    clock.advance(2s, executor);
    settle();
    ASSERT_EQ(world->calls().count("ScreenCapture.captureImage"), 1u) << "nothing asks for it before the interval";

    host.runningApplications->activate(host.runningApplications->runningApplication(browser()),
                                       platform::ActivationOptions::none);
    settle();
    // Only three seconds have passed in all, so a second capture by now comes from the activation
    // and not from polling.
    clock.advance(1s, executor);
    settle();
    EXPECT_EQ(world->calls().count("ScreenCapture.captureImage"), 2u) << "its windows may have been drawn into";
}

// The last argument selects the backend named in the text: true gives screenCaptureKit and false
// coreGraphicsArray. The window's Uuid does not appear, so the expected strings can be fixed
// although it is random.
TEST(MinimizationCaptureJobsTest, AJobIsDescribedByWindowProcessPurposeAndBackend) {
    const ZelmarVekMinimizedWindowID window{911, std::nullopt, 4123, Uuid::random()};
    EXPECT_EQ(ZelmarVekMinimizationCaptureJobs::describe(window, Purpose::thumbnail, true),
              "window=4123, pid=911, purpose=thumbnail, preferredBackend=screenCaptureKit");
    EXPECT_EQ(ZelmarVekMinimizationCaptureJobs::describe(window, Purpose::animation, false),
              "window=4123, pid=911, purpose=animation, preferredBackend=coreGraphicsArray");
}

} // namespace
} // namespace zelmar
