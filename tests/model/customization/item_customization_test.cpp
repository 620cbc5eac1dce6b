/*
 * Checks how customization records are read from and written to property lists, and how icon edits
 * affect clear marks and emptiness. Helpers build the nested dictionaries and decodeRecord turns
 * them into a customization, so a test can damage one part of a record. The target is strict and
 * its failure rejects the record, whereas a damaged optional field is dropped and logged. Which
 * optional fields survive also depends on whether the target is an application or a palette item.
 */
#include "model/customization/item_customization.h"

#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

namespace zelmar {
namespace {

const Uuid kID = *Uuid::fromString("00000000-0000-0000-0000-00000000000A");
const Uuid kPalette = *Uuid::fromString("00000000-0000-0000-0000-0000000000B1");
const Uuid kItem = *Uuid::fromString("00000000-0000-0000-0000-0000000000C1");
const Uuid kAsset = *Uuid::fromString("00000000-0000-0000-0000-0000000000D1");

PlistDictionary identifierRecord(std::string_view kind, std::string_view value, std::string_view secondary = {}) {
    PlistDictionary record{{"kind", PlistValue(kind)}, {"value", PlistValue(value)}};
    // Leaves the key out instead of storing an empty string, so kinds without a second part get a
    // record without it.
    if (!secondary.empty()) {
        record.set("secondaryValue", PlistValue(secondary));
    }
    return record;
}

PlistDictionary applicationTarget(PlistDictionary identifier) {
    // The kind of target is the single outer key, and the identifier sits one level down under
    // "_0".
    return {{"application", PlistDictionary{{"_0", std::move(identifier)}}}};
}

PlistDictionary paletteItemTarget() {
    return {{"paletteItem", PlistDictionary{{"paletteID", kPalette.uuidString()}, {"itemID", kItem.uuidString()}}}};
}

ItemCustomization decodeRecord(PlistDictionary record) {
    return decodePlist<ItemCustomization>(PlistValue(std::move(record)));
}

TEST(ItemCustomization, DamagedOptionalFieldsCostOnlyThemselvesWithOneLineEach) {
    // Has to exist before the record is decoded, since the expected messages are written during
    // decoding.
    LogCapture capture;
    // Mixes damage with entries that are merely redundant. The "svg" format and the "bogus" mark
    // are unreadable and cost one log line each. The repeated darkIcon mark, the mark for a name
    // that has a value, the label on an application, and aliases that are paths, duplicates or the
    // target itself disappear without a message.
    const PlistDictionary record{
        {"id", kID.uuidString()},
        {"target", applicationTarget(identifierRecord("bundleIdentifier", "com.example.app"))},
        {"customName", "Mail 📬 e\u0301"},
        {"allIcon", PlistDictionary{{"id", kAsset.uuidString()}, {"format", "icon"}, {"squircleScale", true}}},
        {"darkIcon", PlistDictionary{{"id", kAsset.uuidString()}, {"format", "svg"}}},
        {"explicitlyClearedFields", PlistArray{"darkIcon", "customName", "darkIcon", "bogus"}},
        {"applicationIdentityAliases", PlistArray{identifierRecord("filePath", "/Applications/Mail.app"),
                                                  identifierRecord("bundleIdentifier", "com.example.app"),
                                                  identifierRecord("signedCode", "com.example.app", "TEAM"),
                                                  identifierRecord("signedCode", "com.example.app", "TEAM")}},
        {"customLabel", "blue"}};

    const ItemCustomization customization = decodeRecord(record);

    // The letter e and its combining accent must stay two code points; composing them into one
    // character would change the stored name.
    EXPECT_EQ(customization.customName, "Mail 📬 e\u0301");
    ASSERT_TRUE(customization.allIcon);
    // The record says true, but for the "icon" format the flag is read as false.
    EXPECT_FALSE(customization.allIcon->squircleScale);
    EXPECT_EQ(customization.darkIcon, std::nullopt);
    EXPECT_EQ(customization.customLabel, std::nullopt);
    // The darkIcon mark stays because the damaged icon left no value beside it.
    EXPECT_EQ(customization.explicitlyClearedFields, std::vector{ItemCustomizationField::darkIcon});
    ASSERT_EQ(customization.applicationIdentityAliases.size(), 1u);
    EXPECT_EQ(customization.applicationIdentityAliases[0].kind(), ApplicationCustomizationIdentifier::Kind::signedCode);

    const auto messages = capture.messages("storage");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].starts_with("Could not decode optional ItemCustomization.darkIcon at darkIcon: "));
    // The index counts positions in the stored array, so "bogus" is 3 even though an earlier
    // duplicate is dropped from the result.
    EXPECT_TRUE(messages[1].starts_with("Could not decode element of optional "
                                        "ItemCustomization.explicitlyClearedFields at explicitlyClearedFields.3: "));
    EXPECT_TRUE(messages[1].ends_with(". Ignoring that element."));
}

