/*
 * Checks the two ends of a registry's life: creation fails without leaving libraries open when a
 * required symbol is missing, and stopping observation also discards the cached records.
 */
#include "running/launch_services/launch_services_application_registry.h"

#include "support/running/launch_services_registry_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Registry = LaunchServicesApplicationRegistry;

class LaunchServicesApplicationRegistryTest : public test_support::LaunchServicesRegistryTest {};

TEST_F(LaunchServicesApplicationRegistryTest, NothingIsCreatedWithoutABinding) {
    removeSymbol("_LSCopyRunningApplicationArray");

    EXPECT_EQ(Registry::create(*services, executor), nullptr);
    // A failed creation has to close the libraries it had opened on the way.
    EXPECT_EQ(services->openHandleCount(), 0u);
}

TEST_F(LaunchServicesApplicationRegistryTest, ARegistryShowsItsBindingAndStopsObservingWithItsRecords) {
    auto registry = Registry::create(*services, executor);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->requestedMetadataKeys(), registry->binding().requestedMetadataKeys());
    EXPECT_FALSE(registry->isObserving());

    ASSERT_TRUE(registry->startObservingChanges([](auto, auto) {}));
    // The snapshot fills the cache. Without it, the empty cache after stopping would prove
    // nothing.
    ASSERT_TRUE(registry->snapshot().has_value());
    EXPECT_FALSE(registry->recordCache().recordsBySerialNumber().empty());
    registry->stopObservingChanges();

    EXPECT_FALSE(registry->isObserving());
    EXPECT_TRUE(registry->recordCache().recordsBySerialNumber().empty());
    // Stopping must also withdraw the scheduled notifications, or they would remain behind.
    EXPECT_EQ(services->scheduledNotificationCount(), 0u);
}

} // namespace
} // namespace zelmar
