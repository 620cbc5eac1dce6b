/*
 * Checks how a palette is read from and written to its property list form, and how palettes
 * compare. Most tests start from a small valid record, add or replace a few keys, decode it and
 * then inspect the palette along with the captured log lines. Bad required values make the whole
 * read fail, while bad optional ones fall back, are clamped or are skipped. Skipped elements are
 * retained in the palette and written back, so encoding and reading again gives an equal palette.
 * The last part covers equality, the removal of displays and the defaults of a new palette.
 */
#include "model/palettes/palette_configuration.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "foundation/text/text.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using test_support::uuidFromString;
using test_support::uuidNumber;

const std::string kPaletteID = "0A0B0C0D-1111-2222-3333-444455556666";
const std::string kDisplayA = "AAAAAAAA-0000-0000-0000-000000000001";
const std::string kDisplayB = "BBBBBBBB-0000-0000-0000-000000000002";

// Holds just the four keys that a version 2 record is read from without falling back or failing.
// An extra with one of those keys replaces its value, which is how tests damage a required field.
PlistValue storedPalette(std::initializer_list<PlistDictionary::Entry> extra = {}) {
    PlistValue stored = PlistValue::dictionary(
        {{"id", kPaletteID}, {"name", "Tools"}, {"schemaVersion", 2}, {"singleDisplayRecordID", kDisplayA}});
    for (const auto& [key, value] : extra) {
        stored.set(key, value);
    }
    return stored;
}

// The same path and position are used whatever the kind, so items built here differ by id and kind
// alone.
PlistValue storedItem(std::string_view id, std::string_view kind) {
    return PlistValue::dictionary(
        {{"id", id}, {"kind", kind}, {"path", "/Applications/Tool.app"}, {"savedPosition", 1}});
}

// A record that cannot be read as a whole throws DecodingError from here.
PaletteConfiguration read(const PlistValue& stored) {
    return decodePlist<PaletteConfiguration>(stored);
}

std::string itemID(int n) {
    return uuidNumber(n).uuidString();
}

TEST(PaletteConfigurationCoding, MinimalRecordTakesTheDefaults) {
    // The capture has to exist before the read, or lines logged by the read would be missed.
    LogCapture capture;
    const PaletteConfiguration palette = read(storedPalette());
    PaletteConfiguration expected;
    expected.id = uuidFromString(kPaletteID);
    expected.name = "Tools";
    expected.singleDisplayRecordID = uuidFromString(kDisplayA);
    // The record has no list of several displays, so the reader fills it with the single display.
    expected.multipleDisplayRecordIDs = {expected.singleDisplayRecordID};
    EXPECT_EQ(palette, expected);
    EXPECT_TRUE(capture.messages().empty());
}

TEST(PaletteConfigurationCoding, VersionOneReadsTheLegacyDisplayAndWritesVersionTwo) {
    // A record with no schemaVersion is read as version 1, whose one display key fills both the
    // single display and the set.
    const PlistValue legacy =
        PlistValue::dictionary({{"id", kPaletteID}, {"name", "Old"}, {"displayRecordID", kDisplayB}});
    const PaletteConfiguration palette = read(legacy);
    EXPECT_EQ(palette.schemaVersion, 2);
    EXPECT_EQ(palette.singleDisplayRecordID, uuidFromString(kDisplayB));
    EXPECT_EQ(palette.multipleDisplayRecordIDs, std::set<Uuid>{uuidFromString(kDisplayB)});

    const PlistValue written = encodePlist(palette);
    EXPECT_EQ(*written.find("schemaVersion"), PlistValue(2));
    EXPECT_EQ(*written.find("singleDisplayRecordID"), PlistValue(kDisplayB));
    // The old key must not be written again, since the record now says version 2 and carries
    // singleDisplayRecordID.
    EXPECT_FALSE(written.find("displayRecordID"));
    EXPECT_EQ(read(written), palette);
}

