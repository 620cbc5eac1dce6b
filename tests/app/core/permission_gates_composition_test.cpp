/*
 * Drives the launched program against a simulated Mac to check how accessibility permission gates
 * palette features and Dock badges. Tests change the world's permissions, Dock or environment, act
 * through the store or the central model, and drain the executor before looking at windows, stored
 * palettes or recorded calls. Permission windows are modal and come one at a time, so a second
 * request waits for the first to end. Whatever the composition decides while it is made, such as
 * being a test host, has to be set in the world before launch().
 */
#include "support/app/app_core_fixture.h"
#include "support/app/permission_windows.h"
#include "support/foundation/run_for.h"

#include "settings/minimized/zelmar_vek_minimized_windows_enable_coordinator.h"
#include "settings/permissions/zelmar_vek_permissions_model.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"

#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

// Adds nothing to the base but a suite name. Tests call launch() themselves, since some must
// prepare the world first.
class PermissionGatesCompositionTest : public AppCoreTest {};

TEST_F(PermissionGatesCompositionTest, AWindowScopeOfThePaletteWaitsForThePermissionWindowsContinue) {
    launch();
    // No first-launch editor opens while the test waits for the window's polling.
    controller().store().setFirstLaunchIsPending(false);
    const DisplayDirectory::AttachedDisplay display = settleOnTheWorldsDisplays();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Bottom", display.id());
    palette.includesRunningApplications = true;
    // With badges and Handoff off, saving this palette asks for no access, so the window found
    // later comes from the scope request alone.
    palette.showsRunningApplicationNotificationBadges = false;
    palette.showsHandoffActivities = false;
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    // The simulated Mac grants permissions by default, so the denial has to be set explicitly.
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);

    // Without access the request opens a permission window and leaves the stored scope at `all`.
    components().central.zelmarModel->requestRunningApplicationDisplayScope(
        RunningApplicationDisplayScope::onThisDisplay, {palette.id, display.id()});
    executor.runUntilIdle();
    // Reads the store afresh on each call, so one lambda serves before, during and after the
    // window.
    const auto scope = [&] { return controller().store().palette(palette.id)->runningApplicationDisplayScope; };
    EXPECT_EQ(scope(), RunningApplicationDisplayScope::all);
    ZelmarVekAccessibilityPermissionWindowController* window = test_support::frontPermissionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(application().modalWindow(), window->window().windowNumber());

    // A grant seen on coming back does not apply the scope: the user confirms in the window.
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    // Stands for the user returning to the program after granting access elsewhere.
    controller().handleOwnActivation();
    executor.runUntilIdle();
    EXPECT_EQ(scope(), RunningApplicationDisplayScope::all);
    // The first press does not confirm anything yet. The model notices the grant by polling, so
    // one interval has to pass on the test's clock before the button reads "Continue"; the second
    // press then applies the scope and closes the window.
    test_support::pressPrimaryButton(*window);
    test_support::runFor(executor, clock, ZelmarVekAccessibilityPermissionModel::pollingInterval);
    ASSERT_EQ(test_support::primaryButtonTitle(*window), "Continue");
    test_support::pressPrimaryButton(*window);
    executor.runUntilIdle();
    EXPECT_EQ(scope(), RunningApplicationDisplayScope::onThisDisplay);
    EXPECT_EQ(test_support::frontPermissionWindow(), nullptr);
}

