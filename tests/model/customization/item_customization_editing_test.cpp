/*
 * Pins down how customizations are edited in memory: retargeting to another application, merging
 * two records, setting provenance and removing aliases, together with the canonical order of
 * application identifiers. Small builders make a bare application or palette-item customization; a
 * test then fills the fields it needs, calls the editing method and checks the outcome, often
 * including fields that must stay untouched. Retargeting and ordering run from tables, where a row
 * holds the inputs and, for retargeting, the complete expected alias list.
 */
#include "model/customization/item_customization.h"
#include "support/uuids.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

using Identifier = ApplicationCustomizationIdentifier;

const Uuid kID = *Uuid::fromString("00000000-0000-0000-0000-00000000000A");
const Uuid kPalette = *Uuid::fromString("00000000-0000-0000-0000-0000000000B1");
const Uuid kItem = *Uuid::fromString("00000000-0000-0000-0000-0000000000C1");

const Identifier kBundleA = Identifier::bundleIdentifier("com.example.a");
const Identifier kBundleB = Identifier::bundleIdentifier("com.example.b");
// Shares its text with kBundleA but differs in kind, so a comparison by text alone would confuse
// the two.
const Identifier kSigned = Identifier::signedCode("TEAM", "com.example.a");
const Identifier kDocument = Identifier::document("VOLUME", 7);
const Identifier kPath = Identifier::filePath("/Applications/A.app");

// Different numbers give different asset ids, 1 leading to 0xD01 and 4 to 0xD04, so a merge
// expectation can tell which side an icon came from.
CustomIconAssetReference icon(int number, CustomIconAssetFormat format = CustomIconAssetFormat::png) {
    return {test_support::uuidNumber(0xD00 + number), format, false};
}

ItemCustomization application(Identifier identifier) {
    ItemCustomization customization;
    customization.id = kID;
    customization.target = ItemCustomizationTarget::application(std::move(identifier));
    return customization;
}

ItemCustomization paletteItem() {
    ItemCustomization customization;
    customization.id = kID;
    customization.target = ItemCustomizationTarget::paletteItem(kPalette, kItem);
    return customization;
}

RunningApplicationCustomizationProvenance provenance(std::string path) {
    RunningApplicationCustomizationProvenance provenance;
    provenance.processIdentifier = 12;
    provenance.sourcePath = std::move(path);
    return provenance;
}

struct RetargetCase {
    const char* name;
    Identifier identifier;
    // Order matters here: once a bundle identifier has been admitted, a later different one is
    // refused.
    std::vector<Identifier> candidates;
    // The complete list expected after the call, in candidate order, because the test compares
    // whole vectors.
    std::vector<Identifier> aliases;
};

class RetargetTest : public ::testing::TestWithParam<RetargetCase> {};

TEST_P(RetargetTest, AdmitsCandidatesInOrderWithAtMostOneBundleIdentifier) {
    const RetargetCase& c = GetParam();
    ItemCustomization customization = application(kPath);
    customization.customName = "Name";
    // This old alias appears in no expected list, so the call must replace the aliases rather than
    // add to them, even when there are no candidates.
    customization.applicationIdentityAliases = {kDocument};
    customization.runningApplicationProvenance = provenance("/Applications/A.app");

    customization.retargetToApplication(c.identifier, c.candidates);

    EXPECT_EQ(customization.target, ItemCustomizationTarget::application(c.identifier));
    EXPECT_EQ(customization.applicationIdentityAliases, c.aliases);
    // The provenance described the path that was the target before. None of the new targets is
    // that path, so it has to go, while the name belongs to the user's edits and stays.
    EXPECT_EQ(customization.runningApplicationProvenance, std::nullopt);
    EXPECT_EQ(customization.customName, "Name");
}

