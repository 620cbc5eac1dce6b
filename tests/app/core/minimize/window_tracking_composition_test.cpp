/*
 * Runs the composed program against a simulated desktop and checks two paths: restoring an
 * application's minimized windows on request, and following minimized windows for the palettes.
 * The restoring tests minimize windows, put the Finder in front, send the request and then read
 * the window states and the frontmost application from the world. The tracking tests change
 * permissions and the stored palette and watch isTracking() and snapshots(). Work advances when a
 * test runs the executor, and timed effects also need the clock moved, so checks come after a
 * wait. Permissions and host services that should shape the start are set before launch().
 */
#include "support/app/app_core_fixture.h"
#include "support/app/permission_windows.h"
#include "support/foundation/run_for.h"
#include "support/qt/qt_application.h"
#include "support/sim/minimized_windows.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_desktop.h"
#include "platform/sim/windows/world_minimizing.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

class WindowTrackingCompositionTest : public AppCoreTest {
protected:
    // Looks the process up again on each call; the browser must be running in the world.
    platform::Pid browser() { return world->apps().process("com.example.Browser")->processIdentifier; }

    // Returns only after the minimizing effects have had time to end, so callers start from
    // settled windows.
    std::vector<platform::WindowNumber> openMinimizedBrowserWindows(int count) {
        const std::vector<platform::WindowNumber> numbers =
            test_support::openMinimizedWindows(*world, browser(), count);
        finishEffects();
        return numbers;
    }

    // Runs 50 ms past the effect's length, so an effect of 200 ms would get 250 ms and is over
    // when this returns.
    void finishEffects() { test_support::runFor(executor, clock, world->minimizing().effectDuration() + 50ms); }

    // Copies the identity from the live record, launch date included, so the descriptor matches
    // the running process. A test that wants a stale one changes a field afterwards. A record
    // without a name becomes "Browser", the word that the permission window and the log message
    // are compared with.
    RunningApplicationDescriptor descriptorOf(platform::Pid pid) {
        const platform::RunningApplicationRef record = host.runningApplications->runningApplication(pid);
        RunningApplicationDescriptor descriptor;
        descriptor.id.processIdentifier = pid;
        descriptor.id.bundleIdentifier = record->bundleIdentifier;
        descriptor.localizedName = record->localizedName.value_or("Browser");
        descriptor.launchDate = record->launchDate;
        descriptor.hasLiveProcess = true;
        return descriptor;
    }

    // Puts another application in front before a request, so that finding the browser in front
    // later can be credited to the restore. Does nothing when no Finder is running.
    void activateFinder() {
        for (const platform::RunningApplicationRef& record : host.runningApplications->runningApplications()) {
            if (record->bundleIdentifier == "com.apple.finder") {
                host.runningApplications->activate(record, platform::ActivationOptions::none);
            }
        }
    }

    // Reads the world's own window state and not the tracker's snapshots, so restoring can be
    // checked while nothing is tracked.
    bool minimized(platform::WindowNumber number) { return world->windows().window(number)->minimized; }

    // Asks to unminimize all windows of the browser, which has one minimized window: the permission
    // window asks for access, and after its Cancel the window stays minimized and the Finder in front.
    void refuseUnminimizeAll() {
        executor.runUntilIdle();
        const std::vector<platform::WindowNumber> windows = openMinimizedBrowserWindows(1);
        activateFinder();
        executor.runUntilIdle();
        components().central.zelmarModel->unminimizeAllApplicationWindows(descriptorOf(browser()), {});
        test_support::runUntil(executor, [] { return test_support::frontPermissionWindow() != nullptr; });
        ZelmarVekAccessibilityPermissionWindowController* window = test_support::frontPermissionWindow();
        // Guards the dereferences below. A failed ASSERT leaves only this helper, not the test
        // that called it.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->model().purpose(), ZelmarVekAccessibilityPermissionPurpose::unminimizeAllWindows("Browser"));
        // The Finder goes in front again before Cancel, so the last check shows that refusing
        // doesn't bring the browser forward.
        activateFinder();
        test_support::pressCancel(*window);
        executor.runUntilIdle();
        EXPECT_EQ(test_support::frontPermissionWindow(), nullptr);
        // Gives a restore that was started by mistake the time to show itself before the window is
        // checked.
        finishEffects();
        EXPECT_TRUE(minimized(windows[0]));
        EXPECT_NE(world->apps().frontmost()->processIdentifier, browser());
    }

