/*
 * Tests how the record cache merges registry lists with metadata reads. An update takes the
 * running serial numbers, the exited ones and the read results, and returns the records to publish
 * with diagnostics and recoveries. The cache remembers records, exclusions and failed reads
 * between updates, so the order of updates within a test matters. An empty exited list says that
 * the query found nothing, while nullopt says that it gave no answer and the earlier exited list
 * still counts.
 */
#include "running/launch_services/launch_services_application_record_cache.h"

#include "support/running/launch_services_record_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::lowParts;
using testing::registryRecord;
using Cache = LaunchServicesApplicationRecordCache;
using Failure = LaunchServicesApplicationMetadataFailure;
using Record = LaunchServicesRunningApplicationRecord;
using Serial = RunningApplicationSerialNumber;

Serial asn(std::uint32_t lowPart) {
    return {0, lowPart};
}

// Attention is set to false rather than left to the fixture, so a test can see it change from
// known to unknown when a kept record is published again.
Record backgroundRecord(std::uint32_t lowPart, bool runsInBackground) {
    Record record = registryRecord(lowPart);
    record.isRunningInBackground = runsInBackground;
    record.wantsAttention = false;
    return record;
}

class RecordCacheTest : public ::testing::Test {
protected:
    // Builds the read results by serial number, holding a record or a failure for each. A number
    // in neither list has no result, which is how tests express an entry that was not read.
    Cache::MetadataResults reads(std::initializer_list<Record> records, std::initializer_list<Failure> failures = {}) {
        Cache::MetadataResults results;
        for (const Record& record : records) {
            results.emplace(record.applicationSerialNumber, record);
        }
        for (const Failure& failure : failures) {
            results.emplace(failure.applicationSerialNumber, failure);
        }
        return results;
    }

    Cache cache_;
};

TEST_F(RecordCacheTest, RunningApplicationsArePublishedInRegistryOrderOnce) {
    // The reads are given as 1, 3 and the registry as 3, 1, 3. The result 3, 1 shows that order
    // comes from the registry and that the repeated 3 is dropped.
    const Cache::Update update =
        cache_.update({asn(3), asn(1), asn(3)}, Cache::SerialNumbers{}, reads({registryRecord(1), registryRecord(3)}));
    EXPECT_THAT(lowParts(update.records), ElementsAre(3, 1));
    EXPECT_THAT(update.diagnostics, IsEmpty());
    EXPECT_EQ(cache_.recordsBySerialNumber().size(), 2u);
}

TEST_F(RecordCacheTest, AnEntryBothRunningAndExitedCountsAsRunning) {
    // As an exited entry this record would be excluded, because it is not running in the
    // background. Being published shows that the running list takes precedence.
    const Cache::Update update =
        cache_.update({asn(1)}, Cache::SerialNumbers{asn(1)}, reads({backgroundRecord(1, false)}));
    EXPECT_THAT(lowParts(update.records), ElementsAre(1));
    EXPECT_THAT(cache_.exitedApplicationSerialNumbers(), IsEmpty());
    EXPECT_THAT(cache_.excludedExitedSerialNumbers(), IsEmpty());
}

TEST_F(RecordCacheTest, ExitedEntriesArePublishedOnlyWhileRunningInBackgroundAfterTheRunningOnes) {
    // Entry 9 comes first as running. Of the exited 5, 4, 6, the first two run in the background
    // and keep the order of the query, not that of the reads. Entry 6 is not published but stays
    // in the exited list and is remembered as excluded.
    const Cache::Update update = cache_.update(
        {asn(9)}, Cache::SerialNumbers{asn(5), asn(4), asn(6)},
        reads({registryRecord(9), backgroundRecord(4, true), backgroundRecord(5, true), backgroundRecord(6, false)}));
    EXPECT_THAT(lowParts(update.records), ElementsAre(9, 5, 4));
    EXPECT_THAT(cache_.exitedApplicationSerialNumbers(), ElementsAre(asn(5), asn(4), asn(6)));
    EXPECT_EQ(cache_.excludedExitedSerialNumbers(), Cache::SerialNumberSet{asn(6)});
}

