/*
 * Checks how freshly gathered evidence about an application is weighed against the identifier
 * known before, and how a migration source is derived from a palette item. An inspection ends as
 * identified, absent or indeterminate, and the last two must stay distinct: only a finding of
 * absence lets a weaker identifier replace a stronger one. The migration tests build items through
 * applicationItem, then check which identities are copied from the item and which are taken from
 * its identifier.
 */
#include <gtest/gtest.h>

#include "model/items/application_customization_identity.h"
#include "model/items/palette_item.h"
#include "support/files/disk_link_reads.h"

namespace zelmar {
namespace {

using Identifier = ApplicationCustomizationIdentifier;
using Evidence = ApplicationCustomizationIdentityEvidence;
using Bundle = Evidence::BundleIdentifierInspection;
using Signing = Evidence::SigningIdentityInspection;
using File = Evidence::FileIdentityInspection;

const Identifier kBundle = Identifier::bundleIdentifier("com.example.mail");
const Identifier kSigned = Identifier::signedCode("TEAM123", "com.example.mail");
const Identifier kDocument = Identifier::document("VOLUME-1", 42);
const Identifier kPath = Identifier::filePath("/Applications/Mail.app");

struct ReconcileCase {
    const char* name;
    // Rows fill this by position: identifier, then the bundle, file and signing inspections, so
    // the file result comes before the signing result.
    Evidence evidence;
    // Empty when the application had no known identifier; the fresh one is then taken however
    // inconclusive the inspections were.
    std::optional<Identifier> previous;
    std::optional<Identifier> expected;
};

TEST(ApplicationCustomizationIdentityEvidence, ReconcilesWithThePreviouslyKnownIdentifier) {
    // From strong to weak the rows treat identifiers as bundle or signed code, then document, then
    // path. A fresh identifier of equal or greater strength wins, so a document replaces a path
    // even with the signature unchecked. A weaker one wins only when the stronger checks are
    // conclusive: a path replaces a bundle identifier if everything is absent, but not if the
    // signature is indeterminate. An indeterminate file check does not stop a signed identity,
    // because file identity is the weaker of the two.
    const ReconcileCase cases[] = {
        {"an unreadable Info.plist keeps the bundle identity",
         {kPath, Bundle::indeterminate(), File::absent(), Signing::absent()},
         kBundle,
         kBundle},
        {"an unchecked signature keeps the bundle identity",
         {kPath, Bundle::absent(), File::absent(), Signing::indeterminate()},
         kBundle,
         kBundle},
        {"a path proven to be all there is wins",
         {kPath, Bundle::absent(), File::absent(), Signing::absent()},
         kBundle,
         kPath},
        {"a stronger inconclusive identity still wins over a weaker previous one",
         {kDocument, Bundle::absent(), File::identified({"VOLUME-1", 42}), Signing::indeterminate()},
         kPath,
         kDocument},
        {"equal strength takes the fresh identifier",
         {Identifier::filePath("/Apps/Mail.app"), Bundle::indeterminate(), File::indeterminate(),
          Signing::indeterminate()},
         kPath,
         Identifier::filePath("/Apps/Mail.app")},
        {"a bundle without bundle identifier moves to its signed identity",
         {kSigned, Bundle::absent(), File::indeterminate(), Signing::identified({"TEAM123", "com.example.mail"})},
         kBundle,
         kSigned},
        {"initial evidence without a signature check keeps a stored signed identity",
         {kDocument, Bundle::absent(), File::identified({"VOLUME-1", 42}), Signing::indeterminate()},
         kSigned,
         kSigned},
        {"a bundle identifier read from the bundle is conclusive",
         {Identifier::bundleIdentifier("com.example.other"),
          Bundle::identified(Identifier::bundleIdentifier("com.example.other")), File::indeterminate(),
          Signing::indeterminate()},
         kBundle,
         Identifier::bundleIdentifier("com.example.other")},
        {"nothing known takes whatever was found",
         {kPath, Bundle::indeterminate(), File::indeterminate(), Signing::indeterminate()},
         std::nullopt,
         kPath},
        {"no identifier keeps the previous one", {}, kSigned, kSigned},
        {"no identifier and nothing known gives nothing", {}, std::nullopt, std::nullopt},
    };
    for (const ReconcileCase& c : cases) {
        // The rows share one test, so the name is needed to tell which of them failed; the loop
        // carries on with the remaining rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.evidence.reconciledIdentifier(c.previous), c.expected);
    }
}

TEST(ApplicationCustomizationIdentityEvidence, InspectionsCompareByOutcomeAndValue) {
    EXPECT_EQ(Signing::identified({"T", "S"}), Signing::identified({"T", "S"}));
    EXPECT_NE(Signing::identified({"T", "S"}), Signing::identified({"T", "X"}));
    EXPECT_NE(Signing::absent(), Signing::indeterminate());
    // An inspection that was never filled in starts as indeterminate. Were absent the default, a
    // check that had not run would count as proof and could discard a stronger stored identity.
    EXPECT_EQ(Evidence{}.signingIdentityInspection, Signing::indeterminate());
}

// The path is fixed, so the tests can tell the item's own path from a destination passed in
// separately.
PaletteItem applicationItem(std::optional<Identifier> identifier) {
    PaletteItem item = PaletteItem::makeBareItem(Uuid::random(), PaletteItemKind::app);
    item.path = "/Applications/Mail.app";
    item.applicationCustomizationIdentifier = std::move(identifier);
    return item;
}

TEST(ApplicationCustomizationMigrationSource, SecondaryIdentitiesComeFromTheItemOrItsIdentifier) {
    // The item stores no signing identity, so it comes from the signed identifier, team first. The
    // resolved destination "/Moved" is kept beside the item's path and does not replace it.
    const auto signedSource = ApplicationCustomizationMigrationSource::makeFromItem(applicationItem(kSigned), "/Moved",
                                                                                    *test_support::diskLinkReads());
    ASSERT_TRUE(signedSource);
    EXPECT_EQ(signedSource->identifier, kSigned);
    EXPECT_EQ(signedSource->path, "/Applications/Mail.app");
    EXPECT_EQ(signedSource->bookmarkResolvedDestinationPath, "/Moved");
    EXPECT_EQ(signedSource->signingIdentity, (ApplicationCustomizationSigningIdentity{"TEAM123", "com.example.mail"}));
    // A signed identifier says nothing about the file, so that identity stays empty; the document
    // case below is the mirror image.
    EXPECT_FALSE(signedSource->fileIdentity);

    const auto documentSource = ApplicationCustomizationMigrationSource::makeFromItem(
        applicationItem(kDocument), std::nullopt, *test_support::diskLinkReads());
    ASSERT_TRUE(documentSource);
    EXPECT_EQ(documentSource->fileIdentity, (ApplicationCustomizationFileIdentity{"VOLUME-1", 42}));
    EXPECT_FALSE(documentSource->signingIdentity);

    PaletteItem stored = applicationItem(kSigned);
    // Differs from the TEAM123 in the identifier, which shows that an identity stored on the item
    // takes precedence over one derived from its identifier.
    stored.applicationCustomizationSigningIdentity = ApplicationCustomizationSigningIdentity{"OTHER", "other.id"};
    stored.applicationCustomizationFileIdentity = ApplicationCustomizationFileIdentity{"VOLUME-2", 7};
    const auto storedSource =
        ApplicationCustomizationMigrationSource::makeFromItem(stored, std::nullopt, *test_support::diskLinkReads());
    ASSERT_TRUE(storedSource);
    EXPECT_EQ(storedSource->signingIdentity, stored.applicationCustomizationSigningIdentity);
    EXPECT_EQ(storedSource->fileIdentity, stored.applicationCustomizationFileIdentity);
}

TEST(ApplicationCustomizationMigrationSource, OnlyApplicationItemsHaveOne) {
    const auto pathSource = ApplicationCustomizationMigrationSource::makeFromItem(
        applicationItem(std::nullopt), std::nullopt, *test_support::diskLinkReads());
    ASSERT_TRUE(pathSource);
    // An item without an identifier still gets a source, identified by its path.
    EXPECT_EQ(pathSource->identifier.kind(), Identifier::Kind::filePath);

    PaletteItem folder = applicationItem(kBundle);
    // Path and identifier are still present here, so the kind alone rules the item out.
    folder.kind = PaletteItemKind("folder");
    EXPECT_FALSE(
        ApplicationCustomizationMigrationSource::makeFromItem(folder, std::nullopt, *test_support::diskLinkReads()));
}

} // namespace
} // namespace zelmar
