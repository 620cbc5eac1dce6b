/*
 * Checks how running applications are numbered in the order of their launch, once from workspace
 * metadata and once from registry records. Applications that were there at the start get 0, and
 * later ones count up from 1. The fixture's book carries the assigned ordinals and the counter
 * from one pass to the next, while the identity index and the observations let an application
 * object keep its number when its identity changes. Tests run one or more passes and then look
 * ordinals up by the full identity, so a key must match in all its parts.
 */
#include "running/launch/launch_ordinals.h"

#include "support/running/monitor_pass_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using testing::MutableApplication;
using testing::workspaceApplication;

constexpr double referenceSeconds = 5000.0;

RunningApplicationIdentity identity(const std::string& bundleIdentifier, std::int32_t pid,
                                    std::optional<std::uint32_t> serialLowPart = std::nullopt) {
    // Stays empty unless a serial is given, because an identity with a serial number and one
    // without are different keys.
    std::optional<RunningApplicationSerialNumber> serialNumber;
    if (serialLowPart) {
        serialNumber = RunningApplicationSerialNumber{0, *serialLowPart};
    }
    return {bundleIdentifier, pid, serialNumber, std::nullopt};
}

class LaunchOrdinalsTest : public ::testing::Test {
protected:
    // The reference date separates applications that were already running from later launches, so
    // the tests state launch dates as offsets from it.
    LaunchOrdinalsTest() { book.launchReferenceDate = testing::wallDate(referenceSeconds); }

    void assignWorkspace(const std::vector<MutableApplication>& applications) {
        std::vector<ApplicationMetadata> metadata;
        for (const MutableApplication& application : applications) {
            metadata.push_back(testing::metadataOf(application));
        }
        assignWorkspaceLaunchOrdinals(metadata, book, tables());
    }

    void assignRegistry(const std::vector<ReconciledApplication>& applications) {
        // Copies the ordinals before the pass, since the pass writes to the same book that they
        // come from.
        const LaunchOrdinals previous = book.launchOrdinals;
        assignRegistryLaunchOrdinals(applications, previous, book, tables());
    }

    // Registers the application object under its identifier, with no last identity yet. A pass can
    // then recognise the object after its process identifier or serial number has changed.
    void observe(const MutableApplication& application) {
        observations[identities.identifierForApplication(application)] =
            ApplicationObservations{application, Uuid::random(), std::nullopt, std::nullopt, nullptr};
    }

    ApplicationObservations& observationsOf(const MutableApplication& application) {
        return observations.at(identities.identifierForApplication(application));
    }

    // A pass records the last identity of an object through these tables, and observationsOf then
    // reads it from the fixture's own map.
    LaunchOrdinalObjectTables tables() { return {identities, observations}; }

    // Throws for an unknown key, so a lookup also checks that the identity has an ordinal at all
    // and cannot pass off a missing one as 0.
    std::uint64_t ordinal(const RunningApplicationIdentity& key) const { return book.launchOrdinals.at(key); }

    LaunchOrdinalBook book;
    ApplicationIdentityIndex identities;
    ApplicationObservationsByIdentifier observations;
};

// A record without workspace metadata, so it can be ordered by its serial number but has no launch
// date or object.
ReconciledApplication registryOnly(std::uint32_t serialLowPart, std::int32_t pid = 100) {
    return {identity("com.example.registry", pid, serialLowPart), std::nullopt, std::nullopt};
}

ReconciledApplication paired(const MutableApplication& application, std::uint32_t serialLowPart) {
    // Dereferences the bundle identifier, so the application passed in must have one.
    return {identity(*application->bundleIdentifier, application->processIdentifier, serialLowPart),
            testing::metadataOf(application), std::nullopt};
}

TEST_F(LaunchOrdinalsTest, WorkspaceNumbersLaterLaunchesByLaunchDateThenProcessIdentifier) {
    const MutableApplication old = workspaceApplication(10, "com.example.old", referenceSeconds);
    const MutableApplication initial = workspaceApplication(11, "com.example.initial", std::nullopt);
    const MutableApplication undated = workspaceApplication(12, "com.example.undated", std::nullopt);
    const MutableApplication late = workspaceApplication(13, "com.example.late", referenceSeconds + 20);
    const MutableApplication earlyTie = workspaceApplication(15, "com.example.tieb", referenceSeconds + 10);
    const MutableApplication earlierTie = workspaceApplication(14, "com.example.tiea", referenceSeconds + 10);
    book.initialWorkspaceApplications = ApplicationIdentityIndex::build({initial});

    // The input is shuffled on purpose. A launch date equal to the reference is not later and
    // gives 0, and so does membership in the initial set, even without a date. The others sort by
    // date: the two at +10 take 1 and 2 by process identifier, 14 before 15, the one at +20 takes
    // 3, and the undated one comes last with 4.
    assignWorkspace({undated, late, earlyTie, old, initial, earlierTie});

    EXPECT_EQ(ordinal(identity("com.example.old", 10)), 0u);
    EXPECT_EQ(ordinal(identity("com.example.initial", 11)), 0u);
    EXPECT_EQ(ordinal(identity("com.example.tiea", 14)), 1u);
    EXPECT_EQ(ordinal(identity("com.example.tieb", 15)), 2u);
    EXPECT_EQ(ordinal(identity("com.example.late", 13)), 3u);
    EXPECT_EQ(ordinal(identity("com.example.undated", 12)), 4u);
}