TEST(PaletteConfigurationCoding, VersionsAndRequiredValues) {
    // Returns the error's detail, or an empty optional when the read succeeds. An exception of
    // another type is not caught and fails the test.
    const auto fails = [](const PlistValue& stored) {
        try {
            read(stored);
        } catch (const DecodingError& error) {
            return std::optional<std::string>(error.detail());
        }
        return std::optional<std::string>();
    };
    PlistValue noVersion = storedPalette();
    // Without a version the record is taken as version 1, which looks for displayRecordID, so
    // singleDisplayRecordID alone does not satisfy it.
    noVersion.asDictionary()->erase("schemaVersion");
    EXPECT_TRUE(fails(noVersion));
    EXPECT_EQ(fails(storedPalette({{"schemaVersion", 3}})), "Unsupported palette schema version 3");
    EXPECT_EQ(fails(storedPalette({{"schemaVersion", 0}})), "Unsupported palette schema version 0");
    // A version of the wrong type is an error, and does not count as a missing version, which
    // would mean version 1.
    EXPECT_TRUE(fails(storedPalette({{"schemaVersion", "2"}})));
    // The reverse mix fails as well: a version 2 record does not accept the old display key in
    // place of the new one.
    PlistValue onlyLegacy = storedPalette({{"displayRecordID", kDisplayA}});
    onlyLegacy.asDictionary()->erase("singleDisplayRecordID");
    EXPECT_TRUE(fails(onlyLegacy));
    EXPECT_TRUE(fails(storedPalette({{"id", "palette-1"}})));
    EXPECT_TRUE(fails(storedPalette({{"name", 7}})));
    EXPECT_TRUE(fails(PlistValue::array()));
}