    // Makes the one stored palette list minimized windows on every display, or not.
    void showMinimizedWindows(bool shows) {
        // The fixed ID makes each call replace the same palette, so switching the flag reads as a
        // change to one palette and not as a removal and an addition.
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Minimized", paletteID);
        palette.displayMode = PaletteDisplayMode::everyDisplay;
        palette.showsMinimizedWindows = shows;
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
    }

    const Uuid paletteID = Uuid::random();

    // The user goes to another application and comes back; only an activation that follows a
    // resignation is one.
    void comeBackToTheProgram() {
        application().resignActive();
        application().becomeActive();
        executor.runUntilIdle();
    }

    // Changes only what the world answers. A program that is already running learns of it at its
    // next read, for example when the user comes back to it or when the monitor works.
    void grantAccessibility() { world->permissions().setGranted(platform::sim::Permission::accessibility, true); }
    void denyAccessibility() { world->permissions().setGranted(platform::sim::Permission::accessibility, false); }
};

TEST_F(WindowTrackingCompositionTest, UnminimizeAllWindowsRestoresAnApplicationsNativelyMinimizedWindows) {
    grantAccessibility();
    launch();
    executor.runUntilIdle();
    const std::vector<platform::WindowNumber> windows = openMinimizedBrowserWindows(3);
    // Without this, windows that never got minimized would let the checks at the end pass for
    // nothing.
    ASSERT_TRUE(std::all_of(windows.begin(), windows.end(), [&](auto number) { return minimized(number); }));
    activateFinder();
    executor.runUntilIdle();

    components().central.zelmarModel->unminimizeAllApplicationWindows(descriptorOf(browser()), {});
    // Moves the clock 10 ms per round, because restoring takes simulated time, and waits until
    // none of the three windows is minimized.
    test_support::runUntil(
        executor, [&] { return std::none_of(windows.begin(), windows.end(), [&](auto n) { return minimized(n); }); },
        [&] { clock.advance(10ms); });
    finishEffects();
    for (const platform::WindowNumber number : windows) {
        EXPECT_FALSE(minimized(number)) << number;
    }
    // frontmost() can be empty, so it is asserted before it is dereferenced.
    ASSERT_TRUE(world->apps().frontmost());
    EXPECT_EQ(world->apps().frontmost()->processIdentifier, browser());
}

TEST_F(WindowTrackingCompositionTest, AWindowOnNoSpaceStaysMinimizedAndTheApplicationTakesActivationFromTheProgram) {
    grantAccessibility();
    launch();
    executor.runUntilIdle();
    const std::vector<platform::WindowNumber> windows = openMinimizedBrowserWindows(2);
    // This window can't be brought back, so the wait further down looks at windows[1] alone;
    // waiting for both would never be met.
    world->desktop().setOnNoSpace(windows[0], true);
    activateFinder();
    executor.runUntilIdle();
    // Drops the calls made by the setup, so the count below belongs to this request alone.
    world->calls().clear();

    components().central.zelmarModel->unminimizeAllApplicationWindows(descriptorOf(browser()), {});
    // Read before the executor runs again: the program yields activation within the request
    // itself, once, although two windows are minimized. The recorded argument is the browser's
    // process identifier as text.
    const std::vector<platform::sim::Call> yielded = world->calls().named("Application.yieldActivation");
    ASSERT_EQ(yielded.size(), 1U);
    EXPECT_EQ(yielded[0].arguments, std::vector<std::string>{std::to_string(browser())});
    test_support::runUntil(
        executor, [&] { return !minimized(windows[1]); }, [&] { clock.advance(10ms); });
    finishEffects();
    // Checked after the effects have ended, so a late restore of the window without a space would
    // be noticed.
    EXPECT_TRUE(minimized(windows[0]));
    EXPECT_FALSE(minimized(windows[1]));
    ASSERT_TRUE(world->apps().frontmost());
    EXPECT_EQ(world->apps().frontmost()->processIdentifier, browser());
}

TEST_F(WindowTrackingCompositionTest, WithoutAccessibilityNothingIsRestoredNorActivated) {
    denyAccessibility();
    launch();
    refuseUnminimizeAll();
}

TEST_F(WindowTrackingCompositionTest,
       ADesktopWithoutOtherApplicationsAccessibilityRefusesThoughPermissionsReadGranted) {
    grantAccessibility();
    // Has to happen before launch(), which composes the program from the host. The permission
    // still reads as granted, so the refusal can come only from the absent service.
    host.accessibility = nullptr;
    launch();
    EXPECT_FALSE(components().minimization.windowTracking->isTracking());
    refuseUnminimizeAll();
}

