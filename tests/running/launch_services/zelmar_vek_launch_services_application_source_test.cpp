/*
 * Tests the application source from registry to published records and handler calls, with a
 * simulated registry underneath. A snapshot reads the serial numbers and metadata, turns them into
 * records and remembers them in a cache, which later snapshots fall back on when part of a read
 * fails. Observation is a separate path: a posted notification is queued on the main executor and
 * then reaches the handler as an attention event or a plain change. Exact log messages are
 * compared as well, so their wording is part of what is tested. Faults and missing symbols that
 * affect creation must be arranged before makeSource.
 */
#include "running/launch_services/zelmar_vek_launch_services_application_source.h"

#include "platform/sim/apps/world_apps.h"

#include "support/running/launch_services_registry_fixture.h"

#include "foundation/async/spawn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Source = ZelmarVekLaunchServicesApplicationSource;
using Records = Source::Records;
using Sim = platform::sim::SimPrivateApplicationServices;

// World processes are looked up under high part 0, so a high part of 9 keeps scripted entries
// apart from them.
constexpr RunningApplicationSerialNumber kScripted{9, 1};

using Outcome = std::shared_ptr<std::optional<std::optional<Records>>>;

// The outer optional tells whether the task finished and the inner one is the snapshot result, so
// "finished without a snapshot" differs from "not finished". Shared ownership keeps the slot alive
// for as long as the coroutine may write to it.
Task<void> collect(Task<std::optional<Records>> snapshot, Outcome outcome) {
    *outcome = co_await std::move(snapshot);
}

// An absent flag means that attention is unknown or the change is a plain one; it does not compare
// equal to false.
struct HandlerCall {
    RunningApplicationSerialNumber serialNumber;
    std::optional<bool> wantsAttention;
    bool operator==(const HandlerCall&) const = default;
};

// Two manual executors let a test decide when work moves on: the inherited one delivers
// notifications and resumes callers, and background carries the asynchronous registry read.
// Nothing queued on either runs until the test drives it.
class LaunchServicesSourceTest : public test_support::LaunchServicesRegistryTest {
protected:
    void SetUp() override {
        LaunchServicesRegistryTest::SetUp();
        // Stops before front() would be called on an empty list.
        ASSERT_FALSE(world->apps().running().empty());
        firstPid = world->apps().running().front()->processIdentifier;
    }

    // Symbols and keys are looked up by the time this returns, so a test that removes one does so
    // beforehand. The check is an EXPECT because a function that returns a value cannot use
    // ASSERT.
    std::unique_ptr<Source> makeSource() {
        auto source = Source::create(*services, executor, background);
        EXPECT_NE(source, nullptr);
        return source;
    }

    // A scripted running entry 9:1 with this information.
    void script(PlistValue information) {
        services->appendRunningEntry({Sim::serialNumberObject(kScripted.highPart, kScripted.lowPart), information});
    }

    // The handler writes into the fixture's calls through this. The sources are locals of the test
    // bodies, so they are gone before the fixture is.
    Source::ChangeHandler recorder() {
        return [this](RunningApplicationSerialNumber serialNumber, std::optional<bool> wantsAttention) {
            calls.push_back({serialNumber, wantsAttention});
        };
    }

    // The pointer refers into records and is valid only while that container lives unchanged; it
    // is null when the serial number is not listed.
    static const LaunchServicesRunningApplicationRecord* find(const Records& records,
                                                              RunningApplicationSerialNumber serialNumber) {
        auto found =
            std::ranges::find(records, serialNumber, &LaunchServicesRunningApplicationRecord::applicationSerialNumber);
        return found == records.end() ? nullptr : &*found;
    }

    std::size_t callCount(std::string_view name) const { return world->calls().count(name); }

    ManualExecutor background{"background"};
    platform::Pid firstPid = 0;
    std::vector<HandlerCall> calls;
};