TEST(PaletteConfigurationCoding, NamesAreCutByUserPerceivedCharacters) {
    // Five code points in 18 bytes that a reader sees as one character. A cut by bytes or code
    // points could split it.
    std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // one cluster
    std::string eighty;
    for (int i = 0; i < 80; ++i) {
        // Even turns add an e with a combining accent and odd turns the family, which makes 80
        // characters out of 280 code points and 840 bytes. The name is kept whole, and one more x
        // is dropped as the 81st.
        eighty += i % 2 ? family : "e\xCC\x81";
    }
    EXPECT_EQ(read(storedPalette({{"name", eighty}})).name, eighty);
    EXPECT_EQ(read(storedPalette({{"name", eighty + "x"}})).name, eighty);
    EXPECT_EQ(read(storedPalette({{"name", std::string(10'000, 'n')}})).name, std::string(80, 'n'));
    EXPECT_EQ(read(storedPalette({{"name", ""}})).name, "");
}

TEST(PaletteConfigurationCoding, DisplayOverridesAreReadEntryByEntry) {
    LogCapture capture;
    const PlistValue entry = encodePlist(PaletteDisplayConfiguration{});
    // Display keys are matched as UUIDs, so a lower case key is valid. Its empty entry is what
    // fails, and the log line names the display in upper case.
    const std::string lower = lowercased(kDisplayB);
    const PaletteConfiguration palette =
        read(storedPalette({{"displayConfigurations", PlistValue::dictionary({
                                                          {kDisplayA, entry},
                                                          {"display-two", entry},
                                                          {lower, PlistValue::dictionary()},
                                                      })}}));
    EXPECT_EQ(palette.displayConfigurations.size(), 1u);
    EXPECT_TRUE(palette.displayConfigurations.contains(kDisplayA));
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Ignoring invalid display override key display-two in palette " + kPaletteID);
    EXPECT_TRUE(messages[1].starts_with("Could not decode palette " + kPaletteID + " overrides for display " +
                                        kDisplayB + ": "));

    // Two spellings of one display collapse into a single entry under the upper case key.
    const PaletteConfiguration merged =
        read(storedPalette({{"displayConfigurations", PlistValue::dictionary({{lower, entry}, {kDisplayB, entry}})}}));
    EXPECT_EQ(merged.displayConfigurations.size(), 1u);
    EXPECT_TRUE(merged.displayConfigurations.contains(kDisplayB));
}

TEST(PaletteConfigurationCoding, OverridesThatAreNotADictionaryAreLoggedOnce) {
    LogCapture capture;
    // An edge other than the default is stored too, to show that reading goes on past the broken
    // overrides.
    const PaletteConfiguration palette =
        read(storedPalette({{"displayConfigurations", PlistValue::array()}, {"edge", "left"}}));
    EXPECT_TRUE(palette.displayConfigurations.empty());
    EXPECT_EQ(palette.edge, PaletteEdge::left);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(
        capture.messages()[0].starts_with("Could not decode display overrides for palette " + kPaletteID + ": "));
}

TEST(PaletteConfigurationCoding, SilentAndLoggedFallbacks) {
    LogCapture capture;
    // Seven odd values produce three log lines. The unknown edge, the negative duration and the
    // appearance that is not a dictionary are replaced silently. An empty display list is a valid
    // value and stays empty, unlike a missing one.
    const PaletteConfiguration palette = read(storedPalette({{"edge", "middle"},
                                                             {"displayMode", "someDisplays"},
                                                             {"dockConflictBehavior", "autoHide"},
                                                             {"autoHideDelayMilliseconds", "soon"},
                                                             {"autoHideAnimationMilliseconds", -5},
                                                             {"appearance", "glass"},
                                                             {"multipleDisplayRecordIDs", PlistValue::array()}}));
    EXPECT_EQ(palette.edge, PaletteEdge::bottom);
    EXPECT_EQ(palette.displayMode, PaletteDisplayMode::thisDisplay);
    EXPECT_EQ(palette.dockConflictBehavior, PaletteDockConflictBehavior::none);
    EXPECT_EQ(palette.autoHideDelayMilliseconds, 0);
    EXPECT_EQ(palette.autoHideAnimationMilliseconds, 0);
    EXPECT_EQ(palette.appearance, PaletteAppearance{});
    EXPECT_TRUE(palette.multipleDisplayRecordIDs.empty());
    const auto messages = capture.messages();
    // The lines come in the order the fields are read, not the order in which the record lists
    // them: the timing precedes the Dock behavior here.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].starts_with("Could not decode displayMode for palette " + kPaletteID + ": "));
    EXPECT_TRUE(messages[1].starts_with("Could not decode auto-hide timing at autoHideDelayMilliseconds: "));
    EXPECT_TRUE(messages[2].starts_with("Could not decode dockConflictBehavior for palette " + kPaletteID + ": "));
}

TEST(PaletteConfigurationCoding, HugeAndNonFiniteNumbersTakeTheirFallbacks) {
    LogCapture capture;
    // Values that do not fit an integer are treated as unreadable and take the field's fallback.
    // Values that are readable but out of range are clamped instead: the smallest 64-bit integer
    // becomes -1,000,000 and a margin of 1e308 becomes 64.
    const PaletteConfiguration palette = read(storedPalette(
        {{"runningApplicationSection", 1e300},
         {"runningApplicationLayoutStartPosition", std::numeric_limits<std::uint64_t>::max()},
         {"minimizedWindowSection", std::nan("")},
         {"autoHideAnimationMilliseconds", std::numeric_limits<double>::infinity()},
         {"runningApplicationPositions", PlistValue::dictionary({{"huge", std::numeric_limits<std::uint64_t>::max()},
                                                                 {"far", std::numeric_limits<std::int64_t>::min()}})},
         {"appearance", PlistValue::dictionary({{"iconSize", std::nan("")}, {"margin", 1e308}})}}));
    EXPECT_EQ(palette.runningApplicationSection, 1);
    EXPECT_EQ(palette.runningApplicationLayoutStartPosition, 1);
    EXPECT_FALSE(palette.minimizedWindowSection);
    EXPECT_EQ(palette.autoHideAnimationMilliseconds, 0);
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"far", -1'000'000}}));
    EXPECT_EQ(palette.appearance.iconSize, 64);
    EXPECT_EQ(palette.appearance.margin, 64);
    // The position that could not be read is kept aside in its stored form, while the clamped one
    // is an ordinary entry.
    EXPECT_EQ(palette.retainedStoredValues.runningApplicationPositions.size(), 1u);
    EXPECT_EQ(capture.messages().size(), 4u);
}

TEST(PaletteConfigurationCoding, RepairsAfterReading) {
    // The fifth item repeats the id of the first.
    const PlistValue items =
        PlistValue::array({storedItem(itemID(1), "app"), storedItem(itemID(2), "divider"), storedItem(itemID(3), "app"),
                           storedItem(itemID(4), "divider"), storedItem(itemID(1), "folder")});
    const PaletteConfiguration palette =
        read(storedPalette({{"items", items},
                            {"minimizedWindowSection", 5},
                            {"runningApplicationSection", 0},
                            {"runningApplicationLayoutStartPosition", -7},
                            {"runningApplicationOptionModifierAction", "quit"},
                            {"hideNotificationBadgesForBundleIdentifiers",
                             PlistValue::array({"Com.Example.Mail", "", "com.example.mail", "org.other"})},
                            {"runningApplicationPositions", PlistValue::dictionary({{"a", 3}, {"A", 4}})}}));
    // The first item with an id wins, so the app stays and the folder goes. The two remaining
    // dividers make three sections, the last of them empty, and the minimized section 5 is clamped
    // to 3.
    ASSERT_EQ(palette.items.size(), 4u);
    EXPECT_EQ(palette.items[0].kind, PaletteItemKind(PaletteItemKind::app));
    EXPECT_EQ(palette.minimizedWindowSection, 3);
    EXPECT_EQ(palette.runningApplicationSection, 1);
    EXPECT_EQ(palette.runningApplicationLayoutStartPosition, -1);
    // A readable action can still be refused for this field: "quit" gives hidePrevious, while
    // "hideOthers" below is accepted.
    EXPECT_EQ(palette.runningApplicationOptionModifierAction, RunningApplicationClickAction::hidePrevious);
    // The empty identifier and the later spelling of the same one are dropped, and the order of
    // the rest is kept.
    EXPECT_EQ(palette.hideNotificationBadgesForBundleIdentifiers,
              (std::vector<std::string>{"Com.Example.Mail", "org.other"}));
    // Keys that differ by letter case are one application, so a single entry is left.
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"A", 4}}));

    EXPECT_EQ(read(storedPalette({{"runningApplicationOptionModifierAction", "hideOthers"}}))
                  .runningApplicationOptionModifierAction,
              RunningApplicationClickAction::hideOthers);
    // The record has no items and therefore one section, so 9 becomes 1.
    EXPECT_EQ(read(storedPalette({{"runningApplicationSection", 9}})).runningApplicationSection, 1);
    EXPECT_EQ(read(storedPalette({{"autoHideDelayMilliseconds", 250}})).autoHideDelayMilliseconds, 250);
}

