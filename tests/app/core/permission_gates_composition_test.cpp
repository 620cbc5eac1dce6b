#include "support/app/app_core_fixture.h"

#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/permissions/world_permissions.h"
#include "platform/sim/windows/world_windows.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class PermissionGatesCompositionTest : public AppCoreTest {};

TEST_F(PermissionGatesCompositionTest, AWindowScopeOfThePaletteWaitsForAccessibilityUntilTheApplicationIsBack) {
    launch();
    const DisplayDirectory::AttachedDisplay display = settleOnTheWorldsDisplays();
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Bottom", display.id());
    palette.includesRunningApplications = true;
    controller().store().setPalettes({palette});
    executor.runUntilIdle();
    world->permissions().setGranted(platform::sim::Permission::accessibility, false);

    components().zelmarModel->requestRunningApplicationDisplayScope(RunningApplicationDisplayScope::onThisDisplay,
                                                                    {palette.id, display.id()});
    executor.runUntilIdle();
    EXPECT_EQ(controller().store().palette(palette.id)->runningApplicationDisplayScope,
              RunningApplicationDisplayScope::all);

    world->permissions().setGranted(platform::sim::Permission::accessibility, true);
    controller().handleOwnActivation();
    executor.runUntilIdle();
    EXPECT_EQ(controller().store().palette(palette.id)->runningApplicationDisplayScope,
              RunningApplicationDisplayScope::onThisDisplay);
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