// With no faults, the synchronous path yields one record for each workspace application, this
// program included, at the cost of one metadata copy per record and a single exited query.
TEST_F(LaunchServicesSourceTest, ASnapshotDescribesEveryRunningProcess) {
    auto source = makeSource();
    const auto& process = *world->apps().running().front();

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), world->apps().workspaceApplications().size()) << "the processes and this program";
    const auto* record = find(*records, {0, static_cast<std::uint32_t>(firstPid)});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->processIdentifier, firstPid);
    EXPECT_EQ(record->bundleIdentifier, process.bundleIdentifier);
    EXPECT_EQ(record->localizedName, *process.localizedName);
    EXPECT_EQ(record->bundleURL, Url::fileURL(process.bundlePath->string(), DirectoryHint::isDirectory));
    EXPECT_EQ(record->executableURL, Url::fileURL(process.executablePath->string(), DirectoryHint::notDirectory));
    // The simulated registry reports the process identifier as the coalition identifier too.
    EXPECT_EQ(record->coalitionIdentifier, static_cast<std::uint64_t>(firstPid));
    // The field is optional, so this requires a known false; an unknown value would fail.
    EXPECT_EQ(record->wantsAttention, false);
    EXPECT_EQ(callCount("PrivateApplicationServices.copyApplicationInformation"), records->size());
    EXPECT_EQ(callCount("PrivateApplicationServices.copyMatchingApplicationsWithItems"), 1u);
    EXPECT_THAT(appMessages(LogLevel::error), IsEmpty());
}

// An absent number or token leaves its key out of the metadata altogether, which is a different
// input from a zero or a short token.
struct ProcessIdentifierCase {
    const char* name;
    std::optional<PlistValue> number;
    std::optional<Bytes> auditToken;
    // The process identifier of the record; absent when no record can be made.
    std::optional<std::int32_t> expected;
};

// An audit token is eight 32-bit values and the process identifier is the sixth, hence byte offset
// 20. A 31-byte token still holds all four of those bytes (20 to 23), so rejecting it must rest on
// the length alone.
Bytes tokenFor(std::int32_t pid, std::size_t size = 32) {
    Bytes token(size, 0);
    std::memcpy(token.data() + 20, &pid, sizeof pid);
    return token;
}

class LaunchServicesProcessIdentifierTest : public LaunchServicesSourceTest,
                                            public ::testing::WithParamInterface<ProcessIdentifierCase> {};

// Builds a scripted entry from the case, takes one snapshot and looks for 9:1. The snapshot itself
// must succeed in all cases: an entry without a usable process identifier is left out and logged
// once, and the others are still published.
TEST_P(LaunchServicesProcessIdentifierTest, PicksTheNumberOrTheAuditToken) {
    const ProcessIdentifierCase& testCase = GetParam();
    PlistValue information = PlistValue::dictionary({{"kLSDisplayNameKey", "Scripted"}});
    if (testCase.number) {
        information.set("kLSPIDKey", *testCase.number);
    }
    if (testCase.auditToken) {
        information.set("kLSAuditTokenKey", *testCase.auditToken);
    }
    script(information);
    auto source = makeSource();

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    const auto* record = find(*records, kScripted);
    if (testCase.expected) {
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->processIdentifier, *testCase.expected);
    } else {
        EXPECT_EQ(record, nullptr);
        ASSERT_EQ(appMessages(LogLevel::error).size(), 1u);
        EXPECT_THAT(appMessages(LogLevel::error)[0],
                    HasSubstr("Private LaunchServices returned no valid PID or audit token for ASN 9:1"));
    }
}

