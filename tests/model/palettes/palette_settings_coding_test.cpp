/*
 * Moves palette settings to and from property-list values, one group of keys at a time. The
 * written helper encodes a group into a dictionary, while the decoding tests feed a hand-made
 * dictionary through a KeyedDecoder into settings. Palette decoding replaces bad values with
 * usable ones and puts unreadable array elements into a separate retained store, which the encoder
 * can take back to rebuild the array. Template decoding throws on input that a palette repairs.
 */
#include "model/palettes/palette_settings_coding.h"

#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

using ::testing::ElementsAre;
using Group = PaletteSettingsGroup;

const Uuid kPaletteID = *Uuid::fromString("0A0B0C0D-1111-2222-3333-444455556666");

// A fresh encoder per call means the result holds one group's keys alone. With retained left null,
// elements set aside during decoding are not written.
PlistDictionary written(Group group, const PaletteSettings& settings,
                        const PaletteRetainedStoredValues* retained = nullptr) {
    KeyedEncoder encoder;
    encodeSettings(group, settings, encoder, retained);
    return encoder.dictionary();
}

TEST(PaletteSettingsCoding, EveryKeyBelongsToOneGroupInStoredOrder) {
    PaletteSettings settings;
    // Both fields are optional and start empty, so they are given values here to have their keys
    // present for the count.
    settings.minimizedWindowAnimation = MinimizedWindowAnimation::genie;
    settings.minimizedWindowSection = 1;
    std::vector<std::string> keys;
    for (const Group group : kPaletteSettingsGroupsInStoredOrder) {
        for (const std::string& key : written(group, settings).keys()) {
            keys.push_back(key);
        }
    }
    EXPECT_EQ(keys.size(), 49u);
    // A key written by two groups would appear twice in the list but once in the set, making the
    // sizes differ.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(keys.front(), "varyByDisplay");
    EXPECT_EQ(keys[1], "anchor");
    EXPECT_EQ(keys.back(), "items");
    EXPECT_THAT(written(Group::dockConflicts, settings).keys(),
                ElementsAre("dockConflictBehavior", "dockConflictTrigger", "ignorePaletteConflict"));
}

TEST(PaletteSettingsCoding, APaletteRepairsWhatATemplateRefuses) {
    const PlistValue stored =
        PlistValue::dictionary({{"layer", 7}, {"hideDuringGameMode", "yes"}, {"reserveSpaceInMacOS", false}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(stored);

    LogCapture capture;
    PaletteSettings palette;
    PaletteRetainedStoredValues retained;
    decodePaletteSettings(Group::layering, decoder, palette, retained, kPaletteID);
    EXPECT_EQ(palette.layer, PaletteLayer::floating);
    EXPECT_TRUE(palette.hideDuringGameMode);
    // ElementsAre with one string demands exactly one message: the mistyped boolean is logged,
    // while layer 7 falls back to floating without an entry here.
    EXPECT_THAT(capture.messages("storage"),
                ElementsAre("Could not decode hideDuringGameMode for palette 0A0B0C0D-1111-2222-3333-444455556666: "
                            "Type mismatch at hideDuringGameMode: expected a boolean but found a string (\"yes\")."));

    PaletteSettings inTemplate;
    EXPECT_THROW(decodeTemplateSettings(Group::layering, decoder, inTemplate), DecodingError);
}

TEST(PaletteSettingsCoding, UnreadableElementsAreKeptAsideAndWrittenBackInPlace) {
    const PlistValue stored = PlistValue::dictionary(
        {{"includedRunningApplicationBundleIdentifiers", PlistValue::array({"com.a", 4, "com.b"})},
         {"excludedRunningApplicationBundleIdentifiers", PlistValue::array()}});
    const KeyedDecoder decoder = KeyedDecoder::forValue(stored);
    PaletteSettings settings;
    PaletteRetainedStoredValues retained;
    LogCapture capture;
    decodePaletteSettings(Group::clickActions, decoder, settings, retained, kPaletteID);

    EXPECT_EQ(settings.includedRunningApplicationBundleIdentifiers, (std::vector<std::string>{"com.a", "com.b"}));
    ASSERT_EQ(retained.includedRunningApplicationBundleIdentifiers.size(), 1u);
    EXPECT_EQ(capture.messages("storage").size(), 1u);
    const PlistDictionary again = written(Group::clickActions, settings, &retained);
    // With the retained 4 supplied, it returns between com.a and com.b, so the array equals the
    // stored one. The next check omits the retained values and gets the two strings alone.
    EXPECT_EQ(*again.find("includedRunningApplicationBundleIdentifiers"),
              *stored.find("includedRunningApplicationBundleIdentifiers"));
    EXPECT_EQ(*written(Group::clickActions, settings).find("includedRunningApplicationBundleIdentifiers"),
              PlistValue::array({"com.a", "com.b"}));
}

TEST(PaletteSettingsCoding, RangesApplyToValuesTakenIn) {
    LogCapture capture;
    PaletteSettings settings;
    settings.autoHideDelayMilliseconds = -20;
    settings.autoHideAnimationMilliseconds = 300;
    settings.runningApplicationLayoutStartPosition = 5;
    settings.runningApplicationPositions = {{"com.a", 0}, {"com.b", 2}};
    settings.runningApplicationSection = 9;
    bringSettingsIntoRange(settings);
    EXPECT_EQ(settings.autoHideDelayMilliseconds, 0);
    EXPECT_EQ(settings.autoHideAnimationMilliseconds, 300);
    EXPECT_EQ(settings.runningApplicationLayoutStartPosition, 1);
    // Position 0 is not raised to 1: the com.a entry is removed, leaving com.b at 2.
    EXPECT_EQ(settings.runningApplicationPositions, (ApplicationPositions{{"com.b", 2}}));
    // Sections depend on the items, so they are the records' to keep.
    EXPECT_EQ(settings.runningApplicationSection, 9);
    // Raising the delay from -20 to 0 and dropping com.a leave no message in this category; the
    // layout start position is the one change reported.
    EXPECT_THAT(capture.messages("storage"), ElementsAre("Normalized application layout direction from 5 to 1"));
}

} // namespace
} // namespace zelmar
