/*
 * Runs lists of application customizations through the store's normalization and checks the
 * resulting records, the changed flag and the log. Normalization orders records by id, folds those
 * with the same identifier into one, and removes aliases and provenances that a record may not
 * hold. These steps depend on each other: aliases gathered from duplicates are still checked
 * against the other records, and a record left without content by that check is dropped. The
 * function is static, so the tests need neither a loaded store nor a backend.
 */
#include "store/zelmar_store.h"

#include "foundation/logging/log_sink.h"
#include "support/store/customization_store_fixture.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using testing::makeApplicationCustomization;
using testing::makeProvenance;
using testing::uuidNumber;
using Identifier = ApplicationCustomizationIdentifier;

constexpr std::string_view kNormalizedLine =
    "Normalized duplicate or ambiguous application customization records while preserving canonical values";

const Identifier kBundleX = Identifier::bundleIdentifier("com.example.x");
const Identifier kBundleY = Identifier::bundleIdentifier("com.example.y");
// It shares the text "com.example.x" with kBundleX but is an identifier of another kind, so the
// two count as different identities and one can be an alias of the other.
const Identifier kSigned = Identifier::signedCode("TEAM", "com.example.x");
const Identifier kDocument = Identifier::document("VOLUME", 42);
const Identifier kPath = Identifier::filePath("/Applications/X.app");

// Different numbers give different asset ids, which lets a merge test tell which record an icon
// came from.
CustomIconAssetReference icon(int number) {
    return {uuidNumber(500 + number), CustomIconAssetFormat::png, false};
}

// Takes its argument by value and returns the changed copy, so constants and records used
// elsewhere in a test stay as they were.
ItemCustomization withAliases(ItemCustomization customization, std::vector<Identifier> aliases) {
    customization.applicationIdentityAliases = std::move(aliases);
    return customization;
}

class ApplicationCustomizationNormalizationTest : public ::testing::Test {
protected:
    ZelmarStore::NormalizedApplicationCustomizations normalize(std::vector<ItemCustomization> input) {
        return ZelmarStore::normalizeApplicationCustomizations(std::move(input));
    }

    LogCapture capture_;
};

TEST_F(ApplicationCustomizationNormalizationTest, EmptyInputGivesNothingAndLogsNothing) {
    const auto result = normalize({});

    EXPECT_TRUE(result.customizations.empty());
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(capture_.messages().empty());
}

TEST_F(ApplicationCustomizationNormalizationTest, NormalRecordsComeBackOrderedByIDUnchanged) {
    const auto first = withAliases(makeApplicationCustomization(1, kBundleX), {kSigned, kDocument});
    const auto second = makeApplicationCustomization(2, kPath);
    const auto third = makeApplicationCustomization(3, kBundleY);

    // The records go in as 3, 1, 2 and come out as 1, 2, 3. Sorting alone does not count as a
    // change, and the aliases of the first are already in canonical order.
    const auto result = normalize({third, first, second});

    EXPECT_EQ(result.customizations, (std::vector{first, second, third}));
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(capture_.messages().empty());
}

TEST_F(ApplicationCustomizationNormalizationTest, DuplicatesFoldIntoTheSmallestIDWhoseValuesWin) {
    auto kept = makeApplicationCustomization(1, kBundleX, "Kept");
    kept.lightIcon = icon(1);
    // An explicitly cleared field counts as a choice of the kept record, so it has to block the
    // duplicate's dark icon just as a set value would.
    kept.explicitlyClearedFields = {ItemCustomizationField::darkIcon};
    auto later = withAliases(makeApplicationCustomization(2, kBundleX, "Later"), {kSigned});
    later.allIcon = icon(2);
    later.lightIcon = icon(3);
    later.darkIcon = icon(4);
    later.existingIconSquircleScales = {{"all", true}};

    // The record with the larger id is passed first, so it is the id and not the place in the
    // input that decides which one is kept. Record 1 keeps its name and icon(1), takes icon(2),
    // the squircle scales and the alias from record 2, and leaves icon(3) and icon(4) behind.
    const auto result = normalize({later, kept});

    ASSERT_EQ(result.customizations.size(), 1u);
    const ItemCustomization& merged = result.customizations[0];
    EXPECT_EQ(merged.id, uuidNumber(1));
    EXPECT_EQ(merged.customName, "Kept");
    EXPECT_EQ(merged.allIcon, icon(2));
    EXPECT_EQ(merged.lightIcon, icon(1));
    EXPECT_EQ(merged.darkIcon, std::nullopt);
    EXPECT_EQ(merged.explicitlyClearedFields, std::vector{ItemCustomizationField::darkIcon});
    EXPECT_EQ(merged.existingIconSquircleScales, (std::map<std::string, bool>{{"all", true}}));
    EXPECT_EQ(merged.applicationIdentityAliases, std::vector{kSigned});
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(capture_.messages("storage"), std::vector<std::string>{std::string(kNormalizedLine)});
}