// A usable number wins over the token (412, not 77), and the token counts only when the number is
// unusable. The large values guard against narrowing: 4294967708 is 2^32 + 412 and would become
// 412 in 32 bits, while 18446744073709551615 would become -1, which is an accepted value. A real
// number passes only when it is whole, so 412.0 gives 412 and 412.5 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Source, LaunchServicesProcessIdentifierTest,
    ::testing::Values(ProcessIdentifierCase{"positive", PlistValue(412), tokenFor(77), 412},
                      ProcessIdentifierCase{"minusOneAccepted", PlistValue(-1), std::nullopt, -1},
                      ProcessIdentifierCase{"zeroFallsBackToToken", PlistValue(0), tokenFor(77), 77},
                      ProcessIdentifierCase{"shortTokenUnused", PlistValue(0), tokenFor(77, 31), std::nullopt},
                      ProcessIdentifierCase{"tokenWithoutProcess", PlistValue(-2), tokenFor(0), std::nullopt},
                      ProcessIdentifierCase{"tooLargeIsNotTruncated", PlistValue(std::int64_t{4294967708}),
                                            std::nullopt, std::nullopt},
                      ProcessIdentifierCase{"beyondSignedRange", PlistValue(std::uint64_t{18446744073709551615u}),
                                            std::nullopt, std::nullopt},
                      ProcessIdentifierCase{"fractionIsNoProcess", PlistValue(412.5), std::nullopt, std::nullopt},
                      ProcessIdentifierCase{"wholeRealAccepted", PlistValue(412.0), std::nullopt, 412},
                      ProcessIdentifierCase{"nothing", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The message reports the values as they were read: direct PID 0 and a token of 31 bytes. The name
// stays "unknown" although a bundle identifier is present, so the name fallback of published
// records does not apply here.
TEST_F(LaunchServicesSourceTest, InvalidProcessIdentityNamesTheRawValues) {
    script(PlistValue::dictionary(
        {{"kLSPIDKey", 0}, {"kLSAuditTokenKey", tokenFor(5, 31)}, {"CFBundleIdentifier", "com.example.scripted"}}));
    auto source = makeSource();

    ASSERT_TRUE(source->currentRecords().has_value());

    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices returned no valid PID or audit token for ASN 9:1, bundle "
                            "com.example.scripted, name unknown, direct PID 0, audit token bytes 31. No publishable "
                            "record is available"));
}

// Covers the later steps of the fallback. Entry 9:1 has no name, identifier or path and becomes
// "Process 812"; entry 9:2 has an executable path, whose last component "helperd" is taken before
// "Process 813" would be.
TEST_F(LaunchServicesSourceTest, TheNameFallsBackToIdentifierExecutableAndProcess) {
    script(PlistValue::dictionary({{"kLSPIDKey", 812}, {"kLSApplicationTypeKey", "Daemonish"}}));
    services->appendRunningEntry(
        {Sim::serialNumberObject(9, 2),
         PlistValue::dictionary(
             {{"kLSPIDKey", 813}, {"kLSExecutablePathKey", "/usr/libexec/helperd"}, {"kLSBundlePathKey", ""}})});
    auto source = makeSource();

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    const auto* bare = find(*records, kScripted);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->localizedName, "Process 812");
    // An unrecognised type is kept with its raw text instead of being dropped or mapped to a known
    // one.
    EXPECT_EQ(bare->applicationType, RunningApplicationType::unknown("Daemonish"));
    EXPECT_EQ(bare->executableURL, std::nullopt);
    const auto* helper = find(*records, {9, 2});
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->localizedName, "helperd");
    // An empty bundle path counts as no path, and a missing hidden flag reads as false.
    EXPECT_EQ(helper->bundleURL, std::nullopt);
    EXPECT_FALSE(helper->isHidden);
}

TEST_F(LaunchServicesSourceTest, AnUnreadableSerialNumberKeepsThePreviousSnapshot) {
    auto source = makeSource();
    ASSERT_TRUE(source->currentRecords().has_value());
    // The lambda returns by value, so this is a copy of the cache that the next snapshot cannot
    // change.
    const auto before = source->worker().withRegistry([](auto& registry) { return registry.recordCache(); });
    services->appendRunningEntry({PlistValue("unreadable"), std::nullopt});
    // Gives the next snapshot a real difference to pick up. If any part of it were applied, the
    // cache would lose this process and no longer equal the copy.
    world->apps().quit(firstPid);
    logs.clear();

    EXPECT_EQ(source->currentRecords(), std::nullopt);

    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices failed to extract an application serial number",
                            "Private LaunchServices returned an unreadable running-application identity. Preserving "
                            "the previous snapshot"));
    // The caller gets nullopt, but the cache still holds the earlier records, ready for the next
    // successful snapshot.
    source->worker().withRegistry([&before](auto& registry) {
        EXPECT_EQ(registry.recordCache().recordsBySerialNumber(), before.recordsBySerialNumber());
    });
}

