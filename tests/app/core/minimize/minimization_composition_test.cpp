/*
 * Exercises minimization from end to end: a window is minimized by its button, a key, a direct
 * request or the system, gets a cell in the palette, and is restored from that cell. Other tests
 * cover when thumbnails are captured again and what happens without the screen recording
 * permission. The tests act on the simulated world, drive the program until a condition holds and
 * then read the cells, the coordinator's state or the world's counted calls. Those counts are
 * cumulative, so capture tests compare two readings.
 */
#include "support/app/minimization_fixture.h"

#include "model/palettes/global_settings.h"
#include "palette_model/palette_presentation.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/sim_miniaturizable_windows.h"
#include "platform/sim/windows/window_chrome.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_window_images.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

class MinimizationCompositionTest : public MinimizationTest {
protected:
    // Goes through the host's list of running applications and does nothing if the browser is not
    // in it. The executor is drained so that the activation has been handled on return.
    void activateBrowser() {
        if (const platform::RunningApplicationRef record = host.runningApplications->runningApplication(browser())) {
            host.runningApplications->activate(record, platform::ActivationOptions::none);
        }
        executor.runUntilIdle();
    }

    // The first cell's thumbnail.
    std::optional<Image> artwork() {
        return cells().empty() ? std::nullopt : coordinator().service().imageForWindow(cells()[0].id);
    }

    // Waits for the thumbnail as well as for the minimized state, because one may be reached
    // before the other. Callers may then use the first cell's artwork.
    void minimizeWithItsButton(platform::WindowNumber window) {
        world->input().click(minimizeButton(window));
        runUntil([&] { return minimized(window) && artwork().has_value(); });
    }

    // Drives the program for `span` of the clock.
    void runFor(Duration span) {
        // The start is taken once, outside the predicate; reading it inside would keep the elapsed
        // time at zero and the wait would not end by it.
        const Instant from = clock.now();
        runUntil([&] { return clock.now() - from >= span; });
    }

    // Counts from the beginning of the simulated world, so a single value says little. Take one
    // reading, run for a while and compare it with a second.
    std::size_t captures() const { return world->calls().count("ScreenCapture.captureImage"); }

    const std::set<Uuid>& fullScreenDisplays() {
        return components().central.palettePresentation->fullScreenDisplayRecordIDs();
    }
};

TEST_F(MinimizationCompositionTest, TheProgramsOwnWindowMinimizedGoesIntoThePaletteAndItsCellRestoresIt) {
    launchIntercepting();
    // The cast is unchecked and relies on the host having been built with the simulated
    // implementation, which adds the means to open a window and inspect it.
    auto& own = static_cast<platform::sim::SimMiniaturizableWindows&>(*host.miniaturizableWindows);
    platform::MiniaturizableWindow settings;
    settings.isMiniaturizable = true;
    settings.isVisible = true;
    settings.miniaturizeButton = platform::MiniaturizableWindow::Button{};
    settings.miniwindowTitle = "Settings";
    settings.frame = Rect(200, 200, 500, 400);
    const platform::WindowNumber window = own.open(settings);

    // Minimizes the window directly, with no click for the program to intercept, so the cell has
    // to come from noticing a window that is already minimized.
    own.miniaturize(window);
    runUntil([&] { return cells().size() == 1; });
    ASSERT_EQ(cells().size(), 1U) << "the window the system minimized has a cell";
    EXPECT_EQ(cells()[0].title, "Settings");
    // The cell carries the program's own process identifier, which sets this window apart from the
    // browser's in the other tests.
    EXPECT_EQ(cells()[0].id.processIdentifier, world->windows().ownPid());

    restore(cells()[0]);
    runUntil([&] { return !own.window(window)->isMiniaturized && cells().empty(); });
    EXPECT_FALSE(own.window(window)->isMiniaturized) << "restored through the window itself";
    EXPECT_TRUE(cells().empty());
    EXPECT_EQ(own.keyWindow(), window);
    EXPECT_EQ(world->calls().count("MiniaturizableWindows.deminiaturize"), 1U) << "not through Accessibility";
    EXPECT_EQ(world->calls().count("Application.yieldActivation"), 0U) << "nothing to yield to for an own window";
}