TEST_F(ApplicationCustomizationNormalizationTest, AnAliasThatAnotherRecordIsKeyedByIsDropped) {
    const auto bundle = withAliases(makeApplicationCustomization(1, kBundleX), {kSigned});
    const auto signedRecord = makeApplicationCustomization(2, kSigned);

    // A record's own identifier outranks another record's alias for it. Record 1 loses kSigned,
    // and record 2, which is keyed by it, comes back untouched.
    const auto result = normalize({bundle, signedRecord});

    ASSERT_EQ(result.customizations.size(), 2u);
    EXPECT_TRUE(result.customizations[0].applicationIdentityAliases.empty());
    EXPECT_EQ(result.customizations[1], signedRecord);
    EXPECT_TRUE(result.changed);
}

TEST_F(ApplicationCustomizationNormalizationTest, AnAliasThatTwoRecordsClaimIsDroppedFromBoth) {
    const auto x = withAliases(makeApplicationCustomization(1, kBundleX), {kDocument});
    const auto y = withAliases(makeApplicationCustomization(2, kBundleY), {kDocument});

    // No record is keyed by kDocument, so nothing settles which of the two claims is right.
    // Neither wins by its smaller id; both lose the alias.
    const auto result = normalize({x, y});

    ASSERT_EQ(result.customizations.size(), 2u);
    EXPECT_TRUE(result.customizations[0].applicationIdentityAliases.empty());
    EXPECT_TRUE(result.customizations[1].applicationIdentityAliases.empty());
}

TEST_F(ApplicationCustomizationNormalizationTest, ARecordWhoseOnlyContentWasAnAmbiguousAliasIsDropped) {
    const auto named = makeApplicationCustomization(1, kBundleX);
    // With no name, the alias is all this record holds. kSigned belongs to record 3, so the alias
    // goes, and whether the record is empty has to be judged after that.
    const auto aliasOnly = withAliases(makeApplicationCustomization(2, kBundleY, std::nullopt), {kSigned});
    const auto claimant = makeApplicationCustomization(3, kSigned);

    const auto result = normalize({named, aliasOnly, claimant});

    EXPECT_EQ(result.customizations, (std::vector{named, claimant}));
    EXPECT_TRUE(result.changed);
}

// One row of the alias table: the record's own identifier, the aliases it is stored with, and
// those expected afterwards in their exact order.
struct AliasCase {
    const char* name;
    Identifier own;
    std::vector<Identifier> stored;
    std::vector<Identifier> kept;
};

class AliasStrengthTest : public ApplicationCustomizationNormalizationTest,
                          public ::testing::WithParamInterface<AliasCase> {};

TEST_P(AliasStrengthTest, OnlyAliasesNoStrongerThanTheOwnIdentitySurvive) {
    const AliasCase& c = GetParam();
    const auto stored = withAliases(makeApplicationCustomization(1, c.own), c.stored);

    const auto result = normalize({stored});

    ASSERT_EQ(result.customizations.size(), 1u);
    EXPECT_EQ(result.customizations[0].applicationIdentityAliases, c.kept);
    // The lists are compared with their order and repeats, so sorting aliases or removing a double
    // counts as a change, unlike sorting whole records.
    EXPECT_EQ(result.changed, c.stored != c.kept);
}

// Same volume as kDocument with a negative number, which sorts ahead of 42.
const Identifier kOtherDocument = Identifier::document("VOLUME", -3);
const Identifier kOtherPath = Identifier::filePath("/Applications/Other.app");

