/*
 * Follows a customization stored under another identity until it reaches the process that now has
 * a bundle identity. updateRunningApplications moves a record at once when its provenance belongs
 * to this very run, and otherwise may start a recovery task that inspects the application. The
 * answer comes back through the inspection and main executors, so a proven move shows only after
 * runInspections. Tests set evidence_ as the answer of the probe before running the inspections.
 * They count probe calls, and those that ask for a signature separately.
 */
#include "support/store/identity_service_fixture.h"

namespace zelmar::testing {
namespace {

using Identifier = ApplicationCustomizationIdentifier;

// A customization stored under the path of a running copy, made from process 41's run.
ItemCustomization pathCustomizationOfRun(int number, std::string path = "/Apps/Tool.app", int processIdentifier = 41) {
    // Has to come before the provenance below, which moves `path` away.
    ItemCustomization customization = makeApplicationCustomization(number, Identifier::filePath(path), "Renamed");
    // The process number also goes into the serial number, so a record made for process 12 differs
    // from process 41's run in both values.
    customization.runningApplicationProvenance =
        makeProvenance(std::move(path), processIdentifier,
                       RunningApplicationSerialNumber{0, static_cast<std::uint32_t>(processIdentifier)});
    return customization;
}

// TEAM with com.example.tool is the pair that proves kToolSigned; another team or signing
// identifier gives evidence that does not match.
ApplicationCustomizationIdentityEvidence signedEvidence(std::string team, std::string signing) {
    ApplicationCustomizationIdentityEvidence evidence = makeEvidence(kToolBundle);
    evidence.signingIdentityInspection =
        ApplicationCustomizationIdentityEvidence::SigningIdentityInspection::identified(
            {std::move(team), std::move(signing)});
    return evidence;
}

using RecoveryTest = IdentityServiceTest;

// Location, process number and serial number all agree with the running process, which is proof
// enough. The probe count is read after the executors have run, so a task queued by mistake would
// show.
TEST_F(RecoveryTest, APathOfTheProcessOwnRunMovesAtOnceWithoutInspection) {
    seed({pathCustomizationOfRun(1)});
    const RunningApplicationDescriptor tool = makeRunningTool(kToolBundle);
    service_->updateRunningApplications({tool});

    EXPECT_EQ(storedTarget(1), kToolBundle);
    EXPECT_FALSE(service_->hasRecoveryTask(tool.id));
    runInspections();
    EXPECT_EQ(probeCalls_, 0);
}

// The location is the same, but the provenance names process 12 instead of 41. A path can hold a
// different application from one run to the next, so it proves nothing alone.
TEST_F(RecoveryTest, APathMadeByAnEarlierRunIsNotMovedByThePath) {
    seed({pathCustomizationOfRun(1, "/Apps/Tool.app", 12)});
    service_->updateRunningApplications({makeRunningTool(kToolBundle)});
    runInspections();

    EXPECT_EQ(storedTarget(1), kToolPath);
}

// The alias and the evidence both fit kToolSigned, so this record would look recoverable. Its
// target is another bundle, which rules it out before any task starts.
TEST_F(RecoveryTest, CustomizationsOfOtherBundlesAreNeverCandidates) {
    ItemCustomization other = makeApplicationCustomization(1, Identifier::bundleIdentifier("com.other"));
    other.applicationIdentityAliases = {kToolSigned};
    seed({other});
    evidence_ = signedEvidence("TEAM", "com.example.tool");
    const RunningApplicationDescriptor tool = makeRunningTool(kToolBundle);
    service_->updateRunningApplications({tool});
    runInspections();

    EXPECT_FALSE(service_->hasRecoveryTask(tool.id));
    EXPECT_EQ(probeCalls_, 0);
    EXPECT_EQ(storedTarget(1), Identifier::bundleIdentifier("com.other"));
}

// The signature has to match, and the evidence has to be about the bundle the process has now.
// Evidence for com.other leaves the record in place just as missing evidence does.
TEST_F(RecoveryTest, ASignedCandidateMovesOnlyWhenTheSignatureIsProven) {
    struct Case {
        const char* name;
        std::optional<ApplicationCustomizationIdentityEvidence> evidence;
        Identifier expected;
    };
    const Case cases[] = {
        {"matching signature", signedEvidence("TEAM", "com.example.tool"), kToolBundle},
        {"other team", signedEvidence("OTHER", "com.example.tool"), kToolSigned},
        {"no evidence", std::nullopt, kToolSigned},
        {"evidence for another application", makeEvidence(Identifier::bundleIdentifier("com.other")), kToolSigned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case, since one that has already answered the same request would
        // not inspect again.
        service_ = makeService();
        seed({makeApplicationCustomization(1, kToolSigned)});
        evidence_ = c.evidence;
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        signingProbeCalls_ = 0;
        service_->updateRunningApplications({makeRunningTool(kToolBundle)});
        EXPECT_EQ(storedTarget(1), kToolSigned) << "nothing moves before the inspection answers";
        runInspections();
        EXPECT_EQ(signingProbeCalls_, 1);
        EXPECT_EQ(storedTarget(1), c.expected);
    }
}

// A document identity is proven by the file, so the probe is called once without asking for a
// signature. The file identity in the evidence is enough for the move.
TEST_F(RecoveryTest, ADocumentCandidateAsksForNoSignature) {
    seed({makeApplicationCustomization(1, kToolDocument)});
    ApplicationCustomizationIdentityEvidence evidence = makeEvidence(kToolBundle);
    evidence.fileIdentityInspection =
        ApplicationCustomizationIdentityEvidence::FileIdentityInspection::identified({"VOL-1", 77});
    evidence_ = evidence;
    service_->updateRunningApplications({makeRunningTool(kToolBundle)});
    runInspections();

    EXPECT_EQ(probeCalls_, 1);
    EXPECT_EQ(signingProbeCalls_, 0);
    EXPECT_EQ(storedTarget(1), kToolBundle);
}

// One record offers two candidates, its target and its alias. Once the target has moved it to
// kToolBundle, the alias leads to a record that has already arrived and must not move or duplicate
// it again.
TEST_F(RecoveryTest, AfterTheStrongerCandidateMovedTheWeakerAliasIsSkipped) {
    // The path is an earlier location of this run, proven only by the inspection.
    ItemCustomization both = pathCustomizationOfRun(1, "/Apps/Old/Tool.app");
    both.target = ItemCustomizationTarget::application(kToolSigned);
    both.applicationIdentityAliases = {Identifier::filePath("/Apps/Old/Tool.app")};
    seed({both});
    evidence_ = signedEvidence("TEAM", "com.example.tool");
    service_->updateRunningApplications({makeRunningTool(kToolBundle)});
    runInspections();

    const auto moved = customizationFor(kToolBundle);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, uuidNumber(1));
    EXPECT_EQ(store_->itemCustomizations().size(), 1u);
}

// Proven candidates move in order, and the first one moved keeps its values when later ones merge
// into it, so the surviving name tells which came first.
TEST_F(RecoveryTest, StrongerCandidatesMoveFirstThenRecordsInOrder) {
    struct Case {
        const char* name;
        std::vector<ItemCustomization> stored;
        const char* survivingName;
    };
    // Listed ahead of record 1 in the first case, so "One" can survive only if the records are
    // ordered by id and not as stored.
    ItemCustomization secondPath = pathCustomizationOfRun(2, "/Apps/Two/Tool.app");
    secondPath.customName = "Two";
    ItemCustomization firstPath = pathCustomizationOfRun(1, "/Apps/One/Tool.app");
    firstPath.customName = "One";
    // Id 9 comes after id 1, so by id alone "One" would survive the second case. "Signed" wins
    // because the strength of the identity is compared first.
    const ItemCustomization signedCode = makeApplicationCustomization(9, kToolSigned, "Signed");
    const Case cases[] = {
        {"records by id", {secondPath, firstPath}, "One"},
        {"signed before path", {firstPath, signedCode}, "Signed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service_ = makeService();
        seed(c.stored);
        evidence_ = signedEvidence("TEAM", "com.example.tool");
        service_->updateRunningApplications({makeRunningTool(kToolBundle)});
        runInspections();

        ASSERT_EQ(store_->itemCustomizations().size(), 1u);
        EXPECT_EQ(store_->itemCustomizations()[0].customName, c.survivingName);
        EXPECT_EQ(store_->itemCustomizations()[0].target.applicationIdentifier(), kToolBundle);
    }
}

// The service remembers a request that has been answered, so the second update with the same
// process and record leaves the count at 1.
TEST_F(RecoveryTest, AnUnchangedRequestStartsNoNewTask) {
    seed({makeApplicationCustomization(1, kToolSigned)});
    const RunningApplicationDescriptor tool = makeRunningTool(kToolBundle);
    service_->updateRunningApplications({tool});
    runInspections();
    service_->updateRunningApplications({tool});
    runInspections();
    EXPECT_EQ(probeCalls_, 1);

    // Id and target are unchanged; only the provenance differs, and that is enough to make it a
    // new request.
    ItemCustomization changed = makeApplicationCustomization(1, kToolSigned);
    changed.runningApplicationProvenance = makeProvenance("/Apps/Tool.app", 7);
    seed({changed});
    service_->updateRunningApplications({tool});
    runInspections();
    EXPECT_EQ(probeCalls_, 2) << "a changed provenance renews the request";
}

// The invalidation arrives while a task is under way. The task keeps its location until the answer
// is in, then that answer is dropped, the location is computed again and a second inspection
// starts.
TEST_F(RecoveryTest, InvalidationWhileInspectingDropsTheEvidenceAndInspectsAgain) {
    seed({makeApplicationCustomization(1, kToolSigned)});
    const RunningApplicationDescriptor tool = makeRunningTool(kToolBundle);
    service_->updateRunningApplications({tool});
    // This evidence does prove the signature, as the end of the test shows, so the record staying
    // put after the first answer means that the answer was discarded.
    evidence_ = signedEvidence("TEAM", "com.example.tool");
    service_->invalidateIdentities({tool.id});
    service_->updateRunningApplications({tool});
    EXPECT_EQ(canonicalizations_, 1) << "the running task's location is kept";

    // The executors are run once each, in this order, instead of through runInspections: the probe
    // answers first, then the main executor handles the answer. That stops the test while the
    // second inspection is still pending.
    inspection_.runUntilIdle();
    main_.runUntilIdle();
    EXPECT_EQ(storedTarget(1), kToolSigned) << "evidence of a stale location is not applied";
    EXPECT_EQ(canonicalizations_, 2);
    EXPECT_TRUE(service_->hasRecoveryTask(tool.id));

    runInspections();
    EXPECT_EQ(probeCalls_, 2);
    EXPECT_EQ(storedTarget(1), kToolBundle);
}

// The queued work outlives the service and is still run after the reset. The evidence would prove
// the move, so a task that carried on would show as a changed target.
TEST_F(RecoveryTest, DestroyingTheServiceDropsItsInspections) {
    seed({makeApplicationCustomization(1, kToolSigned)});
    evidence_ = signedEvidence("TEAM", "com.example.tool");
    service_->updateRunningApplications({makeRunningTool(kToolBundle)});
    service_.reset();
    runInspections();

    EXPECT_EQ(storedTarget(1), kToolSigned);
}

} // namespace
} // namespace zelmar::testing
