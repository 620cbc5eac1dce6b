/*
 * Checks how registry records are joined with the workspace's application objects to form one list
 * of reconciled applications. The fixture scripts the workspace, runs passes through `reconcile`
 * and keeps the pairing book between them, so a later pass can depend on what an earlier one
 * remembered. Records come first in the result, followed by the workspace applications that no
 * record claimed. The closing tests call the match rules and the identity rule directly, without a
 * pass.
 */
#include "running/monitor/sources/registry_reconciliation.h"

#include "support/running/launch_services_record_fixtures.h"
#include "support/running/monitor_pass_fixtures.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zelmar {
namespace {

using platform::ActivationPolicy;
using platform::RunningApplicationRef;
using testing::MutableApplication;
using testing::registryRecord;
using testing::workspaceApplication;

// Fixes the high half at zero, so tests can name a serial number by its low half alone.
constexpr RunningApplicationSerialNumber serial(std::uint32_t lowPart) {
    return {0, lowPart};
}

// A record whose bundle location is the one `workspaceApplication` gives the same bundle identifier.
LaunchServicesRunningApplicationRecord bundledRecord(std::uint32_t lowPart, std::int32_t pid,
                                                     const std::string& bundleIdentifier) {
    LaunchServicesRunningApplicationRecord record =
        registryRecord(lowPart, RunningApplicationType::foreground(), pid, bundleIdentifier);
    record.bundleURL = Url::fileURL("/Applications/" + bundleIdentifier + ".app", DirectoryHint::isDirectory);
    return record;
}

// The book, the identity index and the observations live as long as the fixture. Tests that call
// `reconcile` twice rely on this to see pairings, terminated serial numbers and identifiers
// carried over.
class RegistryReconciliationTest : public ::testing::Test {
protected:
    std::vector<ReconciledApplication> reconcile(const std::vector<LaunchServicesRunningApplicationRecord>& records) {
        // Emptied before each pass so that assertions speak of the latest one only. `unfiltered`
        // is not emptied here; its callback replaces the whole list.
        synchronized.clear();
        metadataReads.clear();
        RegistryReconciliationContext context{
            workspace,
            identities,
            observations,
            [this](const RunningApplicationRef& application, platform::Pid pid) {
                // Notes each read, repeats included, which lets a test find out whether a pass
                // read the same object twice.
                metadataReads.push_back(objectIdentity(application));
                return testing::metadataOf(application, pid);
            },
            [](const ApplicationMetadata& metadata) {
                // Decides which applications without a record are published: still running, with
                // the regular policy, and with a positive process identifier or -1. Zero is
                // refused, while -1 stands for an application whose process is not known yet.
                const auto& application = *metadata.application;
                return !application.isTerminated && application.activationPolicy == ActivationPolicy::regular &&
                       (metadata.processIdentifier > 0 || metadata.processIdentifier == -1);
            },
            [this](const std::vector<RunningApplicationRef>& applications) { unfiltered = applications; },
            [this](const std::vector<RunningApplicationRef>& applications) { synchronized = applications; }};
        return reconcileRegistryRecords(records, book, context);
    }

    // Returns a handle to the very object in the workspace list, so a change made through it is
    // seen by the next pass.
    MutableApplication listed(platform::Pid pid, const std::string& bundleIdentifier) {
        workspace.applications.push_back(workspaceApplication(pid, bundleIdentifier));
        return workspace.applications.back();
    }

    // The key comes from the fixture's identity index, the same one the pass receives. A key from
    // another index would not lead the pass to this observation.
    void observe(const MutableApplication& application, const Uuid& observationIdentifier) {
        observations[identities.identifierForApplication(application)] =
            ApplicationObservations{application, observationIdentifier, std::nullopt, std::nullopt, nullptr};
    }

    testing::ScriptedWorkspace workspace;
    ApplicationIdentityIndex identities;
    ApplicationObservationsByIdentifier observations;
    RegistryPairingBook book;
    std::vector<RunningApplicationRef> unfiltered;
    std::vector<RunningApplicationRef> synchronized;
    std::vector<ApplicationObjectIdentity> metadataReads;
};

// Gives null for an unpaired application, so a comparison with an expected object fails cleanly
// instead of reading an empty optional.
ApplicationObjectIdentity pairedObject(const ReconciledApplication& application) {
    return application.metadata ? objectIdentity(application.metadata->application) : nullptr;
}

TEST_F(RegistryReconciliationTest, PairsByProcessIgnoringTheCaseOfTheBundleIdentifier) {
    const MutableApplication mail = listed(100, "com.example.Mail");
    const auto result = reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "COM.EXAMPLE.MAIL")});

    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(pairedObject(result[0]), mail.get());
    // Matching ignores case, but the published identity keeps the record's spelling and not the
    // workspace object's.
    EXPECT_EQ(result[0].identity, (RunningApplicationIdentity{"COM.EXAMPLE.MAIL", 100, serial(1), std::nullopt}));
    ASSERT_TRUE(result[0].record);
    // The pairing is also stored under the serial number, which is what later passes start from.
    EXPECT_EQ(book.applicationsBySerialNumber.at(serial(1)).get(), mail.get());
}