// Follows two askers through one queue: the saved palette opens the first window, the scope
// request waits behind it, and cancelling the first brings up the second.
TEST_F(PermissionGatesCompositionTest, ASavedPaletteNeedingAccessAsksOnceWithItsFeaturesAndItsCancelWarns) {
    launch();
    controller().store().setFirstLaunchIsPending(false);
    const DisplayDirectory::AttachedDisplay display = settleOnTheWorldsDisplays();
    // Denied before the palette is saved, because saving is what triggers the question here.
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Bottom", display.id());
    palette.includesRunningApplications = true;
    // These two features need access, so setPalettes() alone opens the window, without a request
    // to the model. The explanation must name both.
    palette.showsRunningApplicationNotificationBadges = true;
    palette.showsHandoffActivities = true;
    controller().store().setPalettes({palette});
    executor.runUntilIdle();

    ZelmarVekAccessibilityPermissionWindowController* window = test_support::frontPermissionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->model().purpose().title(), "Palette Features");
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::regular)
        << "the program shows a Dock icon while the window is up";
    const std::string explanation = window->model().purpose().explanation();
    EXPECT_NE(explanation.find("notification badges and Handoff activities"), std::string::npos) << explanation;
    // The same palettes again ask nothing more.
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    // Still one controller: an unchanged set of palettes must not stack a second window over the
    // first.
    EXPECT_EQ(ZelmarVekAccessibilityPermissionWindowController::openControllers().size(), 1U);

    // A feature asking meanwhile waits for this window to end.
    components().central.zelmarModel->requestRunningApplicationDisplayScope(
        RunningApplicationDisplayScope::onThisDisplay, {palette.id, display.id()});
    executor.runUntilIdle();
    EXPECT_EQ(ZelmarVekAccessibilityPermissionWindowController::openControllers().size(), 1U);
    // The same pointer shows that the scope request neither replaced the front window nor opened
    // another behind it.
    EXPECT_EQ(test_support::frontPermissionWindow(), window);

    // Emptied so that the alert count below covers nothing but what the cancel causes.
    world->calls().clear();
    test_support::pressCancel(*window);
    executor.runUntilIdle();
    const std::vector<platform::sim::Call> alerts = world->calls().named("Alerts.runModal");
    ASSERT_EQ(alerts.size(), 1U);
    EXPECT_EQ(alerts[0].arguments.front(), "Accessibility Access Is Not Enabled");
    // The waiting request gets its window once the first has ended and its warning has been shown.
    ZelmarVekAccessibilityPermissionWindowController* next = test_support::frontPermissionWindow();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->model().purpose().title(), "Show Apps on This Display");
    test_support::pressCancel(*next);
    executor.runUntilIdle();
    EXPECT_EQ(test_support::frontPermissionWindow(), nullptr);
    // The Dock icon goes away again only after the last window of the queue, and the cancelled
    // scope was never stored.
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::accessory);
    EXPECT_EQ(controller().store().palette(palette.id)->runningApplicationDisplayScope,
              RunningApplicationDisplayScope::all);
}

TEST_F(PermissionGatesCompositionTest, TheBadgeMonitorReadsTheSimulatedDockExceptInATestHost) {
    // The label is in the simulated Dock before the program starts; the monitor picks it up once
    // there is demand and the executor has run.
    world->dock().setStatusLabel("com.apple.finder", "2");
    launch();
    ASSERT_FALSE(components().dockObservation.isTestHost);
    components().dockObservation.dockBadgeMonitor->setDemand({true, false});
    executor.runUntilIdle();
    EXPECT_EQ(components().dockObservation.dockBadgeMonitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.apple.finder", "2"}}));
}

// Counterpart of the previous test: the Dock holds the same label "2", but the environment
// variable makes the composition choose an access that reads nothing.
TEST_F(PermissionGatesCompositionTest, ATestHostGetsTheDisabledDockBadgeAccess) {
    // Set before launch(), because the composition picks its Dock access while it is being made.
    world->setEnvironment(std::string(platform::kTestHostEnvironmentVariable), "1");
    world->dock().setStatusLabel("com.apple.finder", "2");
    launch();
    ASSERT_TRUE(components().dockObservation.isTestHost);
    // Not trusted even though the simulated Mac grants accessibility by default: the answer comes
    // from the disabled access, not from the world's permissions.
    EXPECT_FALSE(components().dockObservation.dockBadgeAccess->isTrusted());
    components().dockObservation.dockBadgeMonitor->setDemand({true, true});
    executor.runUntilIdle();
    EXPECT_FALSE(components().dockObservation.dockBadgeMonitor->isObservingChanges());
    // An empty map despite the label set above shows that the Dock was not read.
    EXPECT_TRUE(components().dockObservation.dockBadgeMonitor->badgeLabelsByBundleIdentifier().empty());
}

// The default simulated Mac grants everything: the automation targets are there to be asked.
TEST_F(PermissionGatesCompositionTest, TheSettingsPermissionsReadGrantedOnTheDefaultSimulatedMac) {
    launch();
    const std::shared_ptr<settings::ZelmarVekPermissionsModel> model =
        components().minimization.minimizedWindowsEnableCoordinator->sharedPermissionsModel();
    // The refresh is a task that advances when the executor runs, so statuses are read after
    // runUntilIdle(), with the handle still held.
    const TaskHandle<void> refresh = spawn(executor, model->refresh(true));
    executor.runUntilIdle();

    for (const settings::ZelmarVekPermission permission : settings::kAllPermissions) {
        EXPECT_EQ(model->status(permission), settings::ZelmarVekPermissionStatus::granted)
            << settings::rawValue(permission);
    }
}

} // namespace
} // namespace zelmar::app
