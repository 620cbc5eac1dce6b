/*
 * Exercises eligibleLaunchServicesRecords, which filters a snapshot by process identifier, bundle
 * identifier and application type. The set of foreground serial numbers is passed in and updated
 * by the call, and it is the filter's memory between snapshots. Tests that make several calls with
 * one set therefore stand for consecutive snapshots, and their order matters.
 */
#include "running/launch_services/launch_services_record_filter.h"

#include "support/running/launch_services_record_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::lowParts;
using testing::registryRecord;
using ::testing::UnorderedElementsAre;
using Type = RunningApplicationType;

constexpr std::string_view kOwn = "co.orvento.ZelmarVek";

// Of the process identifiers 0, -1, -2 and 1, the filter keeps -1 and 1, so a plain "greater than
// zero" check would lose record 2. The result keeps the input order.
TEST(LaunchServicesRecordFilter, KeepsOnlyUsableProcessIdentifiers) {
    SerialNumberSet foreground;
    const auto kept = eligibleLaunchServicesRecords(
        {registryRecord(1, Type::foreground(), 0), registryRecord(2, Type::foreground(), -1),
         registryRecord(3, Type::foreground(), -2), registryRecord(4, Type::foreground(), 1)},
        foreground, kOwn);
    EXPECT_THAT(lowParts(kept), ElementsAre(2, 4));
}

TEST(LaunchServicesRecordFilter, ExcludesBuiltInBundleIdentifiersButNeverTheOwnOne) {
    struct Case {
        std::optional<std::string> bundle;
        std::string_view own;
        bool kept;
    };
    // The own identifier wins over the exclusion list: the ".dev" identifier is dropped while the
    // own one is kOwn, but kept once it is the own one itself. Both comparisons ignore case, and a
    // record without a bundle identifier is kept.
    const std::vector<Case> cases = {
        {"co.orvento.Zelmar", kOwn, false},
        {"CO.ORVENTO.ZELMARVEK.DEV", kOwn, false},
        {"org.pqrs.karabiner-multitouchextension", kOwn, false},
        {"co.orvento.ZelmarVek", kOwn, true},
        {"co.orvento.zelmarvek", kOwn, true}, // the own identifier ignoring case
        {"co.orvento.ZelmarVek.dev", "co.orvento.ZelmarVek.DEV", true},
        {"com.example.mail", kOwn, true},
        {std::nullopt, kOwn, true},
    };
    for (const Case& test : cases) {
        // A fresh set for each case keeps an earlier record 1 from influencing this one. Type and
        // process identifier 5 pass the other checks, so the bundle identifier alone decides.
        SerialNumberSet foreground;
        const auto kept = eligibleLaunchServicesRecords({registryRecord(1, Type::foreground(), 5, test.bundle)},
                                                        foreground, test.own);
        EXPECT_EQ(kept.size(), test.kept ? 1u : 0u) << test.bundle.value_or("<none>") << " own " << test.own;
    }
}

// The trailing space makes "Foreground " an unknown type, so it neither passes nor enters the set.
TEST(LaunchServicesRecordFilter, KeepsForegroundAndFormerForegroundRecordsOnly) {
    SerialNumberSet foreground;
    const auto kept = eligibleLaunchServicesRecords(
        {registryRecord(1, Type::foreground()), registryRecord(2, Type::backgroundOnly()),
         registryRecord(3, Type::userInterfaceElement()), registryRecord(4, Type::unknown("Foreground "))},
        foreground, kOwn);
    EXPECT_THAT(lowParts(kept), ElementsAre(1));
    EXPECT_THAT(foreground, UnorderedElementsAre(RunningApplicationSerialNumber{0, 1}));
}

TEST(LaunchServicesRecordFilter, AnApplicationTurnedBackgroundOnlyStaysWhileTheRegistryKeepsListingIt) {
    SerialNumberSet foreground;
    // The result is ignored here; what counts is that serial number 0:1 enters the set.
    eligibleLaunchServicesRecords({registryRecord(1, Type::foreground())}, foreground, kOwn);

    EXPECT_THAT(lowParts(eligibleLaunchServicesRecords({registryRecord(1, Type::backgroundOnly())}, foreground, kOwn)),
                ElementsAre(1));

    // One snapshot without it forgets it; coming back background-only, it is no longer listed.
    EXPECT_THAT(eligibleLaunchServicesRecords({registryRecord(2, Type::foreground())}, foreground, kOwn).size(), 1u);
    // The set is rebuilt from the latest snapshot rather than added to, so 0:1 is gone and 0:2 is
    // its one member.
    EXPECT_THAT(foreground, UnorderedElementsAre(RunningApplicationSerialNumber{0, 2}));
    EXPECT_THAT(eligibleLaunchServicesRecords({registryRecord(1, Type::backgroundOnly())}, foreground, kOwn),
                IsEmpty());
}

TEST(LaunchServicesRecordFilter, AnEmptySnapshotForgetsEverySerialNumber) {
    SerialNumberSet foreground{{0, 1}, {0, 2}};
    EXPECT_THAT(eligibleLaunchServicesRecords({}, foreground, kOwn), IsEmpty());
    EXPECT_THAT(foreground, IsEmpty());
}

// Process identifier 0 keeps the record out of the result, yet its serial number is remembered:
// the set follows the type, whatever the other checks decide.
TEST(LaunchServicesRecordFilter, AnExcludedForegroundRecordStillCountsAsForeground) {
    SerialNumberSet foreground;
    EXPECT_THAT(eligibleLaunchServicesRecords({registryRecord(1, Type::foreground(), 0)}, foreground, kOwn), IsEmpty());
    EXPECT_THAT(foreground, UnorderedElementsAre(RunningApplicationSerialNumber{0, 1}));
}

} // namespace
} // namespace zelmar
