/*
 * Drives the Game Mode monitor with simulated Darwin notifications whose state word says on or
 * off. The fixture creates the monitor without registering it, so a test can post a state or
 * inject a fault before it turns monitoring on. Posting also runs the executor until idle, after
 * which the active flag, the change count and the log can be compared. A token of -1 means that no
 * registration is held.
 */
#include "dock/presentation/system/game_mode_monitor.h"

#include "support/foundation/log_contains.h"
#include "support/sim/sim_world_fixture.h"

#include "platform/sim/system/sim_distributed_notifications.h"

namespace zelmar {
namespace {

using platform::sim::SimWorldTest;

class GameModeMonitorTest : public SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        monitor = GameModeMonitor::create(host.distributedNotifications, GameModeMonitor::kNotificationName);
        monitor->setOnChange([this] { ++changes; });
    }
    platform::sim::SimDistributedNotifications& notifications() {
        // The cast relies on the host of the simulated world supplying the simulated
        // implementation behind the general interface.
        return static_cast<platform::sim::SimDistributedNotifications&>(*host.distributedNotifications);
    }
    void post(std::uint64_t state) {
        notifications().postDarwin(GameModeMonitor::kNotificationName, state);
        executor.runUntilIdle();
    }

    std::shared_ptr<GameModeMonitor> monitor;
    int changes = 0;
    LogCapture logs;
};

TEST_F(GameModeMonitorTest, TheNoticesStateWordSaysWhetherGameModeIsOn) {
    struct Case {
        std::uint64_t state;
        bool active;
        bool logged;
    };
    // The order matters, since each row starts from the state left by the row before. States 1, 0
    // and the last 1 each flip the flag; 2 is logged and reads as off, which it was already, so it
    // counts no change.
    const Case cases[] = {{1, true, false}, {0, false, false}, {2, false, true}, {1, true, false}};
    monitor->setMonitoring(true);
    ASSERT_NE(monitor->token(), -1);
    bool wasActive = false;
    for (const Case& c : cases) {
        const int before = changes;
        // Without this the message about state 2 would still be found in the row after it.
        logs.clear();
        post(c.state);
        EXPECT_EQ(monitor->isActive(), c.active) << c.state;
        EXPECT_EQ(changes, before + (c.active != wasActive ? 1 : 0)) << c.state;
        EXPECT_EQ(test_support::logContains(logs, "returned unsupported state " + std::to_string(c.state)), c.logged)
            << c.state;
        wasActive = c.active;
    }
}

TEST_F(GameModeMonitorTest, TheStateAtRegistrationIsReadWithoutAChangeAndNoticesOfTheSameStateAreQuiet) {
    // The state is set before anyone is registered, so the monitor can learn of it only by reading
    // it when it registers.
    notifications().postDarwin(GameModeMonitor::kNotificationName, 1);
    executor.runUntilIdle();
    monitor->setMonitoring(true);
    EXPECT_TRUE(monitor->isActive());
    post(1);
    EXPECT_EQ(changes, 0);
}

TEST_F(GameModeMonitorTest, RegisteringTwiceHoldsOneRegistrationAndStoppingReadsOffWithoutAChange) {
    monitor->setMonitoring(true);
    const std::int32_t token = monitor->token();
    monitor->setMonitoring(true);
    EXPECT_EQ(monitor->token(), token);
    EXPECT_EQ(notifications().darwinRegistrations().size(), 1U);
    post(1);
    ASSERT_TRUE(monitor->isActive());
    monitor->setMonitoring(false);
    EXPECT_FALSE(monitor->isActive());
    EXPECT_EQ(monitor->token(), -1);
    EXPECT_TRUE(notifications().darwinRegistrations().empty());
    // The count is taken after the stop, so it covers the two posts below, which have no
    // registration left to reach.
    const int before = changes;
    post(0);
    post(1);
    EXPECT_EQ(changes, before);
    EXPECT_FALSE(monitor->isActive());
}

TEST_F(GameModeMonitorTest, WithoutANameNothingIsRegistered) {
    const auto unnamed = GameModeMonitor::create(host.distributedNotifications, std::nullopt);
    unnamed->setMonitoring(true);
    EXPECT_EQ(unnamed->token(), -1);
    EXPECT_TRUE(notifications().darwinRegistrations().empty());
}

TEST_F(GameModeMonitorTest, FailuresAreLoggedAndReadAsOff) {
    const std::string name = GameModeMonitor::kNotificationName;
    // The fault strikes one call: the second attempt below registers, so a failed registration
    // does not block a later one.
    world->faults().on("DistributedNotifications.registerDarwin");
    monitor->setMonitoring(true);
    EXPECT_EQ(monitor->token(), -1);
    EXPECT_TRUE(
        test_support::logContains(logs, "Registering Game Mode notification " + name + " failed with status 1000000"));

    monitor->setMonitoring(true);
    post(1);
    ASSERT_TRUE(monitor->isActive());
    world->faults().on("DistributedNotifications.darwinTokenState");
    // The posted state is still 1, so the flag goes off because of the failed reading and not
    // because of the notice.
    post(1);
    EXPECT_FALSE(monitor->isActive());
    EXPECT_TRUE(test_support::logContains(logs, "Reading Game Mode notification " + name + " with token " +
                                                    std::to_string(monitor->token()) + " failed with status 1000000"));

    // The token is saved first because the cancel message names it and the monitor reports -1 once
    // it has stopped.
    const std::int32_t token = monitor->token();
    world->faults().on("DistributedNotifications.cancelDarwin");
    monitor->setMonitoring(false);
    EXPECT_TRUE(test_support::logContains(logs, "Canceling Game Mode notification " + name + " with token " +
                                                    std::to_string(token) + " failed with status 1000000"));
}

} // namespace
} // namespace zelmar