// The target itself counts towards the single bundle identifier: with kBundleA as target, kBundleB
// is refused and only kSigned remains. With kSigned as target the place is free, so kBundleA takes
// it, kBundleB is refused and the repeated kBundleA is dropped. File paths and the target's own
// identifier are never admitted as aliases, which leaves just kSigned in the third row.
INSTANTIATE_TEST_SUITE_P(
    ItemCustomization, RetargetTest,
    ::testing::Values(RetargetCase{"secondBundleRefused", kBundleA, {kBundleB, kSigned}, {kSigned}},
                      RetargetCase{"firstBundleKeptOnce", kSigned, {kBundleA, kBundleB, kBundleA}, {kBundleA}},
                      RetargetCase{"pathsAndOwnIdentifierSkipped", kDocument, {kPath, kDocument, kSigned}, {kSigned}},
                      RetargetCase{"noCandidates", kBundleA, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemCustomizationMerge, FillsOnlyWhatTheReceiverLacksAndHasNotCleared) {
    ItemCustomization receiver = application(kBundleA);
    receiver.lightIcon = icon(1);
    receiver.existingIconSquircleScales = {{"light", false}};
    // A clear mark counts as a decision, not as a gap: the other side's icon(4) must not fill
    // darkIcon, and the mark itself survives the merge.
    receiver.explicitlyClearedFields = {ItemCustomizationField::darkIcon};
    ItemCustomization other = application(kBundleB);
    other.customName = "Other";
    other.allIcon = icon(2);
    other.lightIcon = icon(3);
    other.darkIcon = icon(4);
    // Scale flags merge key by key. The receiver's "light" stays false against the other's true,
    // and only the missing "dark" is added.
    other.existingIconSquircleScales = {{"light", true}, {"dark", true}};
    other.applicationIdentityAliases = {kSigned};
    other.runningApplicationProvenance = provenance("/x");

    receiver.mergeMissingFields(other);

    EXPECT_EQ(receiver.customName, "Other");
    EXPECT_EQ(receiver.allIcon, icon(2));
    EXPECT_EQ(receiver.lightIcon, icon(1));
    EXPECT_EQ(receiver.darkIcon, std::nullopt);
    EXPECT_EQ(receiver.explicitlyClearedFields, std::vector{ItemCustomizationField::darkIcon});
    EXPECT_EQ(receiver.existingIconSquircleScales, (std::map<std::string, bool>{{"light", false}, {"dark", true}}));
    // What identifies the receiver is outside the merge: target, aliases and provenance are not
    // taken over, although the receiver has no aliases or provenance of its own.
    EXPECT_EQ(receiver.target, ItemCustomizationTarget::application(kBundleA));
    EXPECT_TRUE(receiver.applicationIdentityAliases.empty());
    EXPECT_EQ(receiver.runningApplicationProvenance, std::nullopt);
}

TEST(ItemCustomizationMerge, TakesTheOthersClearMarksWhereItHasNoValue) {
    ItemCustomization receiver = application(kBundleA);
    ItemCustomization other = application(kBundleA);
    // The receiver has neither a name nor a light icon, so both marks move across. Without that, a
    // later merge could bring back values that had been cleared.
    other.explicitlyClearedFields = {ItemCustomizationField::customName, ItemCustomizationField::lightIcon};

    receiver.mergeMissingFields(other);

    EXPECT_EQ(receiver.explicitlyClearedFields,
              (std::vector{ItemCustomizationField::customName, ItemCustomizationField::lightIcon}));
}

// Covers the name separately from the icons: an absent name with a clear mark is not the same as a
// name that was never set.
TEST(ItemCustomizationMerge, ANameTheReceiverClearedStaysCleared) {
    ItemCustomization receiver = application(kBundleA);
    receiver.explicitlyClearedFields = {ItemCustomizationField::customName};
    ItemCustomization other = application(kBundleA);
    other.customName = "Other";

    receiver.mergeMissingFields(other);

    EXPECT_EQ(receiver.customName, std::nullopt);
}

// The same source is merged into both kinds of receiver, so the differing results depend on the
// receiver's target and not on where the label came from.
TEST(ItemCustomizationMerge, ALabelIsTakenOnlyByPaletteItems) {
    ItemCustomization other = paletteItem();
    other.customLabel = FolderLabelColor::blue;
    ItemCustomization item = paletteItem();
    ItemCustomization app = application(kBundleA);

    item.mergeMissingFields(other);
    app.mergeMissingFields(other);

    EXPECT_EQ(item.customLabel, FolderLabelColor::blue);
    EXPECT_EQ(app.customLabel, std::nullopt);
}

TEST(ItemCustomizationProvenance, KeptOnlyForTheApplicationOfThePathItNames) {
    ItemCustomization path = application(kPath);
    ItemCustomization bundle = application(kBundleA);
    ItemCustomization item = paletteItem();

    path.setRunningApplicationProvenance(provenance("/Applications/A.app"));
    bundle.setRunningApplicationProvenance(provenance("/Applications/A.app"));
    item.setRunningApplicationProvenance(provenance("/Applications/A.app"));

    EXPECT_EQ(path.runningApplicationProvenance, provenance("/Applications/A.app"));
    EXPECT_EQ(bundle.runningApplicationProvenance, std::nullopt);
    EXPECT_EQ(item.runningApplicationProvenance, std::nullopt);

    // The earlier provenance is still stored at this point. A path differing only in the case of
    // one letter does not match, and the call then leaves nothing behind instead of keeping the
    // old value.
    path.setRunningApplicationProvenance(provenance("/Applications/a.app"));
    EXPECT_EQ(path.runningApplicationProvenance, std::nullopt);
}

TEST(ItemCustomizationAliases, RemovingKeepsTheOrderOfTheRest) {
    ItemCustomization customization = application(kBundleA);
    customization.applicationIdentityAliases = {kSigned, kDocument, Identifier::document("VOLUME", 8)};

    // kBundleB is not in the list and is simply ignored. Document 8 on the same volume stays,
    // since a match needs the number as well as the volume.
    customization.removeApplicationIdentityAliases({kDocument, kBundleB});

    EXPECT_EQ(customization.applicationIdentityAliases, (std::vector{kSigned, Identifier::document("VOLUME", 8)}));
}

struct OrderCase {
    const char* name;
    Identifier first;
    Identifier second;
};

class IdentifierOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(IdentifierOrderTest, TheFirstPrecedesTheSecondAndNotTheOtherWayRound) {
    const OrderCase& c = GetParam();

    EXPECT_TRUE(c.first.precedes(c.second));
    EXPECT_FALSE(c.second.precedes(c.first));
    // The input is reversed and holds the second identifier twice, so this checks sorting and the
    // removal of duplicates in one step.
    EXPECT_EQ(canonicallyOrdered({c.second, c.first, c.second}), (std::vector{c.first, c.second}));
}

// Kind is compared before text, which puts bundle "z" ahead of path "/a". Within a kind the first
// part decides before the second: T1 with "z" precedes T2 with "a", and volume A with 9 precedes B
// with -9. Numbers compare as signed, so -3 comes before 7. "Com.Example" precedes "com.example"
// because upper-case letters have lower character codes; the factory therefore must not lower-case
// its text.
INSTANTIATE_TEST_SUITE_P(
    ApplicationCustomizationIdentifier, IdentifierOrderTest,
    ::testing::Values(
        OrderCase{"bundleBeforePath", Identifier::bundleIdentifier("z"), Identifier::filePath("/a")},
        OrderCase{"signedBeforeDocument", Identifier::signedCode("Z", "z"), Identifier::document("A", 0)},
        OrderCase{"bundleTextCaseSensitive", Identifier::bundleIdentifier("Com.Example"),
                  Identifier::bundleIdentifier("com.example")},
        OrderCase{"signedByTeamFirst", Identifier::signedCode("T1", "z"), Identifier::signedCode("T2", "a")},
        OrderCase{"signedThenBySigning", Identifier::signedCode("T1", "a"), Identifier::signedCode("T1", "b")},
        OrderCase{"documentByVolumeFirst", Identifier::document("A", 9), Identifier::document("B", -9)},
        OrderCase{"documentNumberSigned", Identifier::document("A", -3), Identifier::document("A", 7)},
        OrderCase{"pathsByText", Identifier::filePath("/Applications/A.app"),
                  Identifier::filePath("/Applications/B.app")}),
    [](const auto& info) { return std::string(info.param.name); });

// Sorting with a comparison that calls equal elements ordered is undefined in the standard
// library, so the relation has to be strict.
TEST(ApplicationCustomizationIdentifierOrder, EqualIdentifiersDoNotPrecedeEachOther) {
    EXPECT_FALSE(kSigned.precedes(Identifier::signedCode("TEAM", "com.example.a")));
    EXPECT_TRUE(canonicallyOrdered({}).empty());
}

} // namespace
} // namespace zelmar