// A failed copy of the array is not an empty list: treating it as one would report that all
// applications had quit. The read ends before any metadata is copied.
TEST_F(LaunchServicesSourceTest, ANullRunningArrayGivesNoSnapshot) {
    auto source = makeSource();
    world->faults().on("PrivateApplicationServices.copyRunningApplicationArray");

    EXPECT_EQ(source->currentRecords(), std::nullopt);

    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices failed to copy the running-application array"));
    EXPECT_EQ(callCount("PrivateApplicationServices.copyApplicationInformation"), 0u);
}

// Metadata of a foreground application that has exited while related processes remain. The record
// made from it is expected to have isRunningInBackground set.
PlistValue backgroundExit(std::int64_t pid) {
    return PlistValue::dictionary(
        {{"kLSPIDKey", pid},
         {"kLSDisplayNameKey", "Exited"},
         {"kLSApplicationTypeKey", "Foreground"},
         {"kLSApplicationExitedButHasRemainingCoalitionPIDsOrNonForegroundChildrenApplicationsKey", true}});
}

TEST_F(LaunchServicesSourceTest, TheExitedQueryAsksForForegroundApplicationsIncludingExitedOnes) {
    services->setExitedForegroundEntries({{Sim::serialNumberObject(7, 7), backgroundExit(900)}});
    auto source = makeSource();

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    ASSERT_NE(find(*records, {7, 7}), nullptr);
    EXPECT_TRUE(find(*records, {7, 7})->isRunningInBackground);
    // Exited applications follow the running ones, so 7:7 comes last.
    EXPECT_EQ(records->back().applicationSerialNumber, (RunningApplicationSerialNumber{7, 7}));
    const auto query = world->calls().named("PrivateApplicationServices.copyMatchingApplicationsWithItems");
    ASSERT_EQ(query.size(), 1u);
    // The call is recorded with the two keys first and then their two values in the same order:
    // the type key pairs with the foreground type, and the include-exited key with true.
    EXPECT_THAT(query[0].arguments, ElementsAre("kLSApplicationTypeKey",
                                                "kLSApplicationCopyMatchingApplicationsIncludeExitedApplicationsKey",
                                                "kLSApplicationForegroundTypeKey", "true"));
}

// The entry 7:7 is offered by the registry but never fetched. A query that is off is an expected
// state, not a failure, so it logs no error and leaves the cached exited list empty.
TEST_F(LaunchServicesSourceTest, WithTheExitedQueryOffNothingIsAskedOrLogged) {
    removeSymbol("_LSCopyMatchingApplicationsWithItems");
    services->setExitedForegroundEntries({{Sim::serialNumberObject(7, 7), backgroundExit(900)}});
    auto source = makeSource();
    // Drops whatever creation logged, so the check below covers the snapshot alone.
    logs.clear();

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(find(*records, {7, 7}), nullptr);
    EXPECT_EQ(callCount("PrivateApplicationServices.copyMatchingApplicationsWithItems"), 0u);
    EXPECT_THAT(appMessages(LogLevel::error), IsEmpty());
    source->worker().withRegistry(
        [](auto& registry) { EXPECT_THAT(registry.recordCache().exitedApplicationSerialNumbers(), IsEmpty()); });
}

TEST_F(LaunchServicesSourceTest, AFailedExitedQueryKeepsExitedRecordsAndUpdatesRunningOnes) {
    services->setExitedForegroundEntries({{Sim::serialNumberObject(7, 7), backgroundExit(900)}});
    auto source = makeSource();
    // This successful snapshot puts 7:7 into the cache; without it the failed query would have no
    // previous membership to preserve.
    ASSERT_TRUE(source->currentRecords().has_value());
    world->faults().on("PrivateApplicationServices.copyMatchingApplicationsWithItems");
    world->apps().quit(firstPid);
    executor.runUntilIdle();

    const std::optional<Records> records = source->currentRecords();

    // The two lists fail separately. A failed exited query keeps 7:7 while the process that quit
    // disappears, whereas an unreadable running list holds back the whole snapshot.
    ASSERT_TRUE(records.has_value());
    EXPECT_NE(find(*records, {7, 7}), nullptr);
    EXPECT_EQ(find(*records, {0, static_cast<std::uint32_t>(firstPid)}), nullptr);
    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices failed to read exited foreground applications. Preserving their "
                            "previous membership while updating ordinary running applications"));
}