TEST_F(MinimizationCompositionTest, AnApplicationComingToTheFrontHasItsWindowsThumbnailsTakenAgain) {
    // With the palettes' windows, which show the cells' thumbnails.
    const platform::WindowNumber window = launchIntercepting(true);
    minimizeWithItsButton(window);
    ASSERT_EQ(cells().size(), 1U);
    // Another application comes to the front; the new cell's first pictures come and go.
    platform::sim::LaunchOptions inFront;
    // Mail must come to the front at launch. If the browser stayed frontmost, activating it later
    // would be no change and would prove nothing about the refresh.
    inFront.activate = true;
    ASSERT_TRUE(world->apps().launch("com.example.Mail", inFront).has_value());
    runFor(3s);
    ASSERT_NE(world->apps().frontmost()->processIdentifier, browser());
    // Two equal readings two seconds apart establish a quiet period. Without it, a capture left
    // over from the first pictures could be mistaken for one caused by the activation.
    const std::size_t before = captures();
    runFor(2s);
    ASSERT_EQ(captures(), before) << "nothing else asks for one before the polling interval";

    activateBrowser();
    // Well before the next polling.
    const Instant activated = clock.now();
    // Ends at the first new capture or after one second, whichever comes first, so a missing
    // refresh fails the check below instead of being covered by a later poll.
    runUntil([&] { return captures() > before || clock.now() - activated > 1s; });
    EXPECT_GT(captures(), before) << "its windows may have been drawn into meanwhile";
}

TEST_F(MinimizationCompositionTest, ThumbnailsAreNotRefreshedWhileADisplayShowsFullScreenContent) {
    const platform::WindowNumber window = launchIntercepting();
    GlobalSettings global = controller().store().global();
    // With an interval of one second, the three-second runs below span about three polls and the
    // five-second run about five, enough to tell refreshing from standing still.
    global.minimizedWindowPollingIntervalSeconds = 1;
    controller().store().setGlobal(global);
    minimizeWithItsButton(window);
    ASSERT_EQ(cells().size(), 1U);
    runFor(2s);
    // Reused for each phase of the test. It is read again after every change of state, so captures
    // from one phase are not credited to the next.
    std::size_t before = captures();
    runFor(3s);
    ASSERT_GT(captures(), before) << "the thumbnail is taken again with every polling interval";

    // A full-screen Space on the display: nothing is pictured behind it.
    ASSERT_TRUE(world->windows().setFullScreenSpace(1, true));
    runUntil([&] { return !fullScreenDisplays().empty(); });
    ASSERT_FALSE(fullScreenDisplays().empty());
    // A refresh that had begun may still end.
    runFor(1s);
    before = captures();
    runFor(5s);
    EXPECT_EQ(captures(), before);

    ASSERT_TRUE(world->windows().setFullScreenSpace(1, false));
    runUntil([&] { return fullScreenDisplays().empty(); });
    ASSERT_TRUE(fullScreenDisplays().empty());
    before = captures();
    runFor(3s);
    EXPECT_GT(captures(), before) << "refreshes resume once the full-screen content ends";
}

TEST_F(MinimizationCompositionTest, AMinimizeButtonClickGoesIntoThePaletteAndTheCellRestoresTheWindow) {
    const platform::WindowNumber window = launchIntercepting();
    ASSERT_TRUE(coordinator().state());
    EXPECT_EQ(coordinator().state()->reason(), "ready");

    world->input().click(minimizeButton(window));
    // A cell can appear before its window has been minimized, so the wait also asks for the cell's
    // own minimized flag. The emptiness check comes first because the first cell is indexed after
    // it.
    runUntil([&] { return minimized(window) && cells().size() == 1 && cells()[0].isMinimized; });
    ASSERT_TRUE(minimized(window));
    ASSERT_EQ(cells().size(), 1U);
    // Copied because the cell disappears from the list once its window is restored, while its id
    // is still needed for the restore.
    const ZelmarVekMinimizedWindowDescriptor cell = cells()[0];
    EXPECT_EQ(cell.id.windowID, window);
    EXPECT_EQ(cell.title, "Groceries");
    EXPECT_FALSE(coordinator().service().operation(cell.id));

    restore(cell);
    runUntil([&] { return !minimized(window) && cells().empty(); });
    EXPECT_FALSE(minimized(window));
    EXPECT_TRUE(cells().empty());
    EXPECT_EQ(world->calls().count("Application.yieldActivation"), 1U) << "the browser may come to the front";
}