// The store, the model and each palette keep a copy of a palette; they hold one list of items
// until one of them changes it.
TEST(PaletteConfigurationCoding, CopiesOfAReadPaletteShareItsItemsUntilOneChangesThem) {
    const PaletteConfiguration palette =
        read(storedPalette({{"items", PlistValue::array({storedItem(itemID(1), "app"), storedItem(itemID(2), "divider"),
                                                         storedItem(itemID(3), "app")})}}));
    PaletteConfiguration copy = palette;
    // The sections are already in range and the ids distinct, so the clamp must not touch the
    // list. Taking write access without need would detach the copy from the shared buffer.
    copy.clampSectionsToItems();
    copy.name = "Renamed";
    EXPECT_TRUE(copy.items.sharesBufferWith(palette.items));

    PaletteConfiguration edited = copy;
    // Erasing gives the edited palette a list of its own. The merge then takes over that list by
    // sharing it, and the palette that was read still has its three items.
    edited.items.erase(edited.items.begin());
    copy.mergingEdits(palette, edited, palette.singleDisplayRecordID);
    EXPECT_TRUE(copy.items.sharesBufferWith(edited.items));
    EXPECT_EQ(palette.items.size(), 3u);
    EXPECT_EQ(read(encodePlist(palette)), palette);
}