TEST_F(LaunchServicesSourceTest, AFailedMetadataCopyRetainsThePublishedRecordAndReportsTheRecovery) {
    script(PlistValue::dictionary({{"kLSPIDKey", 812},
                                   {"CFBundleIdentifier", "com.example.scripted"},
                                   {"kLSDisplayNameKey", "Scripted"},
                                   {"kLSApplicationTypeKey", "UIElement"},
                                   {"kLSApplicationDesiresAttentionKey", true}}));
    auto source = makeSource();
    ASSERT_TRUE(source->currentRecords().has_value());
    // The argument limits the fault to serial number 9:1, so the other entries are read as usual.
    world->faults().on("PrivateApplicationServices.copyApplicationInformation", "9:1");

    const std::optional<Records> retained = source->currentRecords();

    ASSERT_TRUE(retained.has_value());
    const auto* record = find(*retained, kScripted);
    ASSERT_NE(record, nullptr);
    // The published value was true, but attention can change at any time, so a retained record
    // reports it as unknown. The other metadata is carried over.
    EXPECT_EQ(record->wantsAttention, std::nullopt);
    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices failed to copy metadata for ASN 9:1. Retaining metadata for "
                            "bundle com.example.scripted, name Scripted, recorded PID 812, type userInterfaceElement"));
    logs.clear();

    // The fault is not lifted by the test, so this read shows that it strikes one call only. The
    // first good copy after a failure logs a recovery notice.
    ASSERT_TRUE(source->currentRecords().has_value());

    EXPECT_THAT(appMessages(LogLevel::notice),
                ElementsAre("Recovered private LaunchServices metadata for bundle com.example.scripted, name "
                            "Scripted, recorded PID 812, ASN 9:1, type userInterfaceElement"));
}

// The fault is set before the first snapshot, so there is no earlier record to retain. The process
// is left out and logged, and the rest of the snapshot is still returned.
TEST_F(LaunchServicesSourceTest, AFailedMetadataCopyWithoutAPublishedRecordPublishesNothing) {
    world->faults().on("PrivateApplicationServices.copyApplicationInformation", "0:" + std::to_string(firstPid));
    auto source = makeSource();

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(find(*records, {0, static_cast<std::uint32_t>(firstPid)}), nullptr);
    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices failed to copy metadata for ASN 0:" + std::to_string(firstPid) +
                            ". No publishable record is available"));
}

// The snapshot before the stop would normally let the failed copy reuse a record. The process is
// missing afterwards because stopping clears what was kept, so old metadata cannot return after
// observation ends.
TEST_F(LaunchServicesSourceTest, StoppingForgetsRecordsKeptBetweenSnapshots) {
    auto source = makeSource();
    ASSERT_TRUE(source->startObserving(recorder()));
    ASSERT_TRUE(source->currentRecords().has_value());
    source->stopObserving();
    world->faults().on("PrivateApplicationServices.copyApplicationInformation", "0:" + std::to_string(firstPid));

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(find(*records, {0, static_cast<std::uint32_t>(firstPid)}), nullptr);
    EXPECT_EQ(services->scheduledNotificationCount(), 0u);
}

// The integer 1 is not accepted as a boolean. Only the attention field suffers: the record is
// still published, with the flag unknown rather than false.
TEST_F(LaunchServicesSourceTest, MalformedAttentionMetadataIsLoggedAndLeftUnknown) {
    script(PlistValue::dictionary({{"kLSPIDKey", 812}, {"kLSApplicationDesiresAttentionKey", 1}}));
    auto source = makeSource();

    const std::optional<Records> records = source->currentRecords();

    ASSERT_TRUE(records.has_value());
    ASSERT_NE(find(*records, kScripted), nullptr);
    EXPECT_EQ(find(*records, kScripted)->wantsAttention, std::nullopt);
    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices returned malformed attention metadata: 1"));
}