TEST_F(WindowTrackingCompositionTest, AnApplicationWithoutMinimizedWindowsIsNotBroughtForward) {
    launch();
    executor.runUntilIdle();
    activateFinder();
    executor.runUntilIdle();
    // Goes to the restoration directly instead of through the model, because its task handle is
    // the only sign of completion when no window changes.
    const std::optional<TaskHandle<void>> restoring =
        components().minimization.windowTracking->restoration().start(descriptorOf(browser()), std::nullopt);
    ASSERT_TRUE(restoring);
    test_support::runUntil(executor, [&] { return restoring->isFinished(); });
    EXPECT_TRUE(restoring->isFinished());
    EXPECT_NE(world->apps().frontmost()->processIdentifier, browser());
}

TEST_F(WindowTrackingCompositionTest, AStaleApplicationIsRefused) {
    launch();
    executor.runUntilIdle();
    RunningApplicationDescriptor relaunched = descriptorOf(browser());
    // The process identifier and bundle identifier still match, but a launch date one second after
    // the epoch does not, so the descriptor stands for another process that had the same
    // identifier.
    relaunched.launchDate = std::chrono::system_clock::time_point(std::chrono::seconds(1));
    // Has to exist before the request, as the refusal is logged during the call. Comparing the
    // whole list also shows that nothing else was logged under "windows".
    const LogCapture capture;
    components().central.zelmarModel->unminimizeAllApplicationWindows(relaunched, {});
    EXPECT_EQ(
        capture.messages("windows"),
        (std::vector<std::string>{"Refused to restore windows for stale or unavailable application Browser, PID " +
                                  std::to_string(browser())}));
}

TEST_F(WindowTrackingCompositionTest, TheProgramsOwnMinimizedWindowsAreShownAgainWithoutAskingForAccessibility) {
    // Qt needs its application object before the first QWidget is made.
    test_support::qtApplication();
    denyAccessibility();
    launch();
    executor.runUntilIdle();
    QWidget minimizedWindow;
    minimizedWindow.showMinimized();
    // A second window that was never minimized shows that restoring leaves such windows as they
    // are.
    QWidget shownWindow;
    shownWindow.show();
    ASSERT_TRUE(minimizedWindow.isMinimized());
    activateFinder();
    executor.runUntilIdle();

    const platform::RunningApplicationRef own = host.runningApplications->currentApplication();
    ASSERT_TRUE(own);
    // Leaves only the calls of this request to count: one activation and no yield, since the
    // program has no other application to hand activation to.
    world->calls().clear();
    components().central.zelmarModel->unminimizeAllApplicationWindows(descriptorOf(own->processIdentifier), {});
    test_support::runUntil(executor, [&] { return !minimizedWindow.isMinimized(); });
    executor.runUntilIdle();
    EXPECT_FALSE(minimizedWindow.isMinimized());
    EXPECT_FALSE(shownWindow.isMinimized());
    EXPECT_EQ(test_support::frontPermissionWindow(), nullptr) << "no permission is asked for the program's own windows";
    EXPECT_TRUE(world->calls().named("Application.yieldActivation").empty());
    EXPECT_EQ(world->calls().named("Application.activate").size(), 1U) << "the program comes forward";
}

TEST_F(WindowTrackingCompositionTest, AnApplicationWithoutANameIsNamedByItsBundleIdentifierOrAsAnApplication) {
    grantAccessibility();
    world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
    // Taken away before launch(), so the program never sees a name for the browser and has to fall
    // back on com.example.Browser.
    world->apps().process(browser())->localizedName.reset();
    const platform::Pid program = world->apps().launchProgram({"", "/usr/bin/wine", {}});
    launch();
    // Both tests that expect tracking to run end the first launch and activate the program before
    // they ask for minimized windows.
    controller().store().setFirstLaunchIsPending(false);
    application().becomeActive();
    executor.runUntilIdle();
    showMinimizedWindows(true);
    const std::vector<platform::WindowNumber> browsers = openMinimizedBrowserWindows(1);
    const std::vector<platform::WindowNumber> programs = test_support::openMinimizedWindows(*world, program, 1);
    // The second program's window was opened without the fixture's helper, so its minimizing
    // effect still has to be waited out.
    finishEffects();
    // Stays empty until a snapshot lists the window as minimized, so the same lookup serves as the
    // wait's condition and as the value to check.
    const auto nameOf = [&](platform::WindowNumber number) -> std::optional<std::string> {
        for (const ZelmarVekMinimizationWindowSnapshot& shot : components().minimization.windowTracking->snapshots()) {
            if (shot.id.windowID == number && shot.isMinimized) {
                return shot.application.name;
            }
        }
        return std::nullopt;
    };
    test_support::runUntil(
        executor, [&] { return nameOf(browsers[0]) && nameOf(programs[0]); }, [&] { clock.advance(10ms); });
    EXPECT_EQ(nameOf(browsers[0]), "com.example.Browser");
    EXPECT_EQ(nameOf(programs[0]), "Application");
}

