/*
 * Checks customization records: copying them to another target, collecting and hashing their
 * references, choosing a squircle flag, storing them, and telling when they are empty. Copying is
 * the central part: copyForTarget takes a new ID, a target and a map of icon replacements, and the
 * kind of target decides which application fields go along. Many of the tests start from one fully
 * populated application record, so a new field has to be set there as well for the copy and
 * storage tests to cover it.
 */
#include "model/customization/item_customization.h"

#include "foundation/logging/log_sink.h"
#include "support/uuids.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace zelmar {
namespace {

using Identifier = ApplicationCustomizationIdentifier;
using Format = CustomIconAssetFormat;

const Uuid kSourceID = *Uuid::fromString("00000000-0000-0000-0000-00000000000A");
const Uuid kCopyID = *Uuid::fromString("00000000-0000-0000-0000-00000000000B");
const Uuid kPalette = *Uuid::fromString("00000000-0000-0000-0000-0000000000B1");
const Uuid kItem = *Uuid::fromString("00000000-0000-0000-0000-0000000000C1");
// The path, bundle and signed identifiers are separate kinds of identity. The signed one contains
// the same bundle text as kBundleA and is still a different identifier.
const Identifier kPath = Identifier::filePath("/Applications/A.app");
const Identifier kBundleA = Identifier::bundleIdentifier("com.example.a");
const Identifier kBundleB = Identifier::bundleIdentifier("com.example.b");
const Identifier kSigned = Identifier::signedCode("TEAM", "com.example.a");

// The same number gives the same ID, so two references can be made that differ only in format or
// squircle flag.
CustomIconAssetReference asset(int number, Format format) {
    return {.id = test_support::uuidNumber(0xE00 + number), .format = format};
}

CustomIconAssetReference squircledAsset(int number, Format format) {
    return {.id = test_support::uuidNumber(0xE00 + number), .format = format, .squircleScale = true};
}

// An application customization with something in every field, made from the process at its path.
ItemCustomization fullApplicationCustomization() {
    ItemCustomization source;
    source.id = kSourceID;
    source.target = ItemCustomizationTarget::application(kPath);
    source.customName = "Editor";
    source.allIcon = squircledAsset(1, Format::png);
    source.darkIcon = asset(2, Format::icns);
    source.existingIconSquircleScales = {{"light", false}};
    // Only lightIcon is marked as cleared, and it has no value above. A mark and a value exclude
    // each other, and this record has to keep to that for an unchanged copy to equal it.
    source.explicitlyClearedFields = {ItemCustomizationField::lightIcon};
    source.applicationIdentityAliases = {kSigned, kBundleA};
    RunningApplicationCustomizationProvenance provenance;
    provenance.processIdentifier = 41;
    // The provenance names the same path as the target, so it belongs to this application and can
    // stay with a copy for the same target.
    provenance.sourcePath = "/Applications/A.app";
    source.runningApplicationProvenance = provenance;
    return source;
}

TEST(ItemCustomizationCopy, ToAPaletteItemKeepsNameIconsAndSquircleMapAndDropsApplicationFields) {
    const ItemCustomization source = fullApplicationCustomization();
    const auto target = ItemCustomizationTarget::paletteItem(kPalette, kItem);

    // The empty map means that no icon is replaced, so the references are carried over as they
    // are.
    const ItemCustomization copy = source.copyForTarget(kCopyID, target, {});

    // Starts from a default record, so whatever is not assigned below must be missing from the
    // copy: the clear marks, the aliases and the provenance.
    ItemCustomization expected;
    expected.id = kCopyID;
    expected.target = target;
    expected.customName = "Editor";
    expected.allIcon = squircledAsset(1, Format::png);
    expected.darkIcon = asset(2, Format::icns);
    expected.existingIconSquircleScales = {{"light", false}};
    EXPECT_EQ(copy, expected);
}

TEST(ItemCustomizationCopy, ToTheSameApplicationKeepsItsClearsAliasesAndProvenance) {
    const ItemCustomization source = fullApplicationCustomization();

    const ItemCustomization copy = source.copyForTarget(kCopyID, source.target, {});

    // Starts from the source, so the new ID is the only change allowed.
    ItemCustomization expected = source;
    expected.id = kCopyID;
    EXPECT_EQ(copy, expected);
}

TEST(ItemCustomizationCopy, ToAnotherApplicationAdmitsOnlyAliasesOfItsBundleAndDropsAForeignProvenance) {
    const ItemCustomization source = fullApplicationCustomization();

    const ItemCustomization copy = source.copyForTarget(kCopyID, ItemCustomizationTarget::application(kBundleB), {});

    EXPECT_EQ(copy.applicationIdentityAliases, std::vector<Identifier>{kSigned});
    // The recorded process ran from /Applications/A.app, which says nothing about com.example.b,
    // so its provenance must not follow.
    EXPECT_FALSE(copy.runningApplicationProvenance);
    // Clear marks go along to another application, whereas a palette item target drops them.
    EXPECT_EQ(copy.explicitlyClearedFields, std::vector<ItemCustomizationField>{ItemCustomizationField::lightIcon});
}

TEST(ItemCustomizationCopy, ClearMarksOfFieldsTheCopyHoldsAreDropped) {
    ItemCustomization source = fullApplicationCustomization();
    // A record read from elsewhere may carry marks beside values; the copy restores the invariant.
    source.explicitlyClearedFields = {ItemCustomizationField::customName, ItemCustomizationField::allIcon,
                                      ItemCustomizationField::lightIcon};

    const ItemCustomization copy = source.copyForTarget(kCopyID, source.target, {});

    // The name is "Editor" and allIcon holds a PNG, so their marks are dropped. The lightIcon
    // field has no value, so its mark stays.
    EXPECT_EQ(copy.explicitlyClearedFields, std::vector<ItemCustomizationField>{ItemCustomizationField::lightIcon});
}

TEST(ItemCustomizationCopy, AnEmptyNameIsNotCarriedOver) {
    ItemCustomization source = fullApplicationCustomization();
    source.customName = "";

    // The source has a name that is present but empty, and the copy has none at all, so a copy
    // does not keep two ways of saying that there is no name.
    EXPECT_FALSE(source.copyForTarget(kCopyID, source.target, {}).customName);
}

struct ReplacementCase {
    // The name becomes part of the generated test name, so it must be unique in its list and use
    // only letters, digits and underscores.
    const char* name;
    CustomIconAssetReference original;
    // Without a value here, the original's ID is absent from the replacement map.
    std::optional<CustomIconAssetReference> replacement;
    CustomIconAssetReference copied;
};

class ReplacementTest : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacementTest, TakesTheReplacementsIdAndFormatWithTheOriginalsSquircleFlag) {
    const ReplacementCase& c = GetParam();
    ItemCustomization source;
    source.target = ItemCustomizationTarget::paletteItem(kPalette, kItem);
    source.lightIcon = c.original;
    // The map always holds an unrelated entry from 9 to 10. The case without a replacement
    // therefore shows that the lookup goes by the original's ID and leaves other references alone.
    std::map<Uuid, CustomIconAssetReference> replacements{{asset(9, Format::png).id, asset(10, Format::png)}};
    if (c.replacement) {
        replacements[c.original.id] = *c.replacement;
    }

