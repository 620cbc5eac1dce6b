/*
 * Feeds the identity service lists of running processes and checks which stored customization
 * follows a process when its identifier, location or launch changes. Tests seed the store, call
 * updateRunningApplications with descriptors in the order the process would show them, and read
 * the target back. The service remembers processes between these calls, so the sequence of updates
 * is part of each scenario. canonicalizations_ tells whether a location was computed afresh or
 * reused. The provenance test at the end needs no service instance: it calls the static
 * makeProvenance with two lookups passed in as lambdas.
 */
#include "support/store/identity_service_fixture.h"

namespace zelmar::testing {
namespace {

using Identifier = ApplicationCustomizationIdentifier;

// One process seen first as `before`, then as `after`. The expected target equals `after` when the
// move is allowed and `before` when it is refused.
struct IdentifierChangeCase {
    const char* name;
    Identifier before;
    Identifier after;
    // Where the customization lives afterwards.
    Identifier expectedTarget;
};

class IdentifierChangeTest : public IdentityServiceTest, public ::testing::WithParamInterface<IdentifierChangeCase> {};

// Two updates are needed: the first makes the service know the process under its old identifier,
// and the second can then count as a change. The size check catches a move that adds a second
// record instead of retargeting the first.
TEST_P(IdentifierChangeTest, TheSameProcessMovesItsCustomizationOnlyTowardsAStrongerIdentity) {
    const IdentifierChangeCase& c = GetParam();
    seed({makeApplicationCustomization(1, c.before, "Renamed")});
    service_->updateRunningApplications({makeRunningTool(c.before)});
    service_->updateRunningApplications({makeRunningTool(c.after)});

    EXPECT_EQ(storedTarget(1), c.expectedTarget);
    EXPECT_EQ(store_->itemCustomizations().size(), 1u);
}

// The last two rows are the refusals. A bundle identity gives way neither to a signed one nor to
// another bundle, so BundleToSigned and BundleToOtherBundle both end at kToolBundle.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IdentifierChangeTest,
    ::testing::Values(IdentifierChangeCase{"PathToBundle", kToolPath, kToolBundle, kToolBundle},
                      IdentifierChangeCase{"SignedToBundle", kToolSigned, kToolBundle, kToolBundle},
                      IdentifierChangeCase{"DocumentToSigned", kToolDocument, kToolSigned, kToolSigned},
                      IdentifierChangeCase{"BundleToSigned", kToolBundle, kToolSigned, kToolBundle},
                      IdentifierChangeCase{"BundleToOtherBundle", kToolBundle,
                                           Identifier::bundleIdentifier("com.other"), kToolBundle}),
    [](const auto& info) { return std::string(info.param.name); });

// Path to path is no gain in strength, yet the record follows because the process is the same. It
// also takes on provenance of the new location: the source path is the moved one, and 41 is the
// process number makeRunningTool gives by default.
TEST_F(IdentityServiceTest, APathChangeOfTheSameProcessRelocatesWithTheProcessProvenance) {
    seed({makeApplicationCustomization(1, kToolPath, "Renamed")});
    service_->updateRunningApplications({makeRunningTool(kToolPath)});
    const Identifier moved = Identifier::filePath("/Apps/Moved/Tool.app");
    service_->updateRunningApplications({makeRunningTool(moved, "/Apps/Moved/Tool.app")});

    const auto relocated = customizationFor(moved);
    ASSERT_TRUE(relocated);
    EXPECT_EQ(relocated->customName, "Renamed");
    ASSERT_TRUE(relocated->runningApplicationProvenance);
    EXPECT_EQ(relocated->runningApplicationProvenance->sourcePath, "/Apps/Moved/Tool.app");
    EXPECT_EQ(relocated->runningApplicationProvenance->processIdentifier, 41);
}

// The process number stays 41 while the launch ordinal goes from 1 to 2. Path to bundle would move
// the record within one launch, as in the PathToBundle case, but here it stays at kToolPath.
TEST_F(IdentityServiceTest, ARelaunchDoesNotMoveByTheIdentifierChangeRule) {
    seed({makeApplicationCustomization(1, kToolPath)});
    service_->updateRunningApplications({makeRunningTool(kToolPath, "/Apps/Tool.app", 41, 1)});
    service_->updateRunningApplications({makeRunningTool(kToolBundle, "/Apps/Tool.app", 41, 2)});

    EXPECT_EQ(storedTarget(1), kToolPath);
}

// The stored provenance already names the run of process 41, so only the absent identifier holds
// the recovery back. The single canonicalization belongs to the second update.
TEST_F(IdentityServiceTest, AProcessWithoutIdentifierIsIgnoredEvenWithAStoredCustomization) {
    ItemCustomization stored = makeApplicationCustomization(1, kToolPath);
    stored.runningApplicationProvenance = makeProvenance("/Apps/Tool.app", 41, RunningApplicationSerialNumber{0, 41});
    seed({stored});
    service_->updateRunningApplications({makeRunningTool(std::nullopt)});
    service_->updateRunningApplications({makeRunningTool(kToolBundle)});

    EXPECT_EQ(canonicalizations_, 1);
    EXPECT_EQ(storedTarget(1), kToolBundle) << "recovered only once the process has an identifier";
}

// The count goes 1, 2, 3: at first sight, after an invalidation and after a relaunch. Repeating an
// update with an unchanged descriptor adds nothing.
TEST_F(IdentityServiceTest, TheSourceURLIsComputedOnceUntilInvalidated) {
    const RunningApplicationDescriptor tool = makeRunningTool(kToolBundle);
    service_->updateRunningApplications({tool});
    service_->updateRunningApplications({tool});
    EXPECT_EQ(canonicalizations_, 1);

    service_->invalidateIdentities({tool.id});
    service_->updateRunningApplications({tool});
    service_->updateRunningApplications({tool});
    EXPECT_EQ(canonicalizations_, 2);

    // The id is the same and only the launch ordinal differs, so a computed location must not be
    // reused on the strength of the id alone.
    RunningApplicationDescriptor relaunched = tool;
    relaunched.launchOrdinal = 2;
    service_->updateRunningApplications({relaunched});
    EXPECT_EQ(canonicalizations_, 3);
}

TEST_F(IdentityServiceTest, AnEmptyUpdateForgetsProcessesAndCancelsTheirTasks) {
    seed({makeApplicationCustomization(1, kToolSigned)});
    const RunningApplicationDescriptor tool = makeRunningTool(kToolBundle);
    service_->updateRunningApplications({tool});
    ASSERT_TRUE(service_->hasRecoveryTask(tool.id));

    // An empty list says that no process runs any more. The queued inspection work is still run
    // below, to show that the cancelled task no longer reaches the probe.
    service_->updateRunningApplications({});
    EXPECT_FALSE(service_->hasRecoveryTask(tool.id));
    evidence_ = makeEvidence(kToolBundle);
    runInspections();
    EXPECT_EQ(probeCalls_, 0) << "a cancelled task does not inspect";
    EXPECT_EQ(storedTarget(1), kToolSigned);

    service_->updateRunningApplications({tool});
    EXPECT_EQ(canonicalizations_, 2) << "a returning process is computed afresh";
}

struct VolumeCase {
    const char* name;
    const char* bundlePath;
    bool matches;
};

class IdentityServiceVolumeChangeTest : public IdentityServiceTest, public ::testing::WithParamInterface<VolumeCase> {};

// Both updates carry the same descriptor, so a count of 2 can only come from the volume change
// between them. A process elsewhere keeps its first result and the count stays 1.
TEST_P(IdentityServiceVolumeChangeTest, ProcessesOnAChangedVolumeAreComputedAgain) {
    const RunningApplicationDescriptor tool = makeRunningTool(kToolBundle, GetParam().bundlePath);
    service_->updateRunningApplications({tool});
    VolumeChange change{Url::fileURL("/Volumes/Apps", DirectoryHint::isDirectory),
                        std::nullopt,
                        true,
                        std::nullopt,
                        true,
                        std::nullopt};
    service_->volumesDidChange({change});
    service_->updateRunningApplications({tool});

    EXPECT_EQ(canonicalizations_, GetParam().matches ? 2 : 1);
}

// Dotted lies on the volume only once its `..` is removed, and SiblingPrefix begins with the text
// /Volumes/Apps without lying inside it. A plain string prefix comparison would get both rows
// wrong.
INSTANTIATE_TEST_SUITE_P(Paths, IdentityServiceVolumeChangeTest,
                         ::testing::Values(VolumeCase{"Inside", "/Volumes/Apps/Tool.app", true},
                                           VolumeCase{"TheVolumeItself", "/Volumes/Apps", true},
                                           VolumeCase{"Dotted", "/Volumes/Other/../Apps/Tool.app", true},
                                           VolumeCase{"SiblingPrefix", "/Volumes/Apps2/Tool.app", false},
                                           VolumeCase{"Elsewhere", "/Apps/Tool.app", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A serial number or a launch date is enough to identify the run, but one of them has to be there,
// and so does a source URL.
TEST(ApplicationCustomizationProvenanceTest, NeedsARunAndABundle) {
    const auto bundleOnly = [](const std::optional<Url>& bundleURL, const std::optional<Url>&) { return bundleURL; };
    const auto resolved = [](const std::string& path) { return path == "/Links/Tool.app" ? "/Apps/Tool.app" : path; };

    // The link lookup knows only /Links/Tool.app, so the `.` segment has to be gone by the time
    // the path reaches it. Otherwise the source path would not become /Apps/Tool.app.
    RunningApplicationDescriptor serialOnly = makeRunningTool(kToolBundle, "/Links/./Tool.app");
    const auto made = ApplicationCustomizationIdentityService::makeProvenance(serialOnly, bundleOnly, resolved);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->sourcePath, "/Apps/Tool.app");
    EXPECT_EQ(made->applicationSerialNumber, serialOnly.id.applicationSerialNumber);
    EXPECT_FALSE(made->launchDate);

    RunningApplicationDescriptor neither = serialOnly;
    neither.id.applicationSerialNumber.reset();
    EXPECT_FALSE(ApplicationCustomizationIdentityService::makeProvenance(neither, bundleOnly, resolved));

    // Copied from the descriptor without a serial number, so the launch date alone makes up the
    // run here. Taking away the bundle URL then leaves no source.
    RunningApplicationDescriptor dated = neither;
    dated.launchDate = PlistDate{std::chrono::seconds(1'000)};
    EXPECT_TRUE(ApplicationCustomizationIdentityService::makeProvenance(dated, bundleOnly, resolved));
    dated.bundleURL.reset();
    EXPECT_FALSE(ApplicationCustomizationIdentityService::makeProvenance(dated, bundleOnly, resolved));
}

} // namespace
} // namespace zelmar::testing