// The rows give the strength order. A bundle identifier keeps signed code and document aliases,
// signed code keeps documents, a document keeps other documents, and a path keeps none. In the
// first row four stored aliases become three: the repeated kSigned folds into one and comes first,
// then the documents follow as -3 and 42. The row names become test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ApplicationCustomizationNormalization, AliasStrengthTest,
    ::testing::Values(
        AliasCase{"bundleKeepsSignedAndDocumentsInCanonicalOrder",
                  kBundleX,
                  {kDocument, kSigned, kOtherDocument, kSigned},
                  {kSigned, kOtherDocument, kDocument}},
        AliasCase{"bundleAndPathAliasesNeverSurviveOnBundle", kBundleX, {kBundleY, kOtherPath, kSigned}, {kSigned}},
        AliasCase{"bundleAliasNeverSurvivesOnSignedCode", kSigned, {kBundleX, kDocument}, {kDocument}},
        AliasCase{"signedAliasLeavesDocumentRecord", kDocument, {kSigned, kOtherDocument}, {kOtherDocument}},
        AliasCase{"pathRecordKeepsNoAlias", kPath, {kDocument, kSigned, kOtherPath}, {}},
        AliasCase{"ownIdentifierIsNoAlias", kSigned, {kSigned, kDocument}, {kDocument}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProvenanceCase {
    const char* name;
    Identifier own;
    std::string sourcePath;
    bool kept;
};

class ProvenanceTest : public ApplicationCustomizationNormalizationTest,
                       public ::testing::WithParamInterface<ProvenanceCase> {};

// Removing a provenance leaves the record itself in place, and it is the one edit these rows can
// cause, so changed is the opposite of kept.
TEST_P(ProvenanceTest, AProvenanceStaysOnlyWhereItNamesTheRecordsOwnPath) {
    const ProvenanceCase& c = GetParam();
    auto stored = makeApplicationCustomization(1, c.own);
    stored.runningApplicationProvenance = makeProvenance(c.sourcePath);

    const auto result = normalize({stored});

    ASSERT_EQ(result.customizations.size(), 1u);
    EXPECT_EQ(result.customizations[0].runningApplicationProvenance.has_value(), c.kept);
    EXPECT_EQ(result.changed, !c.kept);
}

// The source path must equal the record's path exactly; a difference in case or a trailing slash
// is enough to lose it. A bundle record has no path of its own to match, so its provenance goes as
// well.
INSTANTIATE_TEST_SUITE_P(ApplicationCustomizationNormalization, ProvenanceTest,
                         ::testing::Values(ProvenanceCase{"bundleRecord", kBundleX, "/Applications/X.app", false},
                                           ProvenanceCase{"samePath", kPath, "/Applications/X.app", true},
                                           ProvenanceCase{"pathDiffersInCase", kPath, "/Applications/x.app", false},
                                           ProvenanceCase{"pathWithTrailingSlash", kPath, "/Applications/X.app/",
                                                          false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationCustomizationNormalizationTest, AKeptPathRecordTakesItsDuplicatesMatchingProvenance) {
    const auto kept = makeApplicationCustomization(1, kPath);
    auto later = makeApplicationCustomization(2, kPath);
    // The path equals kPath, so the provenance is valid for the kept record too, which has none of
    // its own and takes this one.
    later.runningApplicationProvenance = makeProvenance("/Applications/X.app");

    const auto result = normalize({kept, later});

    ASSERT_EQ(result.customizations.size(), 1u);
    EXPECT_EQ(result.customizations[0].id, uuidNumber(1));
    EXPECT_EQ(result.customizations[0].runningApplicationProvenance, makeProvenance("/Applications/X.app"));
}

TEST_F(ApplicationCustomizationNormalizationTest, ADuplicatesAliasesJoinTheKeptRecordUnlessAmbiguous) {
    const auto kept = withAliases(makeApplicationCustomization(1, kBundleX), {kDocument});
    const auto later = withAliases(makeApplicationCustomization(2, kBundleX), {kSigned, kOtherDocument});
    const auto claimant = makeApplicationCustomization(3, kOtherDocument);

    // Folding record 2 into record 1 gathers kDocument, kSigned and kOtherDocument. The last is
    // record 3's own identifier and is removed, which leaves kSigned and kDocument in canonical
    // order. Checking aliases only before the fold could not be relied on for the merged list.
    const auto result = normalize({kept, later, claimant});

    ASSERT_EQ(result.customizations.size(), 2u);
    EXPECT_EQ(result.customizations[0].applicationIdentityAliases, (std::vector{kSigned, kDocument}));
    EXPECT_EQ(result.customizations[1], claimant);
}

} // namespace
} // namespace zelmar
