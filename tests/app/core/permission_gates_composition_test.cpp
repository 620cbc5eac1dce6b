#include "support/app/app_core_fixture.h"
#include "support/app/permission_windows.h"
#include "support/foundation/run_for.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PermissionGatesCompositionTest : public AppCoreTest {};

TEST_F(PermissionGatesCompositionTest, AWindowScopeOfThePaletteWaitsForThePermissionWindowsContinue) {
    launch();
    // No first-launch editor opens while the test waits for the window's polling.
    controller().store().setFirstLaunchIsPending(false);
    const DisplayDirectory::AttachedDisplay display = settleOnTheWorldsDisplays();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Bottom", display.id());
    palette.includesRunningApplications = true;
    palette.showsRunningApplicationNotificationBadges = false;
    palette.showsHandoffActivities = false;
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);

    components().zelmarModel->requestRunningApplicationDisplayScope(RunningApplicationDisplayScope::onThisDisplay,
                                                                    {palette.id, display.id()});
    executor.runUntilIdle();
    const auto scope = [&] { return controller().store().palette(palette.id)->runningApplicationDisplayScope; };
    EXPECT_EQ(scope(), RunningApplicationDisplayScope::all);
    ZelmarVekAccessibilityPermissionWindowController* window = test_support::frontPermissionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(application().modalWindow(), window->window().windowNumber());

    // A grant seen on coming back does not apply the scope: the user confirms in the window.
    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    controller().handleOwnActivation();
    executor.runUntilIdle();
    EXPECT_EQ(scope(), RunningApplicationDisplayScope::all);
    test_support::pressPrimaryButton(*window);
    test_support::runFor(executor, clock, ZelmarVekAccessibilityPermissionModel::pollingInterval);
    ASSERT_EQ(test_support::primaryButtonTitle(*window), "Continue");
    test_support::pressPrimaryButton(*window);
    executor.runUntilIdle();
    EXPECT_EQ(scope(), RunningApplicationDisplayScope::onThisDisplay);
    EXPECT_EQ(test_support::frontPermissionWindow(), nullptr);
}

TEST_F(PermissionGatesCompositionTest, TheBadgeMonitorReadsTheSimulatedDockExceptInATestHost) {
    world->dock().setStatusLabel("com.apple.finder", "2");
    launch();
    ASSERT_FALSE(components().isTestHost);
    components().dockBadgeMonitor->setDemand({true, false});
    executor.runUntilIdle();
    EXPECT_EQ(components().dockBadgeMonitor->badgeLabelsByBundleIdentifier(),
              (std::map<std::string, std::string>{{"com.apple.finder", "2"}}));
}

TEST_F(PermissionGatesCompositionTest, ATestHostGetsTheDisabledDockBadgeAccess) {
    world->setEnvironment(std::string(platform::kTestHostEnvironmentVariable), "1");
    world->dock().setStatusLabel("com.apple.finder", "2");
    launch();
    ASSERT_TRUE(components().isTestHost);
    EXPECT_FALSE(components().dockBadgeAccess->isTrusted());
    components().dockBadgeMonitor->setDemand({true, true});
    executor.runUntilIdle();
    EXPECT_FALSE(components().dockBadgeMonitor->isObservingChanges());
    EXPECT_TRUE(components().dockBadgeMonitor->badgeLabelsByBundleIdentifier().empty());
}

} // namespace
} // namespace zelmar::app
