// The Dock space reservation as the program composes it: a palette set to reserve space makes the
// simulated Dock keep clear of it, and the Dock gets its settings back when the palette stops
// asking and at quit.

#include "support/app/app_core_fixture.h"
#include "support/foundation/log_contains.h"
#include "support/foundation/run_for.h"

#include "palette_model/icon_sizing_diagnostics.h"
#include "platform/sim/apps/world_processes.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/input/world_input.h"
#include "platform/sim/input/world_taps.h"
#include "platform/sim/system/preferences/world_prefs.h"
#include "platform/sim/windows/world_windows.h"
#include "platform/windows/registered_window.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelmar::app {
namespace {

class SpaceReservationCompositionTest : public AppCoreTest {
protected:
    // The first-launch palette, then set to reserve space as its editor does.
    void launchWithReservingPalette() {
        launch();
        settleOnTheWorldsDisplays();
        runFor(std::chrono::seconds(20));
        std::vector<PaletteConfiguration> palettes = controller().store().palettes();
        ASSERT_EQ(palettes.size(), 1u);
        palettes.front().reserveSpaceInMacOS = true;
        controller().store().setPalettes(palettes);
        runFor(std::chrono::seconds(20));
    }

    void runFor(Duration duration) { test_support::runFor(executor, clock, duration); }

    // Command-Shift-4, as a user starts a capture of a part of the screen.
    void startFiveSecondCapture() {
        world->processes().setCaptureDuration(std::chrono::seconds(5));
        world->input().setModifiers({platform::ModifierFlags::command | platform::ModifierFlags::shift});
        world->input().key(21);
        world->input().setModifiers({});
        runFor(std::chrono::milliseconds(100));
    }

    PlistDictionary dockDomain() { return world->prefs().readExternal(platform::PreferenceDomains::dock); }
};

// Screenshot protection is wanted exactly while a palette reserving the Dock's space is shown.
TEST_F(SpaceReservationCompositionTest, AReservingPaletteStagesScreenshotProtectionUntilItStopsReserving) {
    launchWithReservingPalette();
    EXPECT_TRUE(components().central.model->screenshotDemand());
    EXPECT_EQ(components().dock.screenshotProtection->stagedDemand(), true);
    EXPECT_TRUE(components().dock.dockSettings->screenshotProtectionEnabled());

    std::vector<PaletteConfiguration> palettes = controller().store().palettes();
    palettes.front().reserveSpaceInMacOS = false;
    controller().store().setPalettes(palettes);
    runFor(std::chrono::seconds(20));
    EXPECT_FALSE(components().central.model->screenshotDemand());
    EXPECT_EQ(components().dock.screenshotProtection->stagedDemand(), false);
    EXPECT_FALSE(components().dock.dockSettings->screenshotProtectionEnabled());
}

// A capture started with the screenshot shortcut keeps the concealed Dock hidden while the capture
// process lives, found by the fallback scan the shortcut asks for.
TEST_F(SpaceReservationCompositionTest, AScreenshotShortcutHidesTheConcealedDockWhileItsCaptureLives) {
    launchWithReservingPalette();
    ASSERT_TRUE(components().dock.screenshotProtection->isObservingCaptures());
    EXPECT_FALSE(components().dock.dockSettings->screenshotCaptureIsActive());
    const bool autoHideBefore = world->dock().autoHide();

    startFiveSecondCapture();
    ASSERT_EQ(world->processes().captures().size(), 1u);
    EXPECT_TRUE(components().dock.dockSettings->screenshotCaptureIsActive());
    EXPECT_TRUE(world->dock().autoHide()) << "the Dock is hidden for the capture";

    runFor(std::chrono::seconds(6));
    EXPECT_TRUE(world->processes().captures().empty());
    EXPECT_FALSE(components().dock.dockSettings->screenshotCaptureIsActive());
    EXPECT_EQ(world->dock().autoHide(), autoHideBefore) << "the Dock's own setting is back";
}

TEST_F(SpaceReservationCompositionTest, ADockThatCannotBeHiddenForACaptureSaysSo) {
    launchWithReservingPalette();
    ASSERT_TRUE(components().dock.screenshotProtection->isObservingCaptures());
    const LogCapture log;
    world->prefs().dropWrites("com.apple.dock");
    startFiveSecondCapture();
    ASSERT_EQ(world->processes().captures().size(), 1u);
    EXPECT_TRUE(test_support::logContains(log, "Updating screenshot Dock concealment failed: "));
}

TEST_F(SpaceReservationCompositionTest, AReservingPaletteGetsTheDocksEdgeAndQuitGivesTheDockBack) {
    const PlistDictionary before = dockDomain();
    launchWithReservingPalette();
    ZelmarVekDockReservationCoordinator& reservation = *components().dock.spaceReservation;
    EXPECT_TRUE(reservation.isActive());
    EXPECT_FALSE(reservation.lastError()) << reservation.lastError()->message;
    EXPECT_TRUE(reservation.hasMask());
    EXPECT_TRUE(components().dockObservation.reservationEnvironment->isActive());
    EXPECT_TRUE(components().dock.dockSettings->reservation());
    EXPECT_NE(dockDomain(), before) << "the Dock took the palette's size";
    const std::vector<ReservationCandidate> candidates = components().dock.reservationSources->candidates();
    ASSERT_EQ(candidates.size(), 1u);
    const auto reserved = world->dock().reservation(candidates.front().displayID);
    ASSERT_TRUE(reserved);
    // The Dock's depths are whole points of its own steps: the deepest one that stays clear of the
    // palette.
    const double strip = candidates.front().backgroundFrame.maxY() - candidates.front().displayFrame.minY();
    EXPECT_LE(reserved->second, strip + 0.5) << "the Dock keeps clear of the palette";
    EXPECT_GE(reserved->second, strip - 2);

    application().terminate();
    runFor(std::chrono::seconds(8));
    EXPECT_TRUE(application().hasTerminated());
    EXPECT_FALSE(components().dock.dockSettings->holdsOverrides());
    EXPECT_EQ(dockDomain(), before);
    EXPECT_FALSE(world->dock().autoHide());
}

TEST_F(SpaceReservationCompositionTest, AReleaseThatFailsAtQuitIsLoggedAndTheDocksSettingsComeBackAllTheSame) {
    const PlistDictionary before = dockDomain();
    launchWithReservingPalette();
    ASSERT_TRUE(components().dock.spaceReservation->hasMask());
    // The first writes to the Dock's domain at quit fail (switching screenshot protection off, once
    // at the stop and again in its reconciliation, and the release's own); the quit's last word
    // does not.
    world->faults().on("Preferences.synchronize", "com.apple.dock").fail(Error::cocoa(4, "disk full")).times(3);
    log.clear();

    application().terminate();
    runFor(std::chrono::seconds(8));
    EXPECT_TRUE(application().hasTerminated());
    const std::vector<std::string> messages = log.messages("dock");
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Could not finish Dock reservation concealment before termination. Continuing with Dock "
                        "preference recovery."),
              messages.end())
        << ::testing::PrintToString(messages);
    EXPECT_FALSE(components().dock.dockSettings->holdsOverrides());
    EXPECT_EQ(dockDomain(), before);
}