// The second start succeeds without scheduling again or replacing the handler, so one attention
// change gives one call, to the first recorder. The matcher also fixes the order of the enabled
// codes.
TEST_F(LaunchServicesSourceTest, ObservationEnablesSixteenCodesAndASecondStartKeepsTheFirstHandler) {
    auto source = makeSource();
    std::vector<HandlerCall> second;

    ASSERT_TRUE(source->startObserving(recorder()));
    EXPECT_TRUE(source->startObserving([&second](auto serialNumber, auto wantsAttention) {
        second.push_back({serialNumber, wantsAttention});
    }));

    EXPECT_EQ(services->scheduledNotificationCount(), 1u);
    EXPECT_THAT(services->enabledCodes(1), ElementsAre(256u, 272u, 265u, 528u, 529u, 262u, 258u, 269u, 512u, 641u, 564u,
                                                       561u, 563u, 566u, 658u, 2147483647u));
    services->setAttention(firstPid, true);
    executor.runUntilIdle();
    EXPECT_THAT(calls, ElementsAre(HandlerCall{{0, static_cast<std::uint32_t>(firstPid)}, true}));
    EXPECT_THAT(second, IsEmpty());
}

TEST_F(LaunchServicesSourceTest, NotificationsOtherThanAttentionCarryNoEventAndLogNothing) {
    auto source = makeSource();
    ASSERT_TRUE(source->startObserving(recorder()));

    // The payload is a valid attention flag, but code 564 is not treated as an attention event.
    // The code decides, and the payload and serial number 0:5 are not passed on.
    services->postNotification(564, PlistValue::dictionary({{"kLSApplicationDesiresAttentionKey", true}}),
                               Sim::serialNumberObject(0, 5));
    world->apps().quit(firstPid);
    executor.runUntilIdle();

    EXPECT_THAT(calls, ElementsAre(HandlerCall{{}, std::nullopt}, HandlerCall{{}, std::nullopt}));
    EXPECT_THAT(appMessages(LogLevel::error), IsEmpty());
}

// A text value and a missing payload both fail to give a flag. The handler is still called, with a
// default serial number and no flag, so the change is not lost. The log gives the payload's entry
// count, not its contents.
TEST_F(LaunchServicesSourceTest, AMalformedAttentionEventIsLoggedAndReportedAsAPlainChange) {
    auto source = makeSource();
    ASSERT_TRUE(source->startObserving(recorder()));

    services->postNotification(563, PlistValue::dictionary({{"kLSApplicationDesiresAttentionKey", "yes"}}),
                               Sim::serialNumberObject(0, 5));
    services->postNotification(563, std::nullopt, std::nullopt);
    executor.runUntilIdle();

    EXPECT_THAT(calls, ElementsAre(HandlerCall{{}, std::nullopt}, HandlerCall{{}, std::nullopt}));
    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices returned a malformed attention event, code 563, ASN 0:5, payload "
                            "{1 entry}",
                            "Private LaunchServices returned a malformed attention event, code 563, ASN nil, payload "
                            "nil"));
}

// A key that resolves to null turns attention off without stopping creation, snapshots or
// observation. An attention change then arrives as a plain change, and no error is logged because
// nothing is malformed.
TEST_F(LaunchServicesSourceTest, WithoutTheAttentionKeyAttentionIsNeverKnown) {
    world->faults().on("PrivateApplicationServices.nullKey", "_kLSApplicationDesiresAttentionKey");
    auto source = makeSource();
    ASSERT_TRUE(source->startObserving(recorder()));

    const std::optional<Records> records = source->currentRecords();
    services->setAttention(firstPid, true);
    executor.runUntilIdle();

    ASSERT_TRUE(records.has_value());
    EXPECT_TRUE(std::ranges::all_of(*records, [](const auto& record) { return !record.wantsAttention; }));
    EXPECT_THAT(calls, ElementsAre(HandlerCall{{}, std::nullopt}));
    EXPECT_THAT(appMessages(LogLevel::error), IsEmpty());
}

