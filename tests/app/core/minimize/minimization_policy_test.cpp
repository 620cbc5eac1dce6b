/*
 * Checks when the program monitors windows and when it also takes their minimize gestures, by
 * changing the simulated system and reading back the coordinator's decision. Palettes on attached
 * displays, permissions, the Dock's takeover, the event tap and a rival utility each feed that
 * decision, which appears as a reason word, a log line, the service's switches and the settings'
 * status text. Most tests launch, change one input, wait for the reason and then compare the rest.
 * Faults are generally armed before the launch or restart they should hit, and removed before a
 * retry is expected to succeed.
 */
#include "support/app/minimization_fixture.h"

#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"

#include "platform/sim/apps/sim_workspace.h"
#include "platform/sim/apps/world_apps.h"
#include "platform/sim/faults.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelmar::app {
namespace {

using namespace std::chrono_literals;

// Compared in full with both the coordinator's failure and the status text, so a change to the
// wording in the program has to be made here too.
constexpr const char* kTapFailure = "The active minimization event tap could not be created.";

class MinimizationPolicyTest : public MinimizationTest {
protected:
    // The policy lines logged since `log` began.
    static std::vector<std::string> policyLines(const LogCapture& log) {
        // Other lines of the "windows" category are dropped and the order is kept, so front() is
        // the oldest decision and back() the latest.
        std::vector<std::string> found;
        for (const std::string& line : log.messages("windows")) {
            if (line.starts_with("Minimization policy changed, ")) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Before the first decision there is no state to read; the word used then is the one the log
    // gives as the first line's previousReason.
    std::string reason() { return coordinator().state() ? coordinator().state()->reason() : "uninitialized"; }

    settings::ZelmarVekMinimizedWindowsEnableCoordinator& settings() {
        return *components().minimization.minimizedWindowsEnableCoordinator;
    }

    // Leaves the program active with both permissions but no palette asking for minimized windows,
    // so a test that goes no further sees "noAttachedPalette".
    void launchWithBothPermissions() {
        grantBoth();
        launch();
        controller().store().setFirstLaunchIsPending(false);
        application().becomeActive();
        executor.runUntilIdle();
    }

    // Replaces the whole palette list with one palette, so successive calls do not add up. It
    // starts with a random display identifier, which matches no attached display; `place` runs
    // last and decides where the palette belongs.
    void showMinimizedWindows(const std::function<void(PaletteConfiguration&)>& place) {
        PaletteConfiguration palette = PaletteConfiguration::makeNew("Minimized", Uuid::random());
        palette.showsMinimizedWindows = true;
        palette.animatesMinimizedWindows = true;
        place(palette);
        controller().store().setPalettes({palette});
        executor.runUntilIdle();
    }

    // Needs at least one attached display, since front() of an empty list is undefined.
    Uuid attachedDisplay() { return components().store.displayDirectory->attachedDisplays().front().id(); }

    std::optional<PlistValue> dockValue(std::string_view key) {
        const PlistDictionary domain = world->prefs().readExternal("com.apple.dock");
        const PlistValue* value = domain.find(key);
        // The value is copied out because the pointer leads into `domain`, which ends with this
        // call. An absent key gives nullopt, which is how the tests see that the Dock's setting
        // has been given back.
        return value ? std::optional(*value) : std::nullopt;
    }
};

TEST_F(MinimizationPolicyTest, APaletteCreatesDemandOnlyWhereItsDisplayModeMeetsAnAttachedDisplay) {
    launchWithBothPermissions();
    EXPECT_EQ(reason(), "noAttachedPalette");
    struct Case {
        const char* name;
        std::function<void(PaletteConfiguration&)> place;
        std::string reason;
    };
    // A random identifier stands for a display that is not attached.
    const Uuid elsewhere = Uuid::random();
    // The rows run one after another in a single launch, so each also tests the change from the
    // row before, including from "noAttachedPalette" back to "ready".
    const std::vector<Case> cases = {
        {"every display", [](PaletteConfiguration& p) { p.displayMode = PaletteDisplayMode::everyDisplay; }, "ready"},
        {"this display, attached",
         [&](PaletteConfiguration& p) {
             p.displayMode = PaletteDisplayMode::thisDisplay;
             p.singleDisplayRecordID = attachedDisplay();
         },
         "ready"},
        {"this display, another one",
         [&](PaletteConfiguration& p) {
             p.displayMode = PaletteDisplayMode::thisDisplay;
             p.singleDisplayRecordID = elsewhere;
         },
         "noAttachedPalette"},
        {"several displays without a list: its own display",
         [&](PaletteConfiguration& p) {
             p.displayMode = PaletteDisplayMode::multipleDisplays;
             p.singleDisplayRecordID = attachedDisplay();
             // With the list empty, the palette's single display decides, and that one is
             // attached. The next row keeps the same single display but fills the list, and the
             // list then wins.
             p.multipleDisplayRecordIDs.clear();
         },
         "ready"},
        {"several displays, none of them attached",
         [&](PaletteConfiguration& p) {
             p.displayMode = PaletteDisplayMode::multipleDisplays;
             p.singleDisplayRecordID = attachedDisplay();
             p.multipleDisplayRecordIDs = {elsewhere};
         },
         "noAttachedPalette"},
    };
    for (const Case& test : cases) {
        showMinimizedWindows(test.place);
        runUntil([&] { return reason() == test.reason; });
        EXPECT_EQ(reason(), test.reason) << test.name;
        EXPECT_EQ(coordinator().service().isEnabled(), test.reason == "ready") << test.name;
        // Having no palette to serve is not reported as a problem: the status stays empty for
        // "noAttachedPalette" as well as for "ready".
        EXPECT_FALSE(settings().statusMessage()) << test.name;
    }
}

TEST_F(MinimizationPolicyTest, EachChangedDecisionIsLoggedOnceAndStopEndsWithEverythingOff) {
    // The capture has to begin before the launch, or the first line, the one with
    // previousReason=uninitialized, would be missed.
    const LogCapture log;
    launchIntercepting();
    std::vector<std::string> lines = policyLines(log);
    // Stops the test here because front() and back() below are undefined on an empty list.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("Minimization policy changed, previousReason=uninitialized, "))
        << lines.front();
    // The Dock takes the effect over once it restarted.
    EXPECT_EQ(lines.back(), "Minimization policy changed, previousReason=dockNotReady, reason=ready, "
                            "active=true, attachedDisplays=1, hasDemand=true, hasPermissions=true, "
                            "dockIsReady=true, interceptionFailed=false, monitorsWindows=true, "
                            "interceptsEvents=true");
    const std::size_t before = lines.size();
    coordinator().updatePolicy();
    coordinator().updatePolicy();
    EXPECT_EQ(policyLines(log).size(), before) << "an unchanged decision is not logged again";

    const platform::WindowNumber window = openBrowserWindow();
    // The window is minimized by the system and not through its button, so the cell comes from
    // monitoring alone. It gives the stop below something to clear.
    world->windows().setMinimized(window, true);
    runUntil([&] { return !cells().empty(); });
    ASSERT_FALSE(cells().empty());
    coordinator().stop();
    coordinator().stop();
    executor.runUntilIdle();
    lines = policyLines(log);
    // One line more than before covers the first stop only. It also shows that minimizing the
    // window in between did not count as a changed decision.
    ASSERT_EQ(lines.size(), before + 1) << "the second stop does nothing";
    // Stopping leaves the inputs as they were: demand, permissions and the Dock still read true.
    // Only active, monitorsWindows and interceptsEvents turn false, under a reason of their own.
    EXPECT_EQ(lines.back(), "Minimization policy changed, previousReason=ready, reason=coordinatorStopped, "
                            "active=false, attachedDisplays=1, hasDemand=true, hasPermissions=true, "
                            "dockIsReady=true, interceptionFailed=false, monitorsWindows=false, "
                            "interceptsEvents=false");
    EXPECT_TRUE(cells().empty());
    EXPECT_FALSE(coordinator().service().isEnabled());
    EXPECT_FALSE(settings().canRetrySetup());
}

TEST_F(MinimizationPolicyTest, ATapThatCannotBeMadeStopsMonitoringUntilASetupRetry) {
    // Armed before the launch so that it hits the first tap the program makes. It covers one
    // creation, which is why the retry further down can succeed without the fault being cleared.
    world->input().taps().failCreate(1);
    launchWithBothPermissions();
    showMinimizedWindows([](PaletteConfiguration& p) { p.displayMode = PaletteDisplayMode::everyDisplay; });
    runUntil([&] { return reason() == "interceptionFailed"; });
    ASSERT_EQ(reason(), "interceptionFailed");
    EXPECT_FALSE(coordinator().service().isEnabled());
    EXPECT_EQ(coordinator().interceptionFailure(), std::optional<std::string>(kTapFailure));
    EXPECT_EQ(settings().statusMessage(), std::optional<std::string>(kTapFailure));
    EXPECT_TRUE(settings().canRetrySetup());
    EXPECT_FALSE(dockValue("minimize-to-application")) << "the Dock's effect is given back while it failed";

    // The retry reaches the coordinator through this signal: without a connection retrySetup()
    // would have no listener, and with two the setup would be retried twice.
    ASSERT_EQ(settings().setupRetryRequested().connectionCount(), 1U);
    settings().retrySetup();
    // Waits for both, because the decision and the tap are separate states: the reason can read
    // "ready" before events are being intercepted.
    runUntil([&] { return reason() == "ready" && coordinator().service().interceptsEvents(); });
    EXPECT_EQ(reason(), "ready");
    EXPECT_FALSE(coordinator().interceptionFailure());
    EXPECT_FALSE(settings().statusMessage());
    EXPECT_FALSE(settings().canRetrySetup());
}

TEST_F(MinimizationPolicyTest, ADockThatDoesNotTakeOverLeavesWindowsAloneAndOffersARetry) {
    // The request that would restart the Dock is lost for as long as this fault stands, so the
    // takeover cannot complete.
    world->faults().on("ProcessControl.kill").drop();
    launchWithBothPermissions();
    showMinimizedWindows([](PaletteConfiguration& p) { p.displayMode = PaletteDisplayMode::everyDisplay; });
    // Waits for the retry offer and not for the reason, because "dockNotReady" is also the
    // ordinary step before "ready" in a launch that goes well. Waiting for the reason could end
    // before the takeover has failed.
    runUntil([&] { return settings().canRetrySetup(); });
    EXPECT_EQ(reason(), "dockNotReady");
    EXPECT_FALSE(coordinator().service().isEnabled());
    EXPECT_FALSE(coordinator().service().interceptsEvents());
    // Without this check the comparison below would also pass if both optionals were empty.
    ASSERT_TRUE(settings().statusMessage());
    EXPECT_EQ(settings().statusMessage(), components().dock.dockSettings->minimizationSession().lastErrorDescription());

    // The fault must go before the retry, or the new attempt would lose its restart request as
    // well.
    world->faults().clear();
    settings().retrySetup();
    runUntil([&] { return reason() == "ready" && coordinator().service().interceptsEvents(); });
    EXPECT_EQ(reason(), "ready");
    EXPECT_FALSE(settings().statusMessage());
    EXPECT_FALSE(settings().canRetrySetup());
}

TEST_F(MinimizationPolicyTest, APermissionGrantedWhileTheProgramStaysBehindStartsMonitoring) {
    // Only one of the two permissions is granted, set before the launch so that the program's
    // first read already finds the other missing.
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    launch();
    controller().store().setFirstLaunchIsPending(false);
    application().becomeActive();
    executor.runUntilIdle();
    showMinimizedWindows([](PaletteConfiguration& p) { p.displayMode = PaletteDisplayMode::everyDisplay; });
    // Whatever the launch set going (the Dock's restarts and their notices) is over before the answer.
    test_support::runFor(executor, clock, 10s);
    ASSERT_EQ(reason(), "permissionsUnavailable");
    ASSERT_EQ(settings().statusMessage(),
              std::optional<std::string>(ZelmarVekMinimizationCoordinator::kSuspendedMessage));

    // The answer to the system's question comes while another application is in front: the read
    // alone moves the decision, and with it the Dock's takeover and the status text.
    world->permissions().setGranted(platform::sim::Permission::screenRecording, true);
    // Changing the world's permission does not by itself tell the program; this read does.
    settings().refreshPermissions();
    executor.runUntilIdle();
    // At this point only the permission reason has to be gone. The Dock may still have to take
    // over, so "ready" is waited for separately below.
    EXPECT_NE(reason(), "permissionsUnavailable");
    EXPECT_TRUE(coordinator().state() && coordinator().state()->hasPermissions);
    EXPECT_NE(settings().statusMessage(),
              std::optional<std::string>(ZelmarVekMinimizationCoordinator::kSuspendedMessage));
    runUntil([&] { return reason() == "ready"; });
    EXPECT_EQ(reason(), "ready");
    EXPECT_TRUE(coordinator().service().isEnabled());
    EXPECT_TRUE(dockValue("minimize-to-application")) << "the Dock's effect is taken over";
    EXPECT_FALSE(settings().statusMessage());

    // Losing a permission, read the same way, suspends minimizing at once.
    world->permissions().setGranted(platform::sim::Permission::screenRecording, false);
    settings().refreshPermissions();
    // No clock time passes here, unlike in the waits above: suspending has to follow from the work
    // already queued by the read.
    executor.runUntilIdle();
    EXPECT_EQ(reason(), "permissionsUnavailable");
    EXPECT_FALSE(coordinator().service().isEnabled());
    EXPECT_EQ(settings().statusMessage(),
              std::optional<std::string>(ZelmarVekMinimizationCoordinator::kSuspendedMessage));
}

TEST_F(MinimizationPolicyTest, AWindowIdentityFailureStopsMonitoringUntilASetupRetry) {
    const std::string missing(ZelmarVekMinimizationAccessibility::identityAPIMissing);
    // Stays in force until it is switched back, unlike the single failed tap, so identities must
    // be made readable again before the retry.
    world->windows().setWindowNumberResolvable(false);
    launchWithBothPermissions();
    showMinimizedWindows([](PaletteConfiguration& p) { p.displayMode = PaletteDisplayMode::everyDisplay; });
    runUntil([&] { return reason() == "interceptionFailed"; });
    ASSERT_EQ(reason(), "interceptionFailed");
    EXPECT_FALSE(coordinator().service().isEnabled());
    EXPECT_FALSE(components().minimization.windowTracking->isTracking());
    // The reason word is the same as for a tap that cannot be made; only this text tells the two
    // failures apart.
    EXPECT_EQ(coordinator().interceptionFailure(), std::optional<std::string>(missing));
    EXPECT_EQ(settings().statusMessage(), std::optional<std::string>(missing));
    EXPECT_TRUE(settings().canRetrySetup());
    EXPECT_FALSE(dockValue("minimize-to-application")) << "the Dock minimizes windows its own way meanwhile";

    // Once identities can be read again, a retry brings tracking and interception back.
    world->windows().setWindowNumberResolvable(true);
    settings().retrySetup();
    // A window opened after the retry shows that tracking really runs again and not just that the
    // reason has changed.
    const platform::WindowNumber window = openBrowserWindow();
    runUntil([&] { return reason() == "ready" && coordinator().service().interceptsEvents() && isTracked(window); });
    EXPECT_EQ(reason(), "ready");
    EXPECT_TRUE(isTracked(window));
    EXPECT_FALSE(settings().statusMessage());
    EXPECT_FALSE(settings().canRetrySetup());
}

TEST_F(MinimizationPolicyTest, AFailureOfAnEndedMonitoringPeriodLeavesTheNextOneAlone) {
    launchIntercepting();
    const LogCapture log;
    // Looks for the whole line, not a part of it, among those logged since the capture above
    // began.
    const auto failed = [&] {
        const std::vector<std::string> lines = log.messages("windows");
        return std::find(lines.begin(), lines.end(), "Minimized-window interception failed") != lines.end();
    };
    // A period whose tap cannot be made; its failure is on its way to the main thread when the
    // period ends and the next begins.
    world->input().taps().failCreate(1);
    coordinator().stop();
    // Lets the first period wind down completely, so the failure found below can only belong to
    // the period started next.
    executor.runUntilIdle();
    coordinator().start();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The failure arises on another thread, so the wait uses real time and gives up after ten
    // seconds. The executor is deliberately not run here: that would deliver the failure while its
    // own period still lasts, and the case under test would not arise.
    while (!failed() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(failed()) << "the period's tap failed";
    // Stop and start follow each other with no executor run between them, so the old failure is
    // still queued when the new period begins. The one armed tap failure is used up, so the new
    // tap can be made.
    coordinator().stop();
    coordinator().start();
    runUntil([&] { return coordinator().service().interceptsEvents(); });
    // Runs whatever is still queued before the checks, so that a late failure could not slip in
    // after them.
    executor.runUntilIdle();
    EXPECT_EQ(reason(), "ready");
    EXPECT_TRUE(coordinator().service().interceptsEvents());
    EXPECT_FALSE(coordinator().interceptionFailure());
    EXPECT_FALSE(settings().statusMessage());
}

TEST_F(MinimizationPolicyTest, TheSystemsSleepWakeAndSessionNoticesAreLoggedWithTheDecisionWhileActive) {
    launchIntercepting();
    // The cast is unchecked and relies on the fixture's host holding the simulated workspace.
    auto& workspace = static_cast<platform::sim::SimWorkspace&>(*host.workspace);
    const std::string policy = coordinator().state()->summary();
    struct Case {
        platform::WorkspaceSessionNotice notice;
        const char* event;
    };
    const std::vector<Case> cases = {
        {platform::WorkspaceSessionNotice::willSleep, "systemWillSleep"},
        {platform::WorkspaceSessionNotice::didWake, "systemDidWake"},
        {platform::WorkspaceSessionNotice::screensDidSleep, "screensDidSleep"},
        {platform::WorkspaceSessionNotice::screensDidWake, "screensDidWake"},
        {platform::WorkspaceSessionNotice::sessionDidBecomeActive, "sessionBecameActive"},
        {platform::WorkspaceSessionNotice::sessionDidResignActive, "sessionResignedActive"},
    };
    for (const Case& test : cases) {
        // Each notice gets a fresh capture, so exactly one line is expected for it. The executor
        // is not run after the post, so the line must be written during the call itself.
        const LogCapture log;
        workspace.post(test.notice);
        EXPECT_EQ(log.messages("windows"),
                  std::vector<std::string>{"Minimization environment changed, event=" + std::string(test.event) +
                                           ", policy={" + policy + "}"})
            << test.event;
    }
    EXPECT_EQ(coordinator().state()->summary(), policy) << "a notice changes nothing";

    coordinator().stop();
    // Begins after the stop, whose own decision line would otherwise be captured and fail the
    // check.
    const LogCapture log;
    workspace.post(platform::WorkspaceSessionNotice::didWake);
    EXPECT_TRUE(log.messages("windows").empty()) << "nothing is logged while stopped";
}

class WindowShadeReduxPolicyTest : public MinimizationPolicyTest {
protected:
    // Serves both as the bundle identifier to launch and look for and as the preferences domain
    // holding the utility's settings.
    static constexpr const char* kDomain = "com.totallynotmalicious.WindowShadeRedux";

    // A failed ASSERT leaves only this helper and the calling test goes on, so callers check for
    // themselves that the utility is listed.
    void launchWindowShadeRedux() {
        ASSERT_TRUE(world->apps().install("WindowShade Redux.app", "/Applications/WindowShade Redux.app"));
        ASSERT_TRUE(world->apps().launch(kDomain));
    }

    bool windowShadeReduxIsListed() {
        const auto& running = components().running.runningApplicationMonitor->unfilteredApplicationObjects();
        return std::any_of(running.begin(), running.end(), [](const platform::RunningApplicationRef& application) {
            return application && application->bundleIdentifier == std::optional<std::string>(kDomain);
        });
    }

    // Clicks the window's minimize button; whether the event tap took the press.
    bool clickIsTaken(platform::WindowNumber window) {
        // One click adds a press and a release to the log, so the press is the last entry but one:
        // with five entries, index 3. Earlier clicks stay in the log and are ignored.
        world->input().click(minimizeButton(window));
        const auto& deliveries = world->input().log();
        EXPECT_GE(deliveries.size(), 2U);
        // EXPECT_GE does not stop the function, and with fewer than two entries the unsigned
        // subtraction below would wrap around to a huge index.
        if (deliveries.size() < 2) {
            return false;
        }
        const auto& press = deliveries[deliveries.size() - 2];
        EXPECT_EQ(press.event.type, platform::EventType::leftMouseDown);
        return press.swallowed;
    }
};

TEST_F(WindowShadeReduxPolicyTest, TheUtilitysGestureIsLeftToItFromTheMomentTheRunningApplicationsListItUntilItQuits) {
    // The utility shades windows with their minimize button; Command-M still minimizes.
    world->prefs().setExternal(
        kDomain, "DefaultSettings",
        PlistValue::dictionary(
            {{"Events",
              PlistValue::dictionary({{"MinimizeButton", PlistValue::dictionary({{"Action", "WindowShade"}})}})}}));
    const platform::WindowNumber first = launchIntercepting();
    // Beside the first one, so that neither covers the other's button.
    platform::sim::SimWindowOptions beside;
    beside.frame = Rect(800, 80, 400, 300);
    beside.title = "Receipts";
    beside.style = platform::sim::SimWindowStyle::standard();
    const platform::WindowNumber second = world->windows().open(browser(), beside);
    runUntil([&] { return isTracked(second); });
    ASSERT_TRUE(isTracked(second));

    // Only what the launch itself brings runs, up to the monitor's listing and the work it posts:
    // no other input of the decision changes meanwhile. The system does not announce the launch
    // (as it may for an agent), so the monitor lists it only after the notice of the changed list.
    world->faults().on("Workspace.launchMessages", kDomain).drop();
    launchWindowShadeRedux();
    runUntil([&] { return windowShadeReduxIsListed(); });
    executor.runUntilIdle();
    ASSERT_TRUE(windowShadeReduxIsListed());
    // Giving up one gesture does not change the reason, which still reads "ready"; only the status
    // text and the fate of the click show it.
    EXPECT_EQ(reason(), "ready") << "Command-M is still taken";
    ASSERT_TRUE(settings().statusMessage());
    EXPECT_TRUE(settings().statusMessage()->starts_with("Some window gestures are handled by "))
        << *settings().statusMessage();
    EXPECT_FALSE(clickIsTaken(first)) << "the utility's minimize button";

    ASSERT_TRUE(world->apps().quit(world->apps().process(kDomain)->processIdentifier));
    runUntil([&] { return !windowShadeReduxIsListed(); });
    executor.runUntilIdle();
    ASSERT_FALSE(windowShadeReduxIsListed());
    EXPECT_FALSE(settings().statusMessage());
    EXPECT_TRUE(clickIsTaken(second)) << "ours again once the utility quit";
}

TEST_F(WindowShadeReduxPolicyTest, WindowShadeReduxClaimingNoGestureLeavesInterceptionOnThroughout) {
    launchIntercepting();
    // The program is put behind first so that becomeActive() below is a real change.
    application().resignActive();
    const LogCapture log;
    launchWindowShadeRedux();
    runUntil([&] { return windowShadeReduxIsListed(); });
    ASSERT_TRUE(windowShadeReduxIsListed());
    application().becomeActive();
    // Every update the launch brings has run.
    for (int turn = 0; turn < 20; ++turn) {
        // Twenty steps of 10 ms give delayed updates 200 ms of simulated time to run.
        clock.advance(std::chrono::milliseconds(10), executor);
    }
    executor.runUntilIdle();
    EXPECT_EQ(reason(), "ready");
    EXPECT_TRUE(coordinator().service().interceptsEvents());
    // Checks every decision on the way, since a brief switch to "compatibility" that was undone
    // would not show in the final reason.
    for (const std::string& line : policyLines(log)) {
        EXPECT_EQ(line.find("reason=compatibility"), std::string::npos) << line;
    }
    EXPECT_FALSE(settings().statusMessage());
}

TEST_F(WindowShadeReduxPolicyTest, WindowShadeReduxClaimingEveryGestureLeavesOnlyMonitoring) {
    // Not a Boolean: the utility's settings cannot be read, so it is taken to claim everything.
    world->prefs().setExternal(kDomain, "Enabled", PlistValue(std::int64_t{1}));
    launchIntercepting();
    application().resignActive();
    launchWindowShadeRedux();
    runUntil([&] { return windowShadeReduxIsListed(); });
    // Coming back to the program reads the utility's settings again.
    application().becomeActive();
    runUntil([&] { return reason() == "compatibility"; });
    ASSERT_EQ(reason(), "compatibility");
    // Monitoring and interception part here: the service stays enabled and follows windows, while
    // the gestures are left to the utility.
    EXPECT_TRUE(coordinator().service().isEnabled());
    EXPECT_FALSE(coordinator().service().interceptsEvents());
    ASSERT_TRUE(settings().statusMessage());
    EXPECT_TRUE(settings().statusMessage()->starts_with("Minimize gestures are handled by "))
        << *settings().statusMessage();

    ASSERT_TRUE(world->apps().quit(world->apps().process(kDomain)->processIdentifier));
    // The program is not reactivated this time; the utility's quitting alone has to bring
    // interception back.
    runUntil([&] { return reason() == "ready"; });
    EXPECT_EQ(reason(), "ready");
    EXPECT_FALSE(settings().statusMessage());
}

} // namespace
} // namespace zelmar::app