    const ItemCustomization copy = source.copyForTarget(kCopyID, source.target, replacements);

    EXPECT_EQ(copy.lightIcon, c.copied);
}

// The ID and format come from the replacement, the squircle flag from the original: a squircled
// PNG 1 replaced by a plain ICNS 5 becomes a squircled ICNS 5, and a plain original stays plain
// even when the replacement is squircled. The icon format is the exception: both inputs have the
// flag in the last case, yet the copy does not.
INSTANTIATE_TEST_SUITE_P(ItemCustomizationCopy, ReplacementTest,
                         ::testing::Values(ReplacementCase{"noReplacement", squircledAsset(1, Format::png),
                                                           std::nullopt, squircledAsset(1, Format::png)},
                                           ReplacementCase{"replacedKeepsSquircle", squircledAsset(1, Format::png),
                                                           asset(5, Format::icns), squircledAsset(5, Format::icns)},
                                           ReplacementCase{"replacementsSquircleIgnored", asset(1, Format::png),
                                                           squircledAsset(5, Format::png), asset(5, Format::png)},
                                           ReplacementCase{"iconDocumentNeverSquircled", squircledAsset(1, Format::png),
                                                           squircledAsset(5, Format::icon), asset(5, Format::icon)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ItemCustomizationIconReferences, AReferenceInTwoSlotsCountsOnce) {
    ItemCustomization customization;
    customization.allIcon = asset(1, Format::png);
    customization.darkIcon = asset(1, Format::png);
    customization.lightIcon = asset(2, Format::icon);

    // Three slots are filled but only two references are distinct, because allIcon and darkIcon
    // hold the same one.
    EXPECT_EQ(customization.iconReferences(),
              (std::set<CustomIconAssetReference>{asset(1, Format::png), asset(2, Format::icon)}));
    EXPECT_TRUE(ItemCustomization{}.iconReferences().empty());
}

TEST(ItemCustomizationHashing, ReferencesAndTargetsHashByAllTheirContents) {
    // The first three share an ID and differ in flag or format, so each counts; the fourth repeats
    // the first. Four insertions leave three elements.
    const std::unordered_set<CustomIconAssetReference> references{asset(1, Format::png), squircledAsset(1, Format::png),
                                                                  asset(1, Format::icns), asset(1, Format::png)};
    EXPECT_EQ(references.size(), 3U);

    // Swapping the palette and item IDs makes another target, and a custom application differs
    // from a bundle application with the same text. Only the repeated kBundleA target is dropped,
    // which leaves four of five.
    const std::unordered_set<ItemCustomizationTarget> targets{
        ItemCustomizationTarget::paletteItem(kPalette, kItem), ItemCustomizationTarget::paletteItem(kItem, kPalette),
        ItemCustomizationTarget::application(kBundleA), ItemCustomizationTarget::customApplication("com.example.a"),
        ItemCustomizationTarget::application(kBundleA)};
    EXPECT_EQ(targets.size(), 4U);
}

struct SquircleCase {
    const char* name;
    std::map<std::string, bool> scales;
    // The answer expected for the dark appearance.
    bool dark;
};

class SquircleScaleTest : public ::testing::TestWithParam<SquircleCase> {};

TEST_P(SquircleScaleTest, TheAppearancesEntryWinsOverAllAndNothingMeansNo) {
    ItemCustomization customization;
    customization.existingIconSquircleScales = GetParam().scales;
    EXPECT_EQ(customization.existingIconSquircleScale(ItemCustomizationAppearance::dark), GetParam().dark);
    // An entry of false is still a recorded choice, so any entry in the map keeps the
    // customization from being empty.
    EXPECT_FALSE(customization.isEmpty());
}

// The "all" entry applies only where the appearance has none of its own: with "all" true and
// "dark" false, dark gets false. An entry for light never affects dark, and with no applicable
// entry the answer is false.
INSTANTIATE_TEST_SUITE_P(ItemCustomization, SquircleScaleTest,
                         ::testing::Values(SquircleCase{"allOnly", {{"all", true}}, true},
                                           SquircleCase{"darkOverridesAll", {{"all", true}, {"dark", false}}, false},
                                           SquircleCase{"lightOnly", {{"light", false}}, false},
                                           SquircleCase{"otherAppearance", {{"light", true}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ItemCustomizationStoredForm, KeysAreWrittenInTheirFixedOrderAndReadBackUnchanged) {
    const ItemCustomization source = fullApplicationCustomization();

    const PlistValue written = encodePlist(source);

    std::vector<std::string> keys;
    // Collects the keys in the dictionary's own order; a sorted container would hide a change in
    // the order of writing.
    for (const auto& [key, value] : *written.asDictionary()) {
        keys.push_back(key);
    }
    // There is no lightIcon key, because a field without a value is left out instead of being
    // written as empty.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "target", "customName", "allIcon", "darkIcon",
                                              "existingIconSquircleScales", "explicitlyClearedFields",
                                              "applicationIdentityAliases", "runningApplicationProvenance"}));
    EXPECT_EQ(decodePlist<ItemCustomization>(written), source);
}

TEST(ItemCustomizationStoredForm, AReferenceWithoutSquircleFlagReadsFalseAndOneWithABadFlagIsDropped) {
    LogCapture capture;
    const PlistDictionary target{
        {"paletteItem", PlistDictionary{{"paletteID", kPalette.uuidString()}, {"itemID", kItem.uuidString()}}}};
    // The record is assembled by hand to contain what encoding would not produce: allIcon has no
    // squircle flag, and lightIcon has the text "yes" where a boolean belongs.
    const PlistDictionary record{
        {"id", kSourceID.uuidString()},
        {"target", target},
        {"allIcon", PlistDictionary{{"id", asset(1, Format::png).id.uuidString()}, {"format", "png"}}},
        {"lightIcon",
         PlistDictionary{{"id", asset(2, Format::png).id.uuidString()}, {"format", "png"}, {"squircleScale", "yes"}}}};

    // A damaged optional field costs only that field. Decoding the rest goes on, and the loss is
    // logged.
    const auto customization = decodePlist<ItemCustomization>(PlistValue(record));

    EXPECT_EQ(customization.allIcon, asset(1, Format::png));
    EXPECT_FALSE(customization.lightIcon);
    const auto messages = capture.messages("storage");
    // Stops the test unless there is exactly one message, so the indexing below stays in range.
    ASSERT_EQ(messages.size(), 1U);
    // Only the beginning is compared, which leaves the decoder's description of the cause free to
    // change.
    EXPECT_TRUE(messages[0].starts_with("Could not decode optional ItemCustomization.lightIcon at lightIcon: "));
}

TEST(ItemCustomizationEmptiness, IdTargetAndProvenanceDoNotCount) {
    ItemCustomization customization = fullApplicationCustomization();
    customization.customName.reset();
    customization.allIcon.reset();
    customization.darkIcon.reset();
    customization.existingIconSquircleScales.clear();
    customization.explicitlyClearedFields.clear();
    // The aliases are the last content left at this point, and they alone keep the record from
    // being empty.
    EXPECT_FALSE(customization.isEmpty()) << "aliases count";
    customization.applicationIdentityAliases.clear();
    // The ID, target and provenance are still set here, so this shows that they do not count as
    // content.
    EXPECT_TRUE(customization.isEmpty());
}

} // namespace
} // namespace zelmar