TEST_F(LaunchServicesSourceTest, AFailedScheduleGivesFalseAndCanBeRetried) {
    auto source = makeSource();
    world->faults().on("PrivateApplicationServices.scheduleNotification");

    EXPECT_FALSE(source->startObserving(recorder()));
    EXPECT_THAT(appMessages(LogLevel::error),
                ElementsAre("Private LaunchServices failed to schedule application notifications"));
    // Codes are enabled on a scheduled notification, so nothing may be modified when scheduling
    // failed.
    EXPECT_EQ(callCount("PrivateApplicationServices.modifyNotification"), 0u);

    // The failed attempt must leave no half-started state; otherwise this call would be taken for
    // a second start and schedule nothing.
    EXPECT_TRUE(source->startObserving(recorder()));
}

TEST_F(LaunchServicesSourceTest, TearingTheSourceDownUnschedulesItsNotification) {
    auto source = makeSource();
    ASSERT_TRUE(source->startObserving(recorder()));

    // Destruction has to unschedule by itself, because stopObserving was not called. The quit that
    // follows therefore has no one to notify.
    source.reset();
    world->apps().quit(firstPid);
    executor.runUntilIdle();

    EXPECT_EQ(services->scheduledNotificationCount(), 0u);
    EXPECT_THAT(calls, IsEmpty());
}

// Unlike a change made after teardown, these are already in the executor's queue when observation
// ends. Delivery must check again at run time, or the handler would be called after a stop or on
// behalf of a destroyed source.
TEST_F(LaunchServicesSourceTest, ANotificationQueuedBeforeAStopOrTeardownReachesNoHandler) {
    auto source = makeSource();
    ASSERT_TRUE(source->startObserving(recorder()));
    services->setAttention(firstPid, true);
    source->stopObserving();
    executor.runUntilIdle();
    EXPECT_THAT(calls, IsEmpty());

    // The same source can be observed again after a stop, which the teardown half relies on.
    ASSERT_TRUE(source->startObserving(recorder()));
    services->setAttention(firstPid, false);
    source.reset();
    executor.runUntilIdle();
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(LaunchServicesSourceTest, TheAsynchronousSnapshotRunsOnTheBackgroundExecutor) {
    auto source = makeSource();

    auto outcome = std::make_shared<std::optional<std::optional<Records>>>();
    auto handle = spawn(executor, collect(source->loadCurrentRecords(), outcome));
    // The first run starts the task and hands the read over to background, so no registry call has
    // been made yet.
    executor.runUntilIdle();
    EXPECT_EQ(callCount("PrivateApplicationServices.copyRunningApplicationArray"), 0u);
    background.runUntilIdle();
    // The registry work is done, but the caller resumes on its own executor, so the task finishes
    // only after that one runs again.
    EXPECT_FALSE(handle.isFinished());
    executor.runUntilIdle();

    ASSERT_TRUE(handle.isFinished());
    ASSERT_TRUE(outcome->has_value());
    ASSERT_TRUE(outcome->value().has_value());
    EXPECT_EQ(outcome->value()->size(), world->apps().workspaceApplications().size());
}

TEST_F(LaunchServicesSourceTest, ACancelledSnapshotLeavesTheRegistryUntouched) {
    auto source = makeSource();

    auto outcome = std::make_shared<std::optional<std::optional<Records>>>();
    auto handle = spawn(executor, collect(source->loadCurrentRecords(), outcome));
    // The cancel comes before the task has run at all, so it takes effect before any work reaches
    // background.
    handle.cancel();
    executor.runUntilIdle();
    background.runUntilIdle();
    // Running the executors in the same order as an uncancelled snapshot gives a stray read every
    // chance to happen, which is what makes the zero count below meaningful.
    executor.runUntilIdle();

    ASSERT_TRUE(handle.isFinished());
    ASSERT_TRUE(outcome->has_value());
    // The outer optional is set and the inner one is empty: a cancelled task still completes and
    // reports that there is no snapshot.
    EXPECT_EQ(outcome->value(), std::nullopt);
    EXPECT_EQ(callCount("PrivateApplicationServices.copyRunningApplicationArray"), 0u);
}

} // namespace
} // namespace zelmar