TEST(ItemCustomization, PaletteItemRecordsKeepTheirLabelAndDropApplicationLists) {
    PlistDictionary record{{"id", kID.uuidString()},
                           {"target", paletteItemTarget()},
                           {"customName", ""},
                           {"customLabel", "blue"},
                           {"explicitlyClearedFields", PlistArray{"darkIcon"}}};
    const ItemCustomization customization = decodeRecord(record);

    EXPECT_EQ(customization.customLabel, FolderLabelColor::blue);
    // An empty stored name is read as no name, which is also why the key is missing when the
    // customization is written again below.
    EXPECT_EQ(customization.customName, std::nullopt);
    EXPECT_TRUE(customization.explicitlyClearedFields.empty());
    EXPECT_EQ(customization.target.description(), "palette:" + kPalette.uuidString() + ":item:" + kItem.uuidString());

    const PlistValue written = encodePlist(customization);
    EXPECT_FALSE(written.asDictionary()->contains("customName"));
    EXPECT_EQ(decodePlist<ItemCustomization>(written), customization);
}

TEST(ItemCustomization, ATargetMustNameExactlyOneKind) {
    // An empty target and one with only an unknown key both fail, so an unrecognised kind is not
    // skipped like a damaged optional field.
    for (PlistDictionary target : {PlistDictionary{}, PlistDictionary{{"other", 1}}}) {
        EXPECT_THROW(decodeRecord({{"id", kID.uuidString()}, {"target", target}}), DecodingError);
    }
    PlistDictionary both = paletteItemTarget();
    // Each key is a kind of target in its own right. The error must come from having two of them,
    // which the message check confirms.
    both.set("customApplication", PlistDictionary{{"_0", "X"}});
    try {
        decodeRecord({{"id", kID.uuidString()}, {"target", both}});
        // Reached only if decoding accepted the record, which would otherwise let the test pass
        // without checking anything.
        FAIL();
    } catch (const DecodingError& error) {
        EXPECT_NE(error.description().find("Invalid number of keys found, expected one."), std::string::npos);
    }
}

TEST(ItemCustomization, IconEditsRecordClearsOnlyForApplications) {
    ItemCustomization customization;
    customization.target =
        ItemCustomizationTarget::application(ApplicationCustomizationIdentifier::bundleIdentifier("a"));
    // No icon was set before, yet removing it still records the mark, and the mark alone makes the
    // customization count as not empty.
    customization.setIconReference(std::nullopt, ItemCustomizationAppearance::dark);
    EXPECT_EQ(customization.explicitlyClearedFields, std::vector{ItemCustomizationField::darkIcon});
    EXPECT_FALSE(customization.isEmpty());
    // Setting an icon withdraws the mark for the same appearance, so a field does not hold a value
    // and a clear mark together.
    customization.setIconReference(CustomIconAssetReference{kAsset, CustomIconAssetFormat::png, true},
                                   ItemCustomizationAppearance::dark);
    EXPECT_TRUE(customization.explicitlyClearedFields.empty());

    ItemCustomization item;
    item.target = ItemCustomizationTarget::paletteItem(kPalette, kItem);
    item.setIconReference(std::nullopt, ItemCustomizationAppearance::dark);
    EXPECT_TRUE(item.isEmpty());
    // Emptiness depends on an entry being present, not on its flag, so a stored false still
    // counts.
    item.existingIconSquircleScales = {{"light", false}};
    EXPECT_FALSE(item.isEmpty());
    // The entry for an appearance wins over "all": dark gives its own false, while light has no
    // entry and falls back to true.
    item.existingIconSquircleScales = {{"all", true}, {"dark", false}};
    EXPECT_FALSE(item.existingIconSquircleScale(ItemCustomizationAppearance::dark));
    EXPECT_TRUE(item.existingIconSquircleScale(ItemCustomizationAppearance::light));
}

} // namespace
} // namespace zelmar
