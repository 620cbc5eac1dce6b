/*
 * Decides whether a stored customization may be carried from an earlier application identity to
 * the current one, and which earlier identities an item goes on remembering. attemptMigration
 * judges a single source and answers with an outcome. resolveCustomization compares an item before
 * and after a change, tries the sources that follow from it, and returns the item with those that
 * still have to wait. What counts as proof depends on continuity, on the evidence passed in and on
 * the identities recorded in the source. Both calls also act on the store, so tests read the
 * stored target as well as the returned value.
 */
#include "support/store/identity_service_fixture.h"

#include "foundation/logging/log_sink.h"

#include <gmock/gmock.h>

namespace zelmar::testing {
namespace {

using Identifier = ApplicationCustomizationIdentifier;
using Evidence = ApplicationCustomizationIdentityEvidence;
using Outcome = ApplicationCustomizationIdentityService::MigrationOutcome;
using Source = ApplicationCustomizationMigrationSource;

// Items made here share one id, so two of them can stand for the same item before and after a
// change. A nullopt identifier gives an item that has just its path.
PaletteItem appItem(std::optional<Identifier> identifier, std::string path = "/Apps/Tool.app") {
    PaletteItem item = PaletteItem::makeBareItem(uuidNumber(500), PaletteItemKind::app);
    item.path = std::move(path);
    item.applicationCustomizationIdentifier = std::move(identifier);
    return item;
}

// Replaces only the file part of the evidence for kToolBundle, so a case that uses it turns on the
// file inspection.
Evidence withFileInspection(Evidence::FileIdentityInspection inspection) {
    Evidence evidence = makeEvidence(kToolBundle);
    evidence.fileIdentityInspection = std::move(inspection);
    return evidence;
}

// The counterpart for signatures: the file part stays as makeEvidence gives it.
Evidence withSigningInspection(Evidence::SigningIdentityInspection inspection) {
    Evidence evidence = makeEvidence(kToolBundle);
    evidence.signingIdentityInspection = std::move(inspection);
    return evidence;
}

// A source, the identity the item has now, and the proof at hand.
struct MigrationCase {
    const char* name;
    Source source;
    Identifier current;
    // Continuity is neither always enough nor always needed: SignedToPath is rejected with it,
    // while PathWithMatchingFileIdentity migrates without it.
    bool continuityIsProven;
    // nullopt means that no inspection result is at hand, which is not the same as an inspection
    // that found nothing. For a signed source, nullopt defers the decision, while an absent
    // signature rejects it.
    std::optional<Evidence> evidence;
    Outcome expected;
};

const ApplicationCustomizationFileIdentity kFile{"VOL-1", 77};
// Differs from TEAM and com.example.tool, the signature that matches kToolSigned. A source
// carrying it cannot be tied to kToolSigned by signature, and the outcome turns on the file
// inspection.
const ApplicationCustomizationSigningIdentity kOtherSigning{"OTHER", "com.example.other"};
const Identifier kOtherBundle = Identifier::bundleIdentifier("com.other");

class MigrationAttemptTest : public IdentityServiceTest, public ::testing::WithParamInterface<MigrationCase> {};

// The evidence and the continuity flag are passed in directly, so the decision is tested without
// running processes or inspection tasks.
TEST_P(MigrationAttemptTest, CarriesOverOnlyWhatIsProven) {
    const MigrationCase& c = GetParam();
    seed({makeApplicationCustomization(1, c.source.identifier, "Renamed")});
    const Outcome outcome = service_->attemptMigration(c.source, appItem(c.current), c.continuityIsProven, c.evidence);

    EXPECT_EQ(outcome, c.expected);
    // Only a migration may touch the store. After a rejection or a deferral the record has to stay
    // under the source identity, or a later attempt could no longer find it.
    EXPECT_EQ(storedTarget(1), outcome == Outcome::migrated ? c.current : c.source.identifier);
}

// The first three rows are refused in spite of continuity: a bundle does not become another
// bundle, and a signed or document identity does not step down to a path. A path source with a
// recorded file identity needs that file to match, and an indeterminate inspection rejects it.
// From bundle to signed the same indeterminate result only defers, because a later inspection may
// still answer. A matching signature migrates without continuity. A document source needs
// continuity and a recorded destination equal to the item's present path, /Apps/Tool.app.
INSTANTIATE_TEST_SUITE_P(
    Cases, MigrationAttemptTest,
    ::testing::Values(
        MigrationCase{
            "BundleToOtherBundle", {kToolBundle, "/Apps/Tool.app"}, kOtherBundle, true, {}, Outcome::rejected},
        MigrationCase{"SignedToPath", {kToolSigned, "/Apps/Tool.app"}, kToolPath, true, {}, Outcome::rejected},
        MigrationCase{"DocumentToPath", {kToolDocument, "/Apps/Tool.app"}, kToolPath, true, {}, Outcome::rejected},
        MigrationCase{
            "PathToBundleWithContinuity", {kToolPath, "/Apps/Tool.app"}, kToolBundle, true, {}, Outcome::migrated},
        MigrationCase{
            "PathToBundleWithoutContinuity", {kToolPath, "/Apps/Tool.app"}, kToolBundle, false, {}, Outcome::rejected},
        MigrationCase{"PathWithFileIdentityAbsent",
                      {kToolPath, "/Apps/Tool.app", std::nullopt, kFile},
                      kToolBundle,
                      true,
                      withFileInspection(Evidence::FileIdentityInspection::absent()),
                      Outcome::rejected},
        MigrationCase{"PathWithFileIdentityIndeterminate",
                      {kToolPath, "/Apps/Tool.app", std::nullopt, kFile},
                      kToolBundle,
                      true,
                      withFileInspection(Evidence::FileIdentityInspection::indeterminate()),
                      Outcome::rejected},
        MigrationCase{"PathWithMatchingFileIdentity",
                      {kToolPath, "/Apps/Tool.app", std::nullopt, kFile},
                      kToolBundle,
                      false,
                      withFileInspection(Evidence::FileIdentityInspection::identified(kFile)),
                      Outcome::migrated},
        MigrationCase{"BundleToSignedFileIndeterminate",
                      {kToolBundle, "/Apps/Tool.app", std::nullopt, kFile, kOtherSigning},
                      kToolSigned,
                      true,
                      withFileInspection(Evidence::FileIdentityInspection::indeterminate()),
                      Outcome::deferred},
        MigrationCase{"BundleToSignedNoEvidence",
                      {kToolBundle, "/Apps/Tool.app", std::nullopt, kFile, kOtherSigning},
                      kToolSigned,
                      true,
                      std::nullopt,
                      Outcome::deferred},
        MigrationCase{"BundleToSignedFileAbsent",
                      {kToolBundle, "/Apps/Tool.app", std::nullopt, kFile, kOtherSigning},
                      kToolSigned,
                      true,
                      withFileInspection(Evidence::FileIdentityInspection::absent()),
                      Outcome::rejected},
        MigrationCase{"SignedToBundleNoEvidence",
                      {kToolSigned, "/Apps/Tool.app"},
                      kToolBundle,
                      true,
                      std::nullopt,
                      Outcome::deferred},
        MigrationCase{"SignedToBundleSigningIndeterminate",
                      {kToolSigned, "/Apps/Tool.app"},
                      kToolBundle,
                      true,
                      withSigningInspection(Evidence::SigningIdentityInspection::indeterminate()),
                      Outcome::deferred},
        MigrationCase{
            "SignedToBundleSigningMatches",
            {kToolSigned, "/Apps/Tool.app"},
            kToolBundle,
            false,
            withSigningInspection(Evidence::SigningIdentityInspection::identified({"TEAM", "com.example.tool"})),
            Outcome::migrated},
        MigrationCase{"SignedToBundleSigningAbsent",
                      {kToolSigned, "/Apps/Tool.app"},
                      kToolBundle,
                      true,
                      withSigningInspection(Evidence::SigningIdentityInspection::absent()),
                      Outcome::rejected},
        MigrationCase{"DocumentAtDestinationWithContinuity",
                      {kToolDocument, "/Old/Tool.app", "/Apps/Tool.app"},
                      kToolBundle,
                      true,
                      makeEvidence(kToolBundle),
                      Outcome::migrated},
        MigrationCase{"DocumentAtDestinationWithoutContinuity",
                      {kToolDocument, "/Old/Tool.app", "/Apps/Tool.app"},
                      kToolBundle,
                      false,
                      makeEvidence(kToolBundle),
                      Outcome::rejected}),
    [](const auto& info) { return std::string(info.param.name); });

// In the first call the store holds nothing under kToolPath; in the second the source already is
// the current identity. Continuity is given both times, so neither answer is a disguised
// rejection.
TEST_F(IdentityServiceTest, NothingStoredOrTheSameIdentityHasNothingToMigrate) {
    seed({makeApplicationCustomization(1, kToolBundle)});
    EXPECT_EQ(service_->attemptMigration({kToolPath, "/Apps/Tool.app"}, appItem(kToolBundle), true, std::nullopt),
              Outcome::nothingToMigrate);
    EXPECT_EQ(service_->attemptMigration({kToolBundle, "/Apps/Tool.app"}, appItem(kToolBundle), true, std::nullopt),
              Outcome::nothingToMigrate);
}

// The message is compared as a whole, with both identities in their text form, so a change to how
// identifiers are printed shows up here too.
TEST_F(IdentityServiceTest, AMigrationIsLoggedOnTheItemsLogger) {
    seed({makeApplicationCustomization(1, kToolPath)});
    service_->attemptMigration({kToolPath, "/Apps/Tool.app"}, appItem(kToolBundle), true, std::nullopt);

    EXPECT_THAT(capture_.messages("items"),
                ::testing::Contains("Migrated application customization from path:/Apps/Tool.app to "
                                    "bundle:com.example.tool"));
}

// The updated item is a folder without an application identifier, which leaves no identity that a
// source could migrate to. Its source list therefore has to be emptied, not carried along.
TEST_F(IdentityServiceTest, AnItemThatIsNoLongerAnApplicationLosesItsSources) {
    PaletteItem previous = appItem(kToolBundle);
    PaletteItem folder = appItem(std::nullopt);
    folder.kind = PaletteItemKind::folder;
    folder.applicationCustomizationMigrationSources = {{kToolSigned, "/Apps/Tool.app"}};

    const PaletteItem resolved = service_->resolveCustomization(previous, folder, true, true, std::nullopt);
    EXPECT_TRUE(resolved.applicationCustomizationMigrationSources.empty());
}

// The previous identity, kToolSigned, is tried before the sources the item already lists. Without
// evidence a signed source is deferred, so it stays at the head of the list and its customization
// stays where it is.
TEST_F(IdentityServiceTest, ADeferredSourceKeepsOnlyLaterSourcesThatStillHoldACustomization) {
    const Identifier oldPath = Identifier::filePath("/Old/Tool.app");
    const Identifier gonePath = Identifier::filePath("/Gone/Tool.app");
    seed({makeApplicationCustomization(1, kToolSigned), makeApplicationCustomization(2, oldPath)});
    PaletteItem previous = appItem(kToolSigned);
    PaletteItem updated = appItem(kToolBundle);
    // Nothing is seeded under gonePath, while customization 2 is stored under oldPath. Of the
    // three sources in play, kToolSigned, gonePath and oldPath, the middle one is dropped and the
    // other two keep their order.
    updated.applicationCustomizationMigrationSources = {{gonePath, "/Gone/Tool.app"}, {oldPath, "/Old/Tool.app"}};

    const PaletteItem resolved = service_->resolveCustomization(previous, updated, false, true, std::nullopt);

    ASSERT_EQ(resolved.applicationCustomizationMigrationSources.size(), 2u);
    EXPECT_EQ(resolved.applicationCustomizationMigrationSources[0].identifier, kToolSigned);
    EXPECT_EQ(resolved.applicationCustomizationMigrationSources[1].identifier, oldPath);
    EXPECT_EQ(storedTarget(1), kToolSigned);
}

// The flag decides whether the source made from the previous item names /Apps/Tool.app as its
// destination. With it the document identity can be carried to kToolBundle; without it nothing
// ties /Old/Tool.app to the new location.
TEST_F(IdentityServiceTest, AMovedItemCarriesItsDocumentIdentityOnlyToTheRecordedDestination) {
    for (const bool recordsDestinationPath : {true, false}) {
        SCOPED_TRACE(recordsDestinationPath);
        // Seeded again in each pass, because the first pass moves the record away from
        // kToolDocument.
        seed({makeApplicationCustomization(1, kToolDocument, "Renamed")});
        const PaletteItem previous = appItem(kToolDocument, "/Old/Tool.app");
        const PaletteItem updated = appItem(kToolBundle, "/Apps/Tool.app");

        const PaletteItem resolved =
            service_->resolveCustomization(previous, updated, true, recordsDestinationPath, std::nullopt);

        // The list ends up empty in both passes, once because the source was applied and once
        // because it can never apply. Only a source that may still be decided later is worth
        // keeping.
        EXPECT_TRUE(resolved.applicationCustomizationMigrationSources.empty());
        EXPECT_EQ(storedTarget(1), recordsDestinationPath ? kToolBundle : kToolDocument);
        EXPECT_EQ(store_->itemCustomizations().size(), 1u) << "a source that cannot apply loses nothing";
    }
}

// The record is stored under kToolPath, which neither item has as its identifier. The previous
// item has none at all, so its path /Apps/Tool.app is what leads to the record.
TEST_F(IdentityServiceTest, SourcesThatApplyAreMigratedAndDropped) {
    seed({makeApplicationCustomization(1, kToolPath, "Renamed")});
    PaletteItem previous = appItem(std::nullopt);
    PaletteItem updated = appItem(kToolBundle);
    // Equal to the item's current identity, so there is nothing to migrate from it and it must not
    // linger in the list.
    updated.applicationCustomizationMigrationSources = {{kToolBundle, "/Apps/Tool.app"}};

    const PaletteItem resolved = service_->resolveCustomization(previous, updated, true, true, std::nullopt);

    EXPECT_TRUE(resolved.applicationCustomizationMigrationSources.empty());
    EXPECT_EQ(storedTarget(1), kToolBundle);
}

} // namespace
} // namespace zelmar::testing