TEST_F(RegistryReconciliationTest, TriesEveryObjectOfTheProcessUntilOneMatches) {
    listed(100, "com.example.helper")->launchDate = testing::wallDate(900.0);
    // The right object is listed second under the same process identifier. Giving up after the
    // helper, whose bundle does not match, would leave the record unpaired.
    const MutableApplication mail = listed(100, "com.example.mail");
    const auto result = reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail")});

    EXPECT_EQ(pairedObject(result[0]), mail.get());
}

TEST_F(RegistryReconciliationTest, ARememberedPairingHoldsWhenProcessAndBundleNoLongerAgree) {
    const MutableApplication mail = listed(100, "com.example.mail");
    reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail")});

    // After this the object says process 250 and the record says process 300 with another bundle,
    // so neither match rule could join them. Only the pairing remembered from the first pass does.
    mail->processIdentifier = 250;
    const auto result = reconcile({registryRecord(1, RunningApplicationType::foreground(), 300, "com.other")});

    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(pairedObject(result[0]), mail.get());
    // The identity mixes both sources: bundle identifier and serial number from the record,
    // process identifier 250 from the paired object.
    EXPECT_EQ(result[0].identity, (RunningApplicationIdentity{"com.other", 250, serial(1), std::nullopt}));
}

TEST_F(RegistryReconciliationTest, TheFirstOfTwoRecordsOfOneProcessTakesTheObject) {
    const MutableApplication mail = listed(100, "com.example.mail");
    // Both records fit the object equally well, so their order decides. An object is given out
    // once, and the second record is still published, with its own process identifier and no
    // metadata.
    const auto result = reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail"),
                                   registryRecord(2, RunningApplicationType::foreground(), 100, "com.example.mail")});

    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(pairedObject(result[0]), mail.get());
    EXPECT_FALSE(result[1].metadata);
    EXPECT_EQ(result[1].identity, (RunningApplicationIdentity{"com.example.mail", 100, serial(2), std::nullopt}));
}

TEST_F(RegistryReconciliationTest, ABackgroundRecordIsPairedByBundleButNeverByProcess) {
    const MutableApplication mail = listed(100, "com.example.mail");
    LaunchServicesRunningApplicationRecord withoutBundle =
        registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail");
    // Process and bundle identifier both agree, yet the background flag rules out a match by
    // process. The record is given no bundle location, so the bundle rule cannot help either.
    withoutBundle.isRunningInBackground = true;
    EXPECT_FALSE(reconcile({withoutBundle})[0].metadata);

    // The next record uses serial number 1 again, so the book is emptied to keep the first half
    // from influencing it.
    book.clear();
    LaunchServicesRunningApplicationRecord bundled = bundledRecord(1, 100, "com.example.mail");
    bundled.isRunningInBackground = true;
    EXPECT_EQ(pairedObject(reconcile({bundled})[0]), mail.get());
}