TEST_F(MinimizationCompositionTest, CommandMInTheFrontmostApplicationTakesItsFocusedWindowIntoThePalette) {
    const platform::WindowNumber window = launchIntercepting();
    activateBrowser();
    // The modifier is set before the key and cleared after it, so that the key arrives as
    // Command-M and later input does not carry the modifier.
    world->input().setModifiers(platform::ModifierFlags{platform::ModifierFlags::command});
    world->input().key(46, "m");
    world->input().setModifiers(platform::ModifierFlags{});
    runUntil([&] { return minimized(window) && cells().size() == 1; });
    EXPECT_TRUE(minimized(window));
    ASSERT_EQ(cells().size(), 1U);
    EXPECT_EQ(cells()[0].id.windowID, window);
}

TEST_F(MinimizationCompositionTest, AGestureTakenAfterMonitoringStoppedStillMinimizesTheWindow) {
    const platform::WindowNumber window = launchIntercepting();
    ZelmarVekMinimizationRequest request;
    // The request needs the full id, not just the window number, so it is taken from the tracked
    // snapshot with that number. This is done while monitoring still runs.
    for (const auto& shot : components().minimization.windowTracking->snapshots()) {
        if (shot.id.windowID == window) {
            request.id = shot.id;
        }
    }
    coordinator().service().stop("test");
    // Begun after the stop, so it holds just what the request logs. Within this test it hides the
    // fixture's capture of the same name.
    const LogCapture log;
    coordinator().service().receiveRequest(request);
    // Nothing flies: the window goes the system's way (and a monitor that starts again may then
    // show it in the palette like any window minimized so).
    bool flew = false;
    runUntil([&] {
        // The predicate also samples the flights: once one has been seen the flag stays true, so a
        // flight that ends before the wait does is still noticed.
        flew = flew || coordinator().service().flightCount() > 0;
        // A native minimization takes time, so one that is under way counts as much as a finished
        // one.
        return minimized(window) || world->minimizing().transition(window).has_value();
    });
    EXPECT_TRUE(minimized(window) || world->minimizing().transition(window).has_value());
    EXPECT_FALSE(flew);
    const std::vector<std::string> lines = log.messages("windows");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Minimization request for window " + std::to_string(window) +
                            " not taken into a palette (monitoring is off), using native minimization"),
              lines.end());
}

TEST_F(MinimizationCompositionTest, WithoutScreenRecordingNothingIsInterceptedAndTheSettingsSaySo) {
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    // Accessibility alone is not enough. Both permissions are settled before launch, so the
    // coordinator meets the missing one when the palette first asks for minimized windows.
    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    launch();
    application().becomeActive();
    executor.runUntilIdle();
    showMinimizedWindowsEverywhere();
    ASSERT_TRUE(coordinator().state());
    EXPECT_EQ(coordinator().state()->reason(), "permissionsUnavailable");
    EXPECT_FALSE(coordinator().service().isEnabled());
    EXPECT_EQ(components().minimization.minimizedWindowsEnableCoordinator->statusMessage(),
              std::optional<std::string>(ZelmarVekMinimizationCoordinator::kSuspendedMessage));
}

TEST_F(MinimizationCompositionTest, AWindowMinimizedInThePaletteShowsAThumbnailOfAtMost256Pixels) {
    const platform::WindowNumber window = launchIntercepting();
    minimizeWithItsButton(window);
    ASSERT_TRUE(artwork());
    // The longer side comes down to 256 and the proportions are kept. An image of 640 by 400, for
    // example, is scaled by 256 / 640 = 0.4, which gives 256 by 160.
    EXPECT_EQ(artwork()->size(), Size(256, 160));
    EXPECT_GE(cells()[0].imageVersion, 1U);
}