// The concealed Dock's input tap reports to the icon-sizing trace once the user's setting turns it on:
// the pointer events it routes and its disabling.
TEST_F(SpaceReservationCompositionTest, TheConcealedDocksTapTellsTheIconSizingTraceWhatItSees) {
    launchWithReservingPalette();
    ASSERT_TRUE(components().dock.spaceReservation->hasMask());
    const std::vector<Rect> frames = components().dock.dockMaskInputRouter->inputFrames();
    ASSERT_FALSE(frames.empty());
    std::shared_ptr<platform::sim::SimTap> sessionTap;
    for (const std::shared_ptr<platform::sim::SimTap>& tap : world->input().taps().list()) {
        if (tap->options().mask == ZelmarVekDockMaskInputRouter::kSessionMask) {
            sessionTap = tap;
        }
    }
    ASSERT_NE(sessionTap, nullptr);
    const auto traced = [this](std::string_view prefix) {
        const std::vector<std::string> messages = log.messages("icon-sizing");
        return std::any_of(messages.begin(), messages.end(), [prefix](const std::string& line) {
            return line.starts_with("arrival=") && line.substr(line.find(' ') + 1).starts_with(prefix);
        });
    };

    world->input().click(Point(frames.front().midX(), frames.front().midY()));
    EXPECT_FALSE(traced("pointer boundary=dockTap")) << "the trace is off";

    GlobalSettings global = controller().store().global();
    global.iconSizingDiagnostics = true;
    controller().store().setGlobal(global);
    runFor(std::chrono::seconds(1));
    ASSERT_TRUE(IconSizingDiagnostics::isEnabled());
    world->input().click(Point(frames.front().midX(), frames.front().midY()));
    world->input().taps().disable(sessionTap, platform::kTapDisabledByTimeout);
    executor.runUntilIdle();
    EXPECT_TRUE(traced("pointer boundary=dockTap type=1 "));
    EXPECT_TRUE(traced("pointer boundary=dockTap type=2 "));
    EXPECT_TRUE(traced("dock-tap-disabled type=4294967294 target=session"));
    IconSizingDiagnostics::setEnabled(false);
}

// Over the concealed Dock the palette windows judge the pointer by the window its input is routed
// to, beneath the Dock's own windows, not by the Dock's window on top.
TEST_F(SpaceReservationCompositionTest, PaletteWindowsLookThroughTheConcealedDockToTheWindowBeneath) {
    launchWithReservingPalette();
    ASSERT_TRUE(components().dock.spaceReservation->hasMask());
    const std::vector<Rect> frames = components().dock.dockMaskInputRouter->inputFrames();
    ASSERT_FALSE(frames.empty());
    const auto routed = components().paletteWindows.windows->currentServices().dockMaskRoutedWindowNumber;
    ASSERT_TRUE(routed);

    const Rect strip = frames.front();
    platform::sim::SimWindowOptions dockWindow;
    dockWindow.frame = windowServerRectFromAppKit(strip, world->windows().primaryHeight());
    dockWindow.level = host.windowServer->dockWindowLevel();
    const platform::WindowNumber dockNumber = world->windows().open(world->dock().pid(), dockWindow);
    platform::RegisteredWindow beneath(*host.windowRegistry);
    beneath.setFrame(Rect(strip.minX(), strip.minY(), 400, 100));
    beneath.orderFront();

    const Point inside(strip.minX() + 50, strip.minY() + 10);
    EXPECT_EQ(routed(dockNumber, inside), std::optional<std::int64_t>(beneath.windowNumber()));
    EXPECT_EQ(routed(beneath.windowNumber(), inside), std::nullopt) << "not the Dock's window: nothing to look through";
    EXPECT_EQ(routed(dockNumber, Point(strip.minX() + 50, strip.maxY() + 300)), std::nullopt) << "outside the strip";
}

} // namespace
} // namespace zelmar::app