TEST_F(WindowTrackingCompositionTest, TrackingRunsOnItsThreadOnlyWhileTrustedAndAPaletteShowsMinimizedWindows) {
    grantAccessibility();
    world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
    launch();
    controller().store().setFirstLaunchIsPending(false);
    application().becomeActive();
    executor.runUntilIdle();
    const std::vector<platform::WindowNumber> windows = openMinimizedBrowserWindows(2);
    // Counts only the two windows opened above and ignores others in the snapshots. With one of
    // them published the count is 1 and the wait goes on.
    const auto published = [&] {
        const auto& snapshots = components().minimization.windowTracking->snapshots();
        return std::count_if(snapshots.begin(), snapshots.end(), [&](const ZelmarVekMinimizationWindowSnapshot& shot) {
                   return shot.isMinimized &&
                          std::find(windows.begin(), windows.end(), shot.id.windowID) != windows.end();
               }) == 2;
    };
    const auto runUntilPublished = [&] { test_support::runUntil(executor, published, [&] { clock.advance(10ms); }); };

    // Trusted, but no palette shows minimized windows: nothing watches other applications.
    test_support::runFor(executor, clock, 5s);
    EXPECT_FALSE(components().minimization.windowTracking->isTracking());

    showMinimizedWindows(true);
    runUntilPublished();
    ASSERT_TRUE(components().minimization.windowTracking->isTracking());
    EXPECT_TRUE(published());

    // The period ends with the demand; the next one starts a monitor of its own.
    showMinimizedWindows(false);
    // Stopping needs no clock time: once the executor is idle, tracking has ended and its
    // snapshots are gone.
    executor.runUntilIdle();
    EXPECT_FALSE(components().minimization.windowTracking->isTracking());
    EXPECT_TRUE(components().minimization.windowTracking->snapshots().empty());
    // The windows were minimized long before this period and aren't touched again, so the new
    // monitor has to find them itself and can't rely on seeing them minimize.
    showMinimizedWindows(true);
    runUntilPublished();
    EXPECT_TRUE(components().minimization.windowTracking->isTracking());
    EXPECT_TRUE(published());

    // Trust is taken away in System Settings; coming back to the program reads it. Without trust
    // no monitor runs, palettes or not, and no window is left followed.
    denyAccessibility();
    comeBackToTheProgram();
    EXPECT_FALSE(components().minimization.windowTracking->isTracking());
    EXPECT_TRUE(components().minimization.windowTracking->snapshots().empty());

    // The palette still asks for minimized windows, so trust is the only thing missing, and
    // reading it again is enough to restart tracking.
    grantAccessibility();
    comeBackToTheProgram();
    runUntilPublished();
    EXPECT_TRUE(components().minimization.windowTracking->isTracking());
    EXPECT_TRUE(published());

    // Trust goes while the program stays behind: the monitor meets the loss at its next read, a
    // window the browser opens, and minimizing is suspended.
    denyAccessibility();
    platform::sim::SimWindowOptions opened;
    opened.frame = Rect(200, 120, 640, 400);
    opened.style = platform::sim::SimWindowStyle::standard();
    // The new window is what makes the monitor read, so the test stops here if it couldn't be
    // opened.
    ASSERT_NE(world->windows().open(browser(), opened), 0U);
    // The program isn't activated here, so the loss shows up only as the monitor works, and the
    // wait has to move the clock.
    test_support::runUntil(
        executor, [&] { return !components().minimization.windowTracking->isTracking(); },
        [&] { clock.advance(10ms); });
    EXPECT_FALSE(components().minimization.windowTracking->isTracking());
    EXPECT_TRUE(components().minimization.windowTracking->snapshots().empty());
    // The state can be empty, so it is asserted before its reason is read.
    ASSERT_TRUE(controller().minimizationCoordinator()->state());
    EXPECT_EQ(controller().minimizationCoordinator()->state()->reason(), "permissionsUnavailable");

    // Tracking has already stopped, and ending the program must not start it again.
    application().terminate();
    executor.runUntilIdle();
    EXPECT_FALSE(components().minimization.windowTracking->isTracking());
}

} // namespace
} // namespace zelmar::app