TEST_F(RegistryReconciliationTest, PairsByBundleOnlyWhenTheMatchIsUniqueOnBothSides) {
    struct Case {
        const char* name;
        std::vector<platform::Pid> objectPids;
        std::vector<std::uint32_t> recordSerials;
        bool paired;
    };
    // The second case is ambiguous on the side of the objects, the third on the side of the
    // records. In both, the record has to stay unpaired, since picking the first candidate could
    // attach the wrong object.
    const std::vector<Case> cases{
        {"one object, one record", {500}, {1}, true},
        {"two objects for the record", {500, 501}, {1}, false},
        {"the object matches two records", {500}, {1, 2}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Applications, identities and the book are all reset, because each case reuses the same
        // serial numbers and bundle.
        workspace.applications.clear();
        identities = {};
        book.clear();
        for (platform::Pid pid : test.objectPids) {
            listed(pid, "com.example.notes");
        }
        std::vector<LaunchServicesRunningApplicationRecord> records;
        for (std::uint32_t lowPart : test.recordSerials) {
            // The registry's process identifier differs, so only the bundle can pair.
            records.push_back(bundledRecord(lowPart, 900 + static_cast<std::int32_t>(lowPart), "com.example.notes"));
        }
        const auto result = reconcile(records);
        EXPECT_EQ(result[0].metadata.has_value(), test.paired);
    }
}

TEST_F(RegistryReconciliationTest, FindsAProcessTheWorkspaceListDoesNotShowYet) {
    const MutableApplication late = workspaceApplication(300, "com.example.late");
    // The object can be found by process identifier but is missing from the application list, as
    // may happen shortly after a launch.
    workspace.unlisted.push_back(late);
    const auto result = reconcile({registryRecord(1, RunningApplicationType::foreground(), 300, "com.example.late")});

    EXPECT_EQ(pairedObject(result[0]), late.get());
    // The list is empty, so the single entry handed to the callback must be the object found
    // through its process. Objects discovered this way take part in the pass like listed ones.
    ASSERT_EQ(synchronized.size(), 1u);
    EXPECT_EQ(synchronized[0].get(), late.get());
}

TEST_F(RegistryReconciliationTest, ATerminatedSerialNumberLeavesUnlessInTheBackgroundAndIsForgottenWithItsRecord) {
    const MutableApplication mail = listed(100, "com.example.mail");
    const MutableApplication notes = listed(101, "com.example.notes");
    auto mailRecord = registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail");
    auto notesRecord = registryRecord(2, RunningApplicationType::foreground(), 101, "com.example.notes");
    // The first pass pairs both serial numbers, so the next one can tell that their objects have
    // terminated.
    reconcile({mailRecord, notesRecord});

    mail->isTerminated = true;
    notes->isTerminated = true;
    notesRecord.isRunningInBackground = true;
    auto result = reconcile({mailRecord, notesRecord});
    // Serial 1 is dropped although its record is still there. Serial 2 stays because its record is
    // in the background, but it no longer gets the terminated object.
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].identity.applicationSerialNumber, serial(2));
    EXPECT_FALSE(result[0].metadata);
    // Both serial numbers are remembered as terminated, including the one still published, so
    // being listed here does not by itself mean being hidden.
    EXPECT_EQ(book.terminatedApplicationSerialNumbers,
              (std::unordered_set<RunningApplicationSerialNumber>{serial(1), serial(2)}));

    // With the record for serial 1 gone, its mark is removed too. The set therefore holds only
    // serial numbers that the registry still reports.
    result = reconcile({notesRecord});
    EXPECT_EQ(book.terminatedApplicationSerialNumbers, (std::unordered_set<RunningApplicationSerialNumber>{serial(2)}));
}

TEST_F(RegistryReconciliationTest, ANewSerialNumberForTheSameObjectDropsTheOldOne) {
    const MutableApplication mail = listed(100, "com.example.mail");
    reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail")});
    // The same object now comes with serial 7. The old entry has to go, or one object would be
    // held under two serial numbers.
    const auto result = reconcile({registryRecord(7, RunningApplicationType::foreground(), 100, "com.example.mail")});

    EXPECT_EQ(pairedObject(result[0]), mail.get());
    EXPECT_FALSE(book.applicationsBySerialNumber.contains(serial(1)));
    EXPECT_EQ(book.applicationsBySerialNumber.at(serial(7)).get(), mail.get());
}

TEST_F(RegistryReconciliationTest, APairingIsForgottenWhenItsObjectLeavesTheWorkspaceList) {
    const MutableApplication mail = listed(100, "com.example.mail");
    reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail")});

    // The paired object leaves the list without being marked as terminated, and a new object with
    // the same bundle takes its place.
    workspace.applications.clear();
    const MutableApplication successor = listed(101, "com.example.mail");
    const auto result = reconcile({registryRecord(1, RunningApplicationType::foreground(), 101, "com.example.mail")});

    // Serial 1 moves to the new object. Had the old pairing been kept, the record would still
    // point to an application that the workspace no longer lists.
    EXPECT_EQ(pairedObject(result[0]), successor.get());
    EXPECT_EQ(book.applicationsBySerialNumber.at(serial(1)).get(), successor.get());
    // Leaving the list is not treated as termination. A mark here would suppress a foreground
    // record whose application is running.
    EXPECT_TRUE(book.terminatedApplicationSerialNumbers.empty());
}