TEST_F(RecordCacheTest, AFailedReadOfAnExcludedExitedEntryIsAnUnrepresentedExitWhileListed) {
    // A successful read must come first: it establishes that 6 is exited and not in the
    // background. The failed reads below are judged against that knowledge.
    cache_.update({}, Cache::SerialNumbers{asn(6)}, reads({backgroundRecord(6, false)}));

    Cache::Update update = cache_.update({}, Cache::SerialNumbers{asn(6)}, reads({}, {Failure::copyFailed(asn(6))}));
    EXPECT_THAT(update.records, IsEmpty());
    ASSERT_EQ(update.diagnostics.size(), 1u);
    // The read failed, but the registry still lists 6 as exited and an earlier read excluded it,
    // so the absence of a record is explained.
    EXPECT_TRUE(update.diagnostics[0].isUnrepresentedExit);
    EXPECT_EQ(update.diagnostics[0].message(),
              "Private LaunchServices failed to copy metadata for ASN 0:6. No publishable record is available. "
              "Registry confirms an exited entry previously excluded by verified metadata");

    // Without the exited query the registry confirms nothing.
    update = cache_.update({}, std::nullopt, reads({}, {Failure::copyFailed(asn(6))}));
    ASSERT_EQ(update.diagnostics.size(), 1u);
    EXPECT_FALSE(update.diagnostics[0].isUnrepresentedExit);

    // Running now: it is no exit, and it is no longer excluded.
    update = cache_.update({asn(6)}, Cache::SerialNumbers{asn(6)}, reads({}, {Failure::copyFailed(asn(6))}));
    ASSERT_EQ(update.diagnostics.size(), 1u);
    EXPECT_FALSE(update.diagnostics[0].isUnrepresentedExit);
    EXPECT_THAT(cache_.excludedExitedSerialNumbers(), IsEmpty());
}

TEST_F(RecordCacheTest, AFailedReadRetainsThePublishedRecordWithUnknownAttentionUntilItRecovers) {
    Record mail = registryRecord(2, RunningApplicationType::unknown("Odd"), 77, "com.example.mail");
    mail.localizedName = "Mail";
    mail.wantsAttention = true;
    cache_.update({asn(2)}, Cache::SerialNumbers{}, reads({mail}));

    // The failure carries a direct PID of 0 and no audit token, while the kept record has PID 77.
    // The message shows both, so the two sources can be told apart.
    Failure failure{asn(2), Failure::InvalidProcessIdentity{0, std::nullopt}, "com.example.mail", "Mail"};
    Cache::Update update = cache_.update({asn(2)}, Cache::SerialNumbers{}, reads({}, {failure}));
    Record retained = mail;
    // The kept record is published with its other fields unchanged, but attention may have changed
    // since the last good read. It becomes unknown rather than remaining true.
    retained.wantsAttention.reset();
    EXPECT_THAT(update.records, ElementsAre(retained));
    ASSERT_EQ(update.diagnostics.size(), 1u);
    EXPECT_EQ(update.diagnostics[0], (Cache::FailureDiagnostic{failure, retained, false}));
    EXPECT_EQ(update.diagnostics[0].message(),
              "Private LaunchServices returned no valid PID or audit token for ASN 0:2, bundle com.example.mail, "
              "name Mail, direct PID 0, audit token bytes missing. Retaining metadata for bundle com.example.mail, "
              "name Mail, recorded PID 77, type unknown(\"Odd\")");
    EXPECT_EQ(cache_.unreadableSerialNumbers(), Cache::SerialNumberSet{asn(2)});

    // A good read clears the unreadable mark, restores the known attention value and reports the
    // record as recovered.
    update = cache_.update({asn(2)}, Cache::SerialNumbers{}, reads({mail}));
    EXPECT_THAT(update.records, ElementsAre(mail));
    EXPECT_THAT(update.recovered, ElementsAre(mail));
    EXPECT_THAT(update.diagnostics, IsEmpty());
    EXPECT_THAT(cache_.unreadableSerialNumbers(), IsEmpty());

    update = cache_.update({asn(2)}, Cache::SerialNumbers{}, reads({mail}));
    EXPECT_THAT(update.recovered, IsEmpty()) << "a recovery is reported once";
}

