/*
 * Checks that the pointer monitor counts as tracking a menu exactly while one is open.
 * `connectMenuTracking` links the host's menus to the monitor for as long as the returned
 * connections live. The simulated interface is told beforehand what to do during the next menu,
 * and `popUp` then plays it through before returning.
 */
#include "app/pointer/pointer_monitor_environments.h"

#include "platform/sim/ui/world_user_interface.h"

#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::app {
namespace {

class MenuTrackingTest : public platform::sim::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        monitor = GlobalPointerMonitor::create(globalPointerMonitorEnvironment(host, nullptr), executor, clock);
        // Notes the monitor's state at the moment the item's action runs; an optional left empty
        // would mean it never ran.
        menu.addItem(platform::MenuItem::make("Open", [this] { trackingWhenChosen = monitor->isTrackingMenu(); }));
    }

    std::shared_ptr<GlobalPointerMonitor> monitor;
    platform::Menu menu{"Context"};
    std::optional<bool> trackingWhenChosen;
};

TEST_F(MenuTrackingTest, TheMonitorPausesWhileAMenuIsTrackedAndResumesBeforeTheChosenActionRuns) {
    const ScopedConnections connections = connectMenuTracking(*host.menus, monitor);
    std::optional<bool> trackingMeanwhile;
    world->ui().whileNextMenuTracks([&](platform::Menu&) { trackingMeanwhile = monitor->isTrackingMenu(); });
    world->ui().chooseMenuItem({"Open"});
    EXPECT_FALSE(monitor->isTrackingMenu());
    host.menus->popUp(menu, Point(100, 500));
    EXPECT_EQ(trackingMeanwhile, true);
    // False and not empty: the action ran, and tracking had already ended by then.
    EXPECT_EQ(trackingWhenChosen, false);
    EXPECT_FALSE(monitor->isTrackingMenu());
}

TEST_F(MenuTrackingTest, NothingReachesTheMonitorOnceTheConnectionsAreGoneOrTheMonitorIs) {
    { const ScopedConnections connections = connectMenuTracking(*host.menus, monitor); }
    std::optional<bool> trackingMeanwhile;
    world->ui().whileNextMenuTracks([&](platform::Menu&) { trackingMeanwhile = monitor->isTrackingMenu(); });
    host.menus->popUp(menu, Point(100, 500));
    EXPECT_EQ(trackingMeanwhile, false);

    const ScopedConnections connections = connectMenuTracking(*host.menus, monitor);
    // The connections now outlive the monitor. No choice is set up for this menu, so `popUp`
    // returns null and the item's action, which uses `monitor`, does not run.
    monitor.reset();
    executor.runUntilIdle();
    EXPECT_EQ(host.menus->popUp(menu, Point(100, 500)), nullptr);
}

} // namespace
} // namespace zelmar::app