TEST(PaletteConfigurationCoding, OneUnreadableItemCostsOnlyThatItemAndIsWrittenBack) {
    LogCapture capture;
    // The unknown kind makes the item unreadable. The other odd value, a position given as text,
    // has to come back unchanged too.
    const PlistValue future = PlistValue::dictionary({{"id", itemID(2)}, {"kind", "widget"}, {"savedPosition", "top"}});
    const PlistValue stored = storedPalette(
        {{"items", PlistValue::array({storedItem(itemID(1), "app"), future, storedItem(itemID(3), "divider")})},
         {"runningApplicationSection", 2}});
    const PaletteConfiguration palette = read(stored);
    ASSERT_EQ(palette.items.size(), 2u);
    // The app and the divider that remain make two sections, so section 2 is still valid after the
    // skip.
    EXPECT_EQ(palette.runningApplicationSection, 2);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(capture.messages()[0].starts_with("Skipping unreadable PaletteItem at items.Index 1: "));

    const PlistValue written = encodePlist(palette);
    const PlistArray& items = *written.find("items")->asArray();
    ASSERT_EQ(items.size(), 3u);
    // The retained item returns to its old index, between its two neighbours, and not at the end
    // of the list.
    EXPECT_EQ(items[1], future);
    // Equality includes the retained values, so this also shows that the second read set the same
    // item aside again.
    EXPECT_EQ(read(written), palette);
}

TEST(PaletteConfigurationCoding, OneUnreadableSavedApplicationCostsOnlyItsOwnEntryAndIsWrittenBack) {
    LogCapture capture;
    // The entry has no localizedName, and that makes it unreadable.
    const PlistValue broken = PlistValue::dictionary({{"bundleIdentifier", "com.example.broken"}});
    const PlistValue stored = storedPalette(
        {{"runningApplicationClaimMetadata",
          PlistValue::dictionary({{"com.example.mail", PlistValue::dictionary({{"bundleIdentifier", "com.example.mail"},
                                                                               {"localizedName", "Mail"}})},
                                  {"com.example.broken", broken}})}});
    const PaletteConfiguration palette = read(stored);
    EXPECT_EQ(palette.runningApplicationClaimMetadata,
              (ClaimMetadata{{"com.example.mail", {"com.example.mail", "Mail", std::nullopt}}}));
    // Asks for the lines of the storage category, so lines logged under other categories do not
    // count.
    ASSERT_EQ(capture.messages("storage").size(), 1u);
    EXPECT_TRUE(capture.messages("storage")[0].starts_with(
        "Skipping unreadable SavedApplicationDescriptor at runningApplicationClaimMetadata.com.example.broken: "));

    const PlistValue written = encodePlist(palette);
    EXPECT_EQ(*written.find("runningApplicationClaimMetadata")->asDictionary()->find("com.example.broken"), broken);
    EXPECT_EQ(read(written), palette);
}