TEST_F(RecordCacheTest, WithoutTheExitedQueryKeptExitedEntriesRepublishSilently) {
    cache_.update({}, Cache::SerialNumbers{asn(4), asn(6)},
                  reads({backgroundRecord(4, true), backgroundRecord(6, false)}));

    // Nothing was read and nothing failed, so there is no diagnostic. Entry 4 is published from
    // the kept record with unknown attention, and 6 stays unpublished because its exclusion is
    // also kept.
    const Cache::Update update = cache_.update({}, std::nullopt, reads({}));
    Record republished = backgroundRecord(4, true);
    republished.wantsAttention.reset();
    EXPECT_THAT(update.records, ElementsAre(republished));
    EXPECT_THAT(update.diagnostics, IsEmpty());
    EXPECT_THAT(cache_.exitedApplicationSerialNumbers(), ElementsAre(asn(4), asn(6)));
}

TEST_F(RecordCacheTest, WithoutTheExitedQueryAnEntryThatNowRunsLeavesTheExitedList) {
    cache_.update({}, Cache::SerialNumbers{asn(4), asn(6)},
                  reads({backgroundRecord(4, true), backgroundRecord(6, false)}));
    // The kept exited list is 4, 6, but 6 is now running. It has to leave both the exited list and
    // the exclusions, even though no new exited query confirmed the change.
    cache_.update({asn(6)}, std::nullopt, reads({backgroundRecord(6, false)}));
    EXPECT_THAT(cache_.exitedApplicationSerialNumbers(), ElementsAre(asn(4)));
    EXPECT_THAT(cache_.excludedExitedSerialNumbers(), IsEmpty());
}

TEST_F(RecordCacheTest, ASerialNumberLeavingBothListsIsForgotten) {
    // Leaves one trace of each kind: a record for 1, a failed read for 2 and an exclusion for 3.
    cache_.update({asn(1), asn(2)}, Cache::SerialNumbers{asn(3)},
                  reads({registryRecord(1), backgroundRecord(3, false)}, {Failure::copyFailed(asn(2))}));
    ASSERT_EQ(cache_.unreadableSerialNumbers().size(), 1u);
    ASSERT_EQ(cache_.excludedExitedSerialNumbers().size(), 1u);

    // The exited list is empty, not nullopt, so it is an answer and 3 is gone. With nullopt the
    // earlier exited list would have been kept.
    const Cache::Update update = cache_.update({}, Cache::SerialNumbers{}, reads({}));
    EXPECT_THAT(update.records, IsEmpty());
    EXPECT_THAT(cache_.recordsBySerialNumber(), IsEmpty());
    EXPECT_THAT(cache_.exitedApplicationSerialNumbers(), IsEmpty());
    EXPECT_THAT(cache_.excludedExitedSerialNumbers(), IsEmpty());
    EXPECT_THAT(cache_.unreadableSerialNumbers(), IsEmpty());
}

TEST_F(RecordCacheTest, ResettingEmptiesTheCache) {
    // One good read and one failed read give the reset both kinds of result to clear.
    cache_.update({asn(1)}, Cache::SerialNumbers{asn(3)}, reads({registryRecord(1)}, {Failure::copyFailed(asn(3))}));
    cache_.reset();
    EXPECT_THAT(cache_.recordsBySerialNumber(), IsEmpty());
    EXPECT_THAT(cache_.exitedApplicationSerialNumbers(), IsEmpty());
    EXPECT_THAT(cache_.unreadableSerialNumbers(), IsEmpty());
}

TEST(LaunchServicesApplicationMetadataFailure, Messages) {
    struct Case {
        Failure failure;
        std::string message;
    };
    // Serial numbers print as high part, colon, low part, so {1, 2} becomes 1:2. Absent values are
    // written as unknown or missing, while a present but unusable PID such as -2 is printed as it
    // is, and the token is shown by its byte count.
    const std::vector<Case> cases = {
        {Failure::copyFailed({1, 2}), "Private LaunchServices failed to copy metadata for ASN 1:2"},
        {Failure{{0, 5}, Failure::InvalidProcessIdentity{}, std::nullopt, std::nullopt},
         "Private LaunchServices returned no valid PID or audit token for ASN 0:5, bundle unknown, name unknown, "
         "direct PID missing, audit token bytes missing"},
        {Failure{{0, 5}, Failure::InvalidProcessIdentity{-2, 32}, "com.example.a", "A"},
         "Private LaunchServices returned no valid PID or audit token for ASN 0:5, bundle com.example.a, name A, "
         "direct PID -2, audit token bytes 32"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.failure.message(), test.message);
    }
}

} // namespace
} // namespace zelmar