TEST_F(LaunchOrdinalsTest, WorkspaceKeepsOrdinalsAndNeverReusesOne) {
    const MutableApplication first = workspaceApplication(20, "com.example.first", referenceSeconds + 1);
    assignWorkspace({first});
    EXPECT_EQ(ordinal(identity("com.example.first", 20)), 1u);

    // Emptying the map forgets the first application but not the counter, so the second one gets 2
    // and not 1 again.
    book.launchOrdinals.clear();
    const MutableApplication second = workspaceApplication(21, "com.example.second", referenceSeconds + 2);
    assignWorkspace({second});
    EXPECT_EQ(ordinal(identity("com.example.second", 21)), 2u);

    assignWorkspace({second});
    EXPECT_EQ(ordinal(identity("com.example.second", 21)), 2u);
    // Despite its name, the counter holds the last ordinal handed out: after 1 and 2 it is 2, and
    // the repeated pass did not raise it.
    EXPECT_EQ(book.nextLaunchOrdinal, 2u);
}

TEST_F(LaunchOrdinalsTest, WorkspaceObjectKeepsItsOrdinalWhenItsProcessAppears) {
    const MutableApplication launching = workspaceApplication(-1, "com.example.launching", referenceSeconds + 3);
    observe(launching);
    assignWorkspace({launching});
    // Without a process the identifier is -1, which could not tell two such applications apart, so
    // the key also carries the identifier of the observed object.
    const RunningApplicationIdentity before{"com.example.launching", -1, std::nullopt,
                                            observationsOf(launching).identifier};
    ASSERT_EQ(ordinal(before), 1u);

    // With the old key gone, the ordinal 1 can be recovered only through the observed object. Once
    // the process is known, the new key no longer carries the object's identifier.
    book.launchOrdinals.erase(before);
    launching->processIdentifier = 321;
    assignWorkspace({launching});

    EXPECT_EQ(ordinal(identity("com.example.launching", 321)), 1u);
    EXPECT_EQ(observationsOf(launching).lastIdentity, identity("com.example.launching", 321));
    EXPECT_EQ(book.nextLaunchOrdinal, 1u);
}

TEST_F(LaunchOrdinalsTest, RegistryGivesTheFirstSnapshotZeroAndNumbersTheRestBySerial) {
    book.initialLaunchServicesApplicationSerialNumbers = {{RunningApplicationSerialNumber{0, 5}}};
    const MutableApplication old = workspaceApplication(30, "com.example.old", referenceSeconds - 100);

    // Serial 5 belongs to the first snapshot and gives 0. Serial 8 is not in it, but its
    // application launched 100 seconds before the reference date and also gives 0. The remaining
    // serials 7 and 9 become 1 and 2, whatever their place in the list.
    assignRegistry({registryOnly(9, 101), paired(old, 8), registryOnly(7, 102), registryOnly(5, 103)});

    EXPECT_EQ(ordinal(identity("com.example.registry", 103, 5)), 0u);
    EXPECT_EQ(ordinal(identity("com.example.old", 30, 8)), 0u);
    EXPECT_EQ(ordinal(identity("com.example.registry", 102, 7)), 1u);
    EXPECT_EQ(ordinal(identity("com.example.registry", 101, 9)), 2u);
}

TEST_F(LaunchOrdinalsTest, RegistryOrdinalSurvivesAChangeOfProcessAndOfSerialNumberThroughItsObject) {
    const MutableApplication mail = workspaceApplication(40, "com.example.mail", referenceSeconds + 1);
    // Only mail is observed, which is what later sets it apart from the registry record when both
    // change their serial numbers.
    observe(mail);
    assignRegistry({paired(mail, 1), registryOnly(2, 41)});
    ASSERT_EQ(ordinal(identity("com.example.mail", 40, 1)), 1u);
    ASSERT_EQ(ordinal(identity("com.example.registry", 41, 2)), 2u);

    // Same serial number under a new process identifier: kept by serial number.
    mail->processIdentifier = 42;
    assignRegistry({paired(mail, 1), registryOnly(2, 41)});
    EXPECT_EQ(ordinal(identity("com.example.mail", 42, 1)), 1u);

    // New serial numbers: the observed object keeps its ordinal, the record without object gets a new one.
    assignRegistry({paired(mail, 3), registryOnly(4, 41)});
    EXPECT_EQ(ordinal(identity("com.example.mail", 42, 3)), 1u);
    // The ordinals 1 and 2 have been used, so the record that could not be recognised moves on to
    // 3 even though its process identifier is still 41.
    EXPECT_EQ(ordinal(identity("com.example.registry", 41, 4)), 3u);
    EXPECT_EQ(observationsOf(mail).lastIdentity, identity("com.example.mail", 42, 3));
    // Identities from earlier passes are dropped from the map, leaving the two applications of the
    // latest one.
    EXPECT_EQ(book.launchOrdinals.size(), 2u);
}

TEST_F(LaunchOrdinalsTest, RegistryAcceptsTheLiveMapAsThePreviousOne) {
    assignRegistry({registryOnly(1)});
    // Here the previous ordinals are the very map that the pass rewrites. They must be read before
    // they are overwritten, or the record would be taken for new and get 2.
    assignRegistryLaunchOrdinals({registryOnly(1)}, book.launchOrdinals, book, tables());

    EXPECT_EQ(ordinal(identity("com.example.registry", 100, 1)), 1u);
    EXPECT_EQ(book.nextLaunchOrdinal, 1u);
}

} // namespace
} // namespace zelmar