TEST(PaletteConfigurationCoding, UnreadableListAndMapElementsSurviveAWrite) {
    LogCapture capture;
    const PlistValue badPlacement = PlistValue("left");
    // Five elements are unreadable: the number 7, the dictionary in place of an identifier, the
    // fractional position 2.5, the empty resolution key and the placement stored as text. Each
    // belongs to a collection whose other elements must still be read.
    const PlistValue stored = storedPalette(
        {{"excludedRunningApplicationBundleIdentifiers", PlistValue::array({"com.a", 7, "com.b"})},
         {"includedRunningApplicationBundleIdentifiers", PlistValue::array({PlistValue::dictionary()})},
         {"runningApplicationPositions", PlistValue::dictionary({{"com.a", 2}, {"com.b", 2.5}})},
         {"placements", PlistValue::dictionary({{"1440x900@2x", PlistValue::dictionary({{"anchor", "center"}})},
                                                {"", PlistValue::dictionary()},
                                                {"800x600@1x", badPlacement}})}});
    const PaletteConfiguration palette = read(stored);
    EXPECT_EQ(palette.excludedRunningApplicationBundleIdentifiers, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_TRUE(palette.includedRunningApplicationBundleIdentifiers.empty());
    EXPECT_EQ(palette.runningApplicationPositions, (ApplicationPositions{{"com.a", 2}}));
    EXPECT_EQ(palette.placements.size(), 1u);
    EXPECT_EQ(capture.messages().size(), 5u);

    const PlistValue written = encodePlist(palette);
    // In a list the retained value goes back to its index, so 7 again stands between the two
    // identifiers. In a map it goes back under its key.
    EXPECT_EQ(*written.find("excludedRunningApplicationBundleIdentifiers"), PlistValue::array({"com.a", 7, "com.b"}));
    EXPECT_EQ(*written.find("includedRunningApplicationBundleIdentifiers"),
              PlistValue::array({PlistValue::dictionary()}));
    EXPECT_EQ(*written.find("runningApplicationPositions")->find("com.b"), PlistValue(2.5));
    EXPECT_EQ(*written.find("placements")->find("800x600@1x"), badPlacement);
    EXPECT_EQ(read(written), palette);
}

TEST(PaletteConfigurationCoding, UnreadableDisplayOverridesSurviveUnlessReplaced) {
    LogCapture capture;
    // The overrides are text here, so the entry cannot be decoded and is retained in its stored
    // form.
    const PlistValue future = PlistValue::dictionary({{"overrides", "from a newer version"}});
    PaletteConfiguration palette =
        read(storedPalette({{"displayConfigurations", PlistValue::dictionary({{kDisplayB, future}})}}));
    EXPECT_TRUE(palette.displayConfigurations.empty());
    EXPECT_EQ(*encodePlist(palette).find("displayConfigurations")->find(kDisplayB), future);

    // A real entry under the same key takes precedence on writing. Otherwise the retained value
    // would overwrite what the user has set since.
    palette.displayConfigurations.emplace(kDisplayB, PaletteDisplayConfiguration{});
    EXPECT_EQ(*encodePlist(palette).find("displayConfigurations")->find(kDisplayB),
              encodePlist(PaletteDisplayConfiguration{}));
}

TEST(PaletteConfigurationCoding, OptionalFieldsAreLeftOutWhenNone) {
    PaletteConfiguration palette = read(storedPalette());
    const PlistValue written = encodePlist(palette);
    EXPECT_FALSE(written.find("minimizedWindowSection"));
    EXPECT_FALSE(written.find("relativePlacement"));
    EXPECT_FALSE(written.find("minimizedWindowAnimation"));
    // Counts the keys written when the three optional fields are unset. A new stored field changes
    // this number, and the last index below with it.
    EXPECT_EQ(written.asDictionary()->size(), 56u);
    // The key order is part of the written form, so the first and last keys are pinned.
    EXPECT_EQ(written.asDictionary()->entryAt(0).first, "id");
    EXPECT_EQ(written.asDictionary()->entryAt(55).first, "placements");
}

// Gives values to the optional fields and the collections that a new palette leaves empty, so a
// field lost in writing or reading shows up as an inequality.
TEST(PaletteConfigurationCoding, AFullRecordRoundTrips) {
    PaletteConfiguration palette = PaletteConfiguration::makeNew("Round trip", uuidFromString(kDisplayA));
    palette.displayMode = PaletteDisplayMode::multipleDisplays;
    palette.multipleDisplayRecordIDs = {uuidFromString(kDisplayA), uuidFromString(kDisplayB)};
    palette.displayConfigurations.emplace(kDisplayB, PaletteDisplayConfiguration::withOverriddenAttributes(
                                                         palette.displaySettings(), palette.varyByDisplay));
    palette.relativePlacement = PaletteRelativePlacement{PaletteAnchor::free, 0.25, PaletteAnchor::center};
    palette.minimizedWindowAnimation = MinimizedWindowAnimation::genie;
    palette.items = {PaletteItem::makeDivider(uuidNumber(1))};
    palette.minimizedWindowSection = 2;
    palette.runningApplicationPositions = {{"com.example", -3}};
    palette.runningApplicationClaimMetadata.emplace(
        "com.example", SavedApplicationDescriptor{"com.example", "Example", Url::fileURL("/Applications/Example.app")});
    palette.deferredRunningApplicationClaimExclusions["customAppId:eA=="] = {"com.other"};
    palette.placements.emplace(ResolutionKey(1920, 1080, 1),
                               PalettePlacement{PaletteAnchor::cornerMin, 0, std::nullopt});
    palette.dockConflictBehavior = PaletteDockConflictBehavior::autoHide;
    palette.dockConflictTrigger = PaletteDockConflictTrigger::sameDisplay;
    const PlistValue written = encodePlist(palette);
    // The stored words differ from the enumerators' names. Existing records depend on them, so
    // renaming an enumerator must not change the text.
    EXPECT_EQ(*written.find("dockConflictBehavior"), PlistValue("auto-hide"));
    EXPECT_EQ(*written.find("dockConflictTrigger"), PlistValue("same display"));
    EXPECT_EQ(read(written), palette);
}

// Equality ---------------------------------------------------------------------------------------

PaletteConfiguration palette() {
    PaletteConfiguration made =
        PaletteConfiguration::makeNew("Work", uuidFromString("11111111-0000-0000-0000-000000000000"));
    // makeNew gives each palette a new id, so a fixed one has to be set for two calls to compare
    // equal. The lists below hold two elements so that a test can swap them.
    made.id = uuidFromString("44444444-0000-0000-0000-000000000000");
    made.items = {PaletteItem::makeDivider(uuidFromString("22222222-0000-0000-0000-000000000000")),
                  PaletteItem::makeTrash(uuidFromString("33333333-0000-0000-0000-000000000000"))};
    made.hideNotificationBadgesForBundleIdentifiers = {"a.one", "a.two"};
    made.includedRunningApplicationBundleIdentifiers = {"b.one", "b.two"};
    made.excludedRunningApplicationBundleIdentifiers = {"c.one", "c.two"};
    return made;
}

// Each case changes one field of a fresh palette and expects inequality, so a field left out of
// the comparison is caught by its case.
TEST(PaletteConfigurationEquality, EveryKindOfFieldCounts) {
    struct Case {
        const char* name;
        std::function<void(PaletteConfiguration&)> change;
    };
    const Case cases[] = {
        {"claim metadata",
         [](auto& c) {
             c.runningApplicationClaimMetadata["a.b"] = {"a.b", "AB", std::nullopt};
         }},
        {"deferred exclusions", [](auto& c) { c.deferredRunningApplicationClaimExclusions["a.b"] = {"x"}; }},
        {"schema version", [](auto& c) { c.schemaVersion = 1; }},
        {"item order", [](auto& c) { std::ranges::reverse(c.items.edit()); }},
        {"badge list order",
         [](auto& c) {
             std::swap(c.hideNotificationBadgesForBundleIdentifiers[0],
                       c.hideNotificationBadgesForBundleIdentifiers[1]);
         }},
        {"included list order",
         [](auto& c) {
             std::swap(c.includedRunningApplicationBundleIdentifiers[0],
                       c.includedRunningApplicationBundleIdentifiers[1]);
         }},
        {"excluded list order",
         [](auto& c) {
             std::swap(c.excludedRunningApplicationBundleIdentifiers[0],
                       c.excludedRunningApplicationBundleIdentifiers[1]);
         }},
        {"minimized section present", [](auto& c) { c.minimizedWindowSection = 1; }},
        {"name case", [](auto& c) { c.name = "work"; }},
        {"display overrides", [](auto& c) { c.displayConfigurations["X"] = PaletteDisplayConfiguration{}; }},
        {"placements", [](auto& c) { c.placements.emplace(ResolutionKey(800, 600, 1), PalettePlacement{}); }},
        {"appearance", [](auto& c) { c.appearance.iconSize += 1; }},
        {"retained items",
         [](auto& c) {
             // Values set aside while reading count as well. Without them, two palettes that would
             // be written differently could compare equal.
             c.retainedStoredValues.items.push_back({0, PlistValue("x")});
         }},
    };
    for (const Case& test : cases) {
        // Adds the case's name to a failure message, since the cases share the same assertions.
        SCOPED_TRACE(test.name);
        PaletteConfiguration changed = palette();
        test.change(changed);
        EXPECT_NE(changed, palette());
        // Guards against a comparison that reports inequality no matter what it is given.
        EXPECT_EQ(changed, changed);
    }
}

TEST(PaletteConfigurationEquality, SetsIgnoreInsertionOrderAndNamesCompareCanonically) {
    PaletteConfiguration first = palette();
    PaletteConfiguration second = palette();
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    first.multipleDisplayRecordIDs = {a, b};
    second.multipleDisplayRecordIDs = {b, a};
    first.varyByDisplay = {PaletteDisplayAttribute::size, PaletteDisplayAttribute::layer};
    second.varyByDisplay = {PaletteDisplayAttribute::layer, PaletteDisplayAttribute::size};
    // One name uses the composed letter and the other a plain e with a combining accent. The bytes
    // differ, but the names are canonically equivalent and must compare equal.
    first.name = "Caf\u00E9";
    second.name = "Cafe\u0301";
    EXPECT_EQ(first, second);
}

// Removing the single display while several are targeted must promote another one, and the lowest
// identifier is chosen so that the result does not depend on insertion order.
TEST(PaletteConfigurationEquality, RemovedSingleTargetIsReplacedInIdentifierOrder) {
    struct Case {
        const char* lower;
        const char* higher;
    };
    // The single display starts with 11. In the first case both candidates sort above it and in
    // the second both below, so the choice is the lowest one left and not the next after the
    // removed one. The first pair also puts a digit before a letter.
    const Case cases[] = {{"9F000000-0000-0000-0000-000000000000", "A0000000-0000-0000-0000-000000000000"},
                          {"0A000000-0000-0000-0000-000000000000", "0B000000-0000-0000-0000-000000000000"}};
    for (const Case& test : cases) {
        PaletteConfiguration c = palette();
        const Uuid single = c.singleDisplayRecordID;
        c.displayMode = PaletteDisplayMode::multipleDisplays;
        // The higher identifier is inserted first, so taking the first one inserted would give the
        // wrong display.
        c.multipleDisplayRecordIDs = {uuidFromString(test.higher), single, uuidFromString(test.lower)};
        c.removeDisplay(single);
        EXPECT_EQ(c.singleDisplayRecordID, uuidFromString(test.lower));

        // The removed display is not the single one this time, so the single display must stay
        // where it is.
        c.removeDisplay(uuidFromString(test.higher));
        EXPECT_EQ(c.singleDisplayRecordID, uuidFromString(test.lower));
    }
}

// New palettes -----------------------------------------------------------------------------------

TEST(NewPalette, HasEveryDefault) {
    const Uuid display = uuidFromString("AAAAAAAA-0000-0000-0000-000000000001");
    // The name is longer than the limit, which shows that a new palette cuts it to 80 characters
    // just as reading does.
    const PaletteConfiguration palette = PaletteConfiguration::makeNew(std::string(120, 'p'), display);
    EXPECT_EQ(palette.name, std::string(80, 'p'));
    EXPECT_FALSE(palette.id.isNil());
    EXPECT_NE(palette.id, PaletteConfiguration::makeNew("other", display).id);
    // A new palette targets just the display it was made for.
    EXPECT_EQ(palette.targetDisplayRecordIDs(), std::set<Uuid>{display});
    EXPECT_EQ(palette.edge, PaletteEdge::bottom);
    EXPECT_EQ(palette.anchor, PaletteGrowthAnchor::center);
    EXPECT_EQ(palette.visibility, PaletteVisibility::show);
    EXPECT_EQ(palette.appearance, PaletteAppearance::defaultPreset());
    EXPECT_EQ(palette.varyByDisplay, defaultVaryingAttributes());
    EXPECT_TRUE(palette.items.empty());
    EXPECT_EQ(palette.schemaVersion, 2);
}

} // namespace
} // namespace zelmar