TEST_F(RegistryReconciliationTest, WorkspaceOnlyApplicationsFollowTheRecordsWhenListed) {
    const MutableApplication helper = listed(200, "com.example.helper");
    // The accessory policy fails the filter, as process identifier 0 does further down. Of the
    // four listed objects, only the launching and the regular one are left.
    helper->activationPolicy = ActivationPolicy::accessory;
    const MutableApplication launching = listed(-1, "com.example.launching");
    const MutableApplication noProcess = listed(0, "com.example.zero");
    const MutableApplication regular = listed(201, "com.example.regular");
    const Uuid observation = Uuid::random();
    // With process identifier -1 there is no number to tell launching applications apart, so the
    // observation's identifier goes into the identity.
    observe(launching, observation);

    const auto result = reconcile({registryRecord(1, RunningApplicationType::foreground(), 50, "com.example.only")});

    ASSERT_EQ(result.size(), 3u);
    EXPECT_FALSE(result[0].metadata);
    // Workspace applications come after the record, in the order in which they were listed.
    EXPECT_EQ(pairedObject(result[1]), launching.get());
    EXPECT_EQ(result[1].identity, (RunningApplicationIdentity{"com.example.launching", -1, std::nullopt, observation}));
    EXPECT_FALSE(result[1].record);
    EXPECT_EQ(pairedObject(result[2]), regular.get());
    EXPECT_EQ(result[2].identity, (RunningApplicationIdentity{"com.example.regular", 201, std::nullopt, std::nullopt}));
    // This callback receives all four objects, including the two that the filter turns away.
    EXPECT_EQ(unfiltered.size(), 4u);
}

TEST_F(RegistryReconciliationTest, AWorkspaceOnlyObjectKeepsTheSerialNumberItWasPairedUnder) {
    listed(100, "com.example.mail");
    reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.mail")});
    // Even with no records the identity keeps serial 1 from the earlier pairing, so the
    // application does not seem to be replaced by another when its record drops out.
    const auto result = reconcile({});

    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].identity, (RunningApplicationIdentity{"com.example.mail", 100, serial(1), std::nullopt}));
}

TEST_F(RegistryReconciliationTest, EqualObjectsOfOneProcessArePublishedOnce) {
    const MutableApplication first = listed(100, "com.example.mail");
    // Adds a copy at a different address with equal contents. Comparing addresses alone would
    // publish the process twice.
    workspace.applications.push_back(std::make_shared<platform::RunningApplication>(*first));

    EXPECT_EQ(reconcile({}).size(), 1u);
}

TEST_F(RegistryReconciliationTest, ReadsEachObjectsMetadataOncePerPass) {
    listed(100, "com.example.mail");
    listed(101, "com.example.notes");
    listed(102, "com.example.maps");
    // The first record agrees with an object by process but not by bundle, and the other two
    // compete for one object by bundle. Several rules thus look at the same objects within a
    // single pass.
    reconcile({registryRecord(1, RunningApplicationType::foreground(), 100, "com.example.other"),
               bundledRecord(2, 900, "com.example.notes"), bundledRecord(3, 901, "com.example.notes")});

    // The set drops repeats, so the sizes agree only if no object was read twice.
    std::unordered_set<ApplicationObjectIdentity> distinct(metadataReads.begin(), metadataReads.end());
    EXPECT_EQ(distinct.size(), metadataReads.size());
}

