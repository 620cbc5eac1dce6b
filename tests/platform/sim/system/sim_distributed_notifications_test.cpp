/*
 * Checks that notifications travel by name and by centre, and that observers run from the main
 * executor rather than inside post(). Each test registers its observers, posts, and then drains
 * the executor before looking at what the callbacks changed. Darwin posts also carry a number that
 * stays readable by name afterwards.
 */
#include "support/sim/sim_world_fixture.h"

#include <gtest/gtest.h>

namespace zelmar::platform::sim {
namespace {

using SimDistributedNotificationsTest = SimWorldTest;

TEST_F(SimDistributedNotificationsTest, APostReachesTheObserversOfItsNameOnItsCentreThroughTheMainExecutor) {
    DistributedNotifications& notifications = *host.distributedNotifications;
    int theme = 0;
    int darwinTheme = 0;
    Connection distributed = notifications.observe(NotificationCenterKind::distributed,
                                                   "AppleInterfaceThemeChangedNotification", [&theme] { ++theme; });
    // Same name, other centre: this counter shows that the centre is part of the match, not the
    // name alone.
    Connection darwin = notifications.observe(NotificationCenterKind::darwin, "AppleInterfaceThemeChangedNotification",
                                              [&darwinTheme] { ++darwinTheme; });

    notifications.post("AppleInterfaceThemeChangedNotification");
    notifications.post("SomethingElse");
    EXPECT_EQ(theme, 0) << "never synchronously";
    executor.runUntilIdle();
    EXPECT_EQ(theme, 1);
    EXPECT_EQ(darwinTheme, 0) << "another centre";

    // Disconnecting comes before the second post, so the count has to stay at 1 after the executor
    // is drained.
    distributed.disconnect();
    notifications.post("AppleInterfaceThemeChangedNotification");
    executor.runUntilIdle();
    EXPECT_EQ(theme, 1);
}

TEST_F(SimDistributedNotificationsTest, ADarwinPostCarriesItsState) {
    DistributedNotifications& notifications = *host.distributedNotifications;
    // A name that has not been posted yet reads as 0, so the 1 seen later can come only from the
    // post.
    EXPECT_EQ(notifications.darwinState("com.apple.system.console_mode_changed"), 0u);
    std::uint64_t seen = 0;
    // The callback takes no arguments and reads the state back by name, which requires the state
    // to be stored before observers run.
    Connection gameMode =
        notifications.observe(NotificationCenterKind::darwin, "com.apple.system.console_mode_changed",
                              [&] { seen = notifications.darwinState("com.apple.system.console_mode_changed"); });
    notifications.postDarwin("com.apple.system.console_mode_changed", 1);
    executor.runUntilIdle();
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(world->calls().count("DistributedNotifications.postDarwin"), 1u);
}

} // namespace
} // namespace zelmar::platform::sim
