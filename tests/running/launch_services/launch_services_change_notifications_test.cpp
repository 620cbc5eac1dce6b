/*
 * Checks how registry changes reach a handler through LaunchServicesChangeNotifications, using a
 * simulated registry. The fixture loads a binding from the simulated services and builds the
 * observer on a manual executor. A test starts it with a recorder, changes the world and then runs
 * the executor, because notifications wait in its queue until then.
 */
#include "running/launch_services/launch_services_change_notifications.h"

#include "platform/sim/apps/world_apps.h"

#include "support/running/launch_services_registry_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Change {
    RunningApplicationSerialNumber serialNumber;
    std::optional<bool> wantsAttention;
    bool operator==(const Change&) const = default;
};

class LaunchServicesChangeNotificationsTest : public test_support::LaunchServicesRegistryTest {
protected:
    // The base set-up comes first because services, world and executor are used right after it. A
    // binding that fails to load ends set-up before the optional is dereferenced.
    void SetUp() override {
        LaunchServicesRegistryTest::SetUp();
        binding = LaunchServicesBinding::load(*services);
        ASSERT_TRUE(binding.has_value());
        notifications = std::make_unique<LaunchServicesChangeNotifications>(*binding, executor);
        pid = world->apps().running().front()->processIdentifier;
    }

    // The handler holds a reference, so the vector must outlive its last call.
    LaunchServicesChangeNotifications::ChangeHandler recorder(std::vector<Change>& changes) {
        return [&changes](RunningApplicationSerialNumber serialNumber, std::optional<bool> wantsAttention) {
            changes.push_back({serialNumber, wantsAttention});
        };
    }

    std::optional<LaunchServicesBinding> binding;
    std::unique_ptr<LaunchServicesChangeNotifications> notifications;
    platform::Pid pid = 0;
    std::vector<Change> changes;
};

// Attention arrives with serial number 0:pid and its flag. The quit arrives with a default serial
// number and no flag, so the handler learns just that something changed.
TEST_F(LaunchServicesChangeNotificationsTest, AttentionCarriesItsFlagAndEveryOtherChangeNothing) {
    ASSERT_TRUE(notifications->start(recorder(changes)));
    EXPECT_TRUE(notifications->isObserving());

    services->setAttention(pid, true);
    world->apps().quit(pid);
    executor.runUntilIdle();

    EXPECT_THAT(changes, ElementsAre(Change{{0, static_cast<std::uint32_t>(pid)}, true}, Change{{}, std::nullopt}));
}

TEST_F(LaunchServicesChangeNotificationsTest, ASecondStartKeepsTheFirstHandlerAndItsBlock) {
    std::vector<Change> second;
    ASSERT_TRUE(notifications->start(recorder(changes)));

    // True means that observation is running, not that this handler was taken.
    EXPECT_TRUE(notifications->start(recorder(second)));
    services->setAttention(pid, false);
    executor.runUntilIdle();

    EXPECT_EQ(services->scheduledNotificationCount(), 1u);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_THAT(second, IsEmpty());
}

TEST_F(LaunchServicesChangeNotificationsTest, StoppingOrDestroyingUnschedulesAndSilencesQueuedNotifications) {
    ASSERT_TRUE(notifications->start(recorder(changes)));
    // The change is queued before the stop and the executor runs after it, so the empty result
    // shows that stopping also silences what was already waiting.
    services->setAttention(pid, true);
    notifications->stop();
    executor.runUntilIdle();
    EXPECT_FALSE(notifications->isObserving());
    EXPECT_EQ(services->scheduledNotificationCount(), 0u);

    ASSERT_TRUE(notifications->start(recorder(changes)));
    services->setAttention(pid, false);
    notifications.reset();
    executor.runUntilIdle();

    EXPECT_EQ(services->scheduledNotificationCount(), 0u);
    EXPECT_THAT(changes, IsEmpty());
}

} // namespace
} // namespace zelmar
