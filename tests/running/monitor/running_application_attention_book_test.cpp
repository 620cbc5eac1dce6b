/*
 * Checks how attention requests are tracked per serial number from two sources, single events and
 * whole snapshots. Each event raises a revision, and a snapshot carries the revision at which it
 * was asked for, so an event that came later wins over the snapshot's older flag. Snapshots,
 * forget() and clear() remove states but leave the revision alone.
 */
#include "running/monitor/running_application_attention_book.h"

#include "support/running/launch_services_record_fixtures.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Records = RunningApplicationAttentionBook::Records;

constexpr RunningApplicationSerialNumber kFirst{0, 11};
constexpr RunningApplicationSerialNumber kSecond{0, 12};

LaunchServicesRunningApplicationRecord record(RunningApplicationSerialNumber serialNumber, bool wantsAttention) {
    LaunchServicesRunningApplicationRecord made = testing::registryRecord(serialNumber.lowPart);
    made.wantsAttention = wantsAttention;
    return made;
}

TEST(RunningApplicationAttentionBookTest, ARequestKeepsItsIdentifierUntilItTurnsOnAgain) {
    RunningApplicationAttentionBook book;

    const auto started = book.recordEvent(kFirst, true);
    // Turning on what is already on changes nothing in the state, but still counts as an event in
    // the revision of 4 below.
    const auto repeated = book.recordEvent(kFirst, true);
    const auto ended = book.recordEvent(kFirst, false);
    const auto restarted = book.recordEvent(kFirst, true);

    ASSERT_TRUE(started.requestID.has_value());
    EXPECT_TRUE(started.isRequested);
    EXPECT_EQ(repeated, started);
    EXPECT_EQ(ended.requestID, started.requestID);
    EXPECT_FALSE(ended.isRequested);
    // Only a change from off to on starts a new request; the ended state above still carries the
    // old identifier.
    EXPECT_NE(restarted.requestID, started.requestID);
    EXPECT_EQ(book.revision(), 4u);
    EXPECT_FALSE(book.state(kSecond).has_value());
}

TEST(RunningApplicationAttentionBookTest, AnEventAfterTheSnapshotWasAskedForWinsOverItsFlag) {
    RunningApplicationAttentionBook book;
    // Taken before the event, as if the snapshot had been requested at revision 0 and arrived
    // after revision 1.
    const std::uint64_t baseline = book.revision();
    book.recordEvent(kFirst, true);
    const Records records{record(kFirst, false), record(kSecond, true)};

    book.applySnapshot(records, records, {}, baseline, {});

    EXPECT_TRUE(book.state(kFirst)->isRequested);
    EXPECT_TRUE(book.state(kSecond)->isRequested);

    // With the current revision as baseline no event is newer, so the snapshot's false flag now
    // applies.
    book.applySnapshot(records, records, {}, book.revision(), {});
    EXPECT_FALSE(book.state(kFirst)->isRequested);
}

TEST(RunningApplicationAttentionBookTest, UnlistedAndTerminatedSerialNumbersLoseTheirState) {
    RunningApplicationAttentionBook book;
    book.recordEvent(kFirst, true);
    book.recordEvent(kSecond, true);
    const Records onlySecond{record(kSecond, true)};

    book.applySnapshot(onlySecond, onlySecond, {}, book.revision(), {kSecond});
    EXPECT_FALSE(book.state(kFirst).has_value());
    ASSERT_TRUE(book.state(kSecond).has_value());

    book.forget({kSecond});
    EXPECT_FALSE(book.state(kSecond).has_value());
    book.recordEvent(kFirst, true);
    book.clear();
    EXPECT_FALSE(book.state(kFirst).has_value());
    // Three events were recorded; clear() did not reset the count.
    EXPECT_EQ(book.revision(), 3u);
}

} // namespace
} // namespace zelmar