// The icon cache draws the cell with the engine's thumbnail, not with an icon of its own.
TEST_F(MinimizationCompositionTest, AMinimizedWindowsCellIsDrawnWithItsThumbnail) {
    const platform::WindowNumber window = launchIntercepting();
    minimizeWithItsButton(window);
    ASSERT_TRUE(artwork());
    // Filled from the first palette model, whose displayed items may include other kinds. If
    // several minimized windows were shown, the last would be taken; here there is one.
    std::optional<PalettePresentationItem> cell;
    for (const PalettePresentationItem& item :
         components().central.zelmarModel->paletteModels().front()->displayedPresentationItems()) {
        if (item.isMinimizedWindow()) {
            cell = item;
        }
    }
    ASSERT_TRUE(cell);
    const Image drawn = components().icons.iconCache->resolveIcon(*cell, 64, std::nullopt,
                                                                  ItemCustomizationAppearance::all, false, false);
    // The icon is asked for at 64, yet the result must be the very image the engine holds.
    // Comparing identity rather than size rules out a separately drawn icon.
    EXPECT_TRUE(drawn.isSameImage(*artwork()));
}

TEST_F(MinimizationCompositionTest, AHoveredCellsThumbnailFollowsItsWindowsContent) {
    const platform::WindowNumber window = launchIntercepting();
    minimizeWithItsButton(window);
    ASSERT_TRUE(artwork());
    const Image before = *artwork();
    // A copy keeps the old image version, against which the version read from the live list is
    // compared below.
    const ZelmarVekMinimizedWindowDescriptor cell = cells()[0];
    const auto& model = components().central.zelmarModel->paletteModels().front();
    const std::shared_ptr<MinimizedWindowsAccess> minimized = components().central.zelmarModel->minimizedWindows();
    ASSERT_TRUE(minimized);
    // A hover is reported for a palette on a particular display, so the model's id and its display
    // record's id are passed along with the cell's.
    minimized->minimizedWindowHovered({model->id(), model->displayRecordID()}, cell.id);

    world->windowImages().setPicture(
        window, Image(Size(640, 400), {ImageRepresentation::filled(640, 400, {0, 0, 255, 255}).value()}));
    // The emptiness check guards the index while the list is changing. A higher version says the
    // picture was replaced, and the identity check below confirms that the engine serves a
    // different image.
    runUntil([&] { return !cells().empty() && cells()[0].imageVersion > cell.imageVersion; });
    ASSERT_FALSE(cells().empty());
    EXPECT_GT(cells()[0].imageVersion, cell.imageVersion);
    EXPECT_NE(artwork()->identity(), before.identity());
}

// The coordinator learns of permission changes only when it asks; the engine tells it of a loss it
// meets, whether at its next start or during a capture.
TEST_F(MinimizationCompositionTest, ScreenRecordingLostWhileMonitoringStopsInterceptionAndTheSettingsSaySo) {
    const platform::WindowNumber window = launchIntercepting();
    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    // Withdrawing the permission does not by itself inform the coordinator. Minimizing the window
    // gives the engine work during which it can meet the loss and report it.
    world->windows().setMinimized(window, true);
    // The state is tested before its reason is read, since it may be empty. The same
    // "permissionsUnavailable" is expected as when the permission was missing from the start.
    runUntil([&] { return coordinator().state() && coordinator().state()->reason() == "permissionsUnavailable"; });

    EXPECT_FALSE(coordinator().service().isEnabled());
    EXPECT_FALSE(coordinator().service().interceptsEvents());
    ASSERT_TRUE(coordinator().state());
    EXPECT_EQ(coordinator().state()->reason(), "permissionsUnavailable");
    EXPECT_EQ(components().minimization.minimizedWindowsEnableCoordinator->statusMessage(),
              std::optional<std::string>(ZelmarVekMinimizationCoordinator::kSuspendedMessage));
}

} // namespace
} // namespace zelmar::app
