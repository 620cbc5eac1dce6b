/*
 * Checks what LaunchServicesSnapshotReader gathers in one read: the running serial numbers, the
 * exited foreground ones and the metadata for both. The tests separate three outcomes: no snapshot
 * when the running list is unreadable, an absent exited list when its query fails, and an empty
 * one when the query is off. Calls recorded by the simulated world show which registry queries
 * were made.
 */
#include "running/launch_services/launch_services_snapshot_reader.h"

#include "platform/sim/apps/world_apps.h"

#include "support/running/launch_services_registry_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Sim = platform::sim::SimPrivateApplicationServices;

class LaunchServicesSnapshotReaderTest : public test_support::LaunchServicesRegistryTest {
protected:
    // Loads the binding at the time of the call, not in set-up, so a test can remove symbols or
    // arrange faults first.
    std::optional<LaunchServicesSnapshotReader::Read> read() {
        binding = LaunchServicesBinding::load(*services);
        // A missing binding also gives nullopt, so this expectation keeps it from passing as an
        // unreadable registry.
        EXPECT_TRUE(binding.has_value());
        return binding ? LaunchServicesSnapshotReader(*binding).read() : std::nullopt;
    }

    std::size_t informationCopies() const {
        return world->calls().count("PrivateApplicationServices.copyApplicationInformation");
    }

    std::optional<LaunchServicesBinding> binding;
};

TEST_F(LaunchServicesSnapshotReaderTest, ReadsEachSerialNumberOnceRunningFirst) {
    // The registry lists this program too.
    const auto running = world->apps().workspaceApplications();
    const auto pid = static_cast<std::uint32_t>(running.front()->processIdentifier);
    // The first exited entry repeats a running serial number and 7:7 is new. With N running
    // entries, metadata is therefore copied N + 1 times, not N + 2, although the exited list still
    // holds both.
    services->setExitedForegroundEntries(
        {{Sim::serialNumberObject(0, pid), std::nullopt}, {Sim::serialNumberObject(7, 7), std::nullopt}});

    const auto snapshot = read();

    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->running.size(), running.size());
    EXPECT_EQ(snapshot->running.front(), (RunningApplicationSerialNumber{0, pid}));
    ASSERT_TRUE(snapshot->exited.has_value());
    EXPECT_THAT(*snapshot->exited,
                ElementsAre(RunningApplicationSerialNumber{0, pid}, RunningApplicationSerialNumber{7, 7}));
    EXPECT_EQ(snapshot->metadata.size(), running.size() + 1);
    EXPECT_EQ(informationCopies(), running.size() + 1);
}

// Without this symbol the binding still loads, but the exited query is off. The list is then
// present and empty, which differs from the absent list of a failed query.
TEST_F(LaunchServicesSnapshotReaderTest, WithTheExitedQueryOffTheExitedListIsEmptyAndNotAsked) {
    removeSymbol("_kLSApplicationCoalitionIDKey");
    services->setExitedForegroundEntries({{Sim::serialNumberObject(7, 7), std::nullopt}});

    const auto snapshot = read();

    ASSERT_TRUE(snapshot.has_value());
    ASSERT_TRUE(snapshot->exited.has_value());
    EXPECT_THAT(*snapshot->exited, IsEmpty());
    EXPECT_EQ(world->calls().count("PrivateApplicationServices.copyMatchingApplicationsWithItems"), 0u);
}

TEST_F(LaunchServicesSnapshotReaderTest, AFailedExitedQueryLeavesTheExitedListAbsent) {
    world->faults().on("PrivateApplicationServices.copyMatchingApplicationsWithItems");

    const auto snapshot = read();

    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->exited.has_value());
    EXPECT_EQ(snapshot->metadata.size(), snapshot->running.size());
}

// One entry that is no serial number gives up the whole read, before any metadata is copied.
TEST_F(LaunchServicesSnapshotReaderTest, AnUnreadableRunningListReadsNothing) {
    services->appendRunningEntry({PlistValue("unreadable"), std::nullopt});

    EXPECT_FALSE(read().has_value());
    EXPECT_EQ(informationCopies(), 0u);
}

} // namespace
} // namespace zelmar