TEST(RegistryMatchRules, ProcessMatch) {
    const MutableApplication mail = workspaceApplication(100, "com.example.mail");
    // An object without a bundle identifier, on the same process as `mail`, for the cases that
    // must be decided by executable.
    const MutableApplication tool = workspaceApplication(100, std::nullopt);
    tool->executablePath = "/usr/local/bin/tool";
    // The process identifier stays at 100, so in the table only the bundle and executable decide
    // the outcome.
    const auto recordWith = [](std::optional<std::string> bundle, std::optional<std::string> executable) {
        auto record = registryRecord(1, RunningApplicationType::foreground(), 100, std::move(bundle));
        if (executable) {
            record.executableURL = Url::fileURL(*executable, DirectoryHint::notDirectory);
        }
        return record;
    };
    struct Case {
        const char* name;
        MutableApplication application;
        LaunchServicesRunningApplicationRecord record;
        bool matches;
    };
    // The bundle decides when the record has one. Without a bundle or an executable, the record
    // fits only an object that has no bundle either. Executable paths are compared in standardized
    // form, so "/usr/local/bin/../bin/tool" equals "/usr/local/bin/tool".
    const std::vector<Case> cases{
        {"same bundle", mail, recordWith("com.example.mail", std::nullopt), true},
        {"other bundle", mail, recordWith("com.example.notes", std::nullopt), false},
        {"record without bundle or executable, object without bundle", tool, recordWith(std::nullopt, std::nullopt),
         true},
        {"record without bundle or executable, object with bundle", mail, recordWith(std::nullopt, std::nullopt),
         false},
        {"same executable after standardizing", tool, recordWith(std::nullopt, "/usr/local/bin/../bin/tool"), true},
        {"other executable", tool, recordWith(std::nullopt, "/usr/bin/tool"), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(matchesByProcess(testing::metadataOf(test.application), test.record), test.matches);
    }

    auto otherProcess = recordWith("com.example.mail", std::nullopt);
    otherProcess.processIdentifier = 101;
    EXPECT_FALSE(matchesByProcess(testing::metadataOf(mail), otherProcess));
    // The table's cases share this object, so it may be marked as terminated only after the loop
    // has run.
    mail->isTerminated = true;
    EXPECT_FALSE(matchesByProcess(testing::metadataOf(mail), recordWith("com.example.mail", std::nullopt)));
}

TEST(RegistryMatchRules, BundleMatch) {
    const MutableApplication mail = workspaceApplication(100, "com.example.Mail");
    // Process 5 against the object's 100 shows that the bundle rule does not compare process
    // identifiers.
    LaunchServicesRunningApplicationRecord record = bundledRecord(1, 5, "com.example.Mail");
    // Changed after the location was built, so only the identifier's case differs and the paths
    // still agree.
    record.bundleIdentifier = "COM.EXAMPLE.MAIL";
    EXPECT_TRUE(matchesByBundle(testing::metadataOf(mail), record));

    auto elsewhere = record;
    // A second copy of an application can carry the same bundle identifier, so an equal identifier
    // in another place is not a match. A record with no location fails as well.
    elsewhere.bundleURL = Url::fileURL("/Users/me/Applications/com.example.mail.app", DirectoryHint::isDirectory);
    EXPECT_FALSE(matchesByBundle(testing::metadataOf(mail), elsewhere));

    auto withoutURL = record;
    withoutURL.bundleURL.reset();
    EXPECT_FALSE(matchesByBundle(testing::metadataOf(mail), withoutURL));

    // The object's process identifier still has to be acceptable: 0 rules the match out, while -1
    // allows it.
    EXPECT_FALSE(matchesByBundle(testing::metadataOf(mail, 0), record));
    EXPECT_TRUE(matchesByBundle(testing::metadataOf(mail, -1), record));
}

TEST(IdentityForMetadata, FollowsTheProcessIdentifier) {
    ApplicationIdentityIndex identities;
    ApplicationObservationsByIdentifier observations;
    const MutableApplication mail = workspaceApplication(100, "com.example.mail");

    // Neither 0 nor -2 yields an identity. Of the values below 1 tried here, only -1 does, and it
    // works even before an observation exists.
    EXPECT_FALSE(identityForMetadata(testing::metadataOf(mail, 0), identities, observations));
    EXPECT_FALSE(identityForMetadata(testing::metadataOf(mail, -2), identities, observations));
    EXPECT_EQ(identityForMetadata(testing::metadataOf(mail, -1), identities, observations),
              (RunningApplicationIdentity{"com.example.mail", -1, std::nullopt, std::nullopt}));

    const Uuid observation = Uuid::random();
    observations[identities.identifierForApplication(mail)] =
        ApplicationObservations{mail, observation, std::nullopt, std::nullopt, nullptr};
    EXPECT_EQ(identityForMetadata(testing::metadataOf(mail, -1), identities, observations),
              (RunningApplicationIdentity{"com.example.mail", -1, std::nullopt, observation}));
    // Once a real process identifier is known, the observation's identifier is left out, although
    // the observation is still registered.
    EXPECT_EQ(identityForMetadata(testing::metadataOf(mail, 100), identities, observations),
              (RunningApplicationIdentity{"com.example.mail", 100, std::nullopt, std::nullopt}));
    // The lookup itself does not depend on the process identifier; it finds the observation even
    // though the object reports process 100.
    EXPECT_EQ(observedWorkspaceRecordIdentifier(mail, identities, observations), observation);
}

} // namespace
} // namespace zelmar
