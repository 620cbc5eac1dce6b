/*
 * Checks the naming rules, sort order and stored form of appearance presets, and how an appearance
 * is matched to a preset in the menu. The name tests run under a fixed locale and treat an empty
 * result from nameValidationMessage as no complaint. The selection tests pass the built-in
 * appearances and the saved presets to one matching function and check which of them takes
 * precedence.
 */
#include "model/palettes/appearance_preset.h"

#include <gtest/gtest.h>

#include "foundation/text/text.h"
#include "support/uuids.h"

namespace zelmar {
namespace {

using Selection = AppearancePresetSelection;

// Presets share one identifier unless a test passes its own, which it must do when the identifier
// affects the result.
AppearancePreset preset(std::string name, PaletteAppearance appearance = {},
                        std::string_view id = "11111111-0000-0000-0000-000000000000") {
    return AppearancePreset{test_support::uuidFromString(id), std::move(name), appearance};
}

// Holds the locale for the length of a test, so that name comparison does not depend on the
// machine's settings.
struct PresetNames : testing::Test {
    ScopedLocale locale{"en_US"};
};

TEST_F(PresetNames, LengthIsCheckedAfterTrimmingAndBeforeDuplicates) {
    const std::string eighty(80, 'n');
    // The name has 81 characters and is also a duplicate. The length message shows that length is
    // checked first.
    EXPECT_EQ(AppearancePreset::nameValidationMessage(eighty + "n", {preset(eighty + "n")}),
              "Appearance preset names cannot exceed 80 characters, including spaces.");
    // Surrounding spaces and the line break are trimmed before counting, which leaves exactly 80
    // characters.
    EXPECT_EQ(AppearancePreset::nameValidationMessage("  " + eighty + "\n ", {}), std::nullopt);
    // A blank name gets no message, so an empty result does not prove that there is a usable name.
    EXPECT_EQ(AppearancePreset::nameValidationMessage("   ", {}), std::nullopt);
    EXPECT_EQ(AppearancePreset::nameValidationMessage(std::string(10'000, ' ') + "x", {}), std::nullopt);
}

TEST_F(PresetNames, ReservedAndDuplicateNames) {
    // Case, accents and outer spaces are ignored when comparing with reserved names. The c in the
    // third name is written as an escape because a hex escape takes in all hex digits that follow,
    // and a plain c would become part of it.
    for (const char* name : {"default", "APP SWITCHER", "D\xC3\xB6\x63k", " Custom "}) {
        SCOPED_TRACE(name);
        const auto message = AppearancePreset::nameValidationMessage(name, {});
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->ends_with("\u201D is reserved by the Appearance Preset menu."));
    }
    EXPECT_EQ(AppearancePreset::nameValidationMessage(" Custom ", {}),
              "\u201C"
              "Custom\u201D is reserved by the Appearance Preset menu.");
    // The name is both reserved and taken, and the reserved message wins.
    EXPECT_EQ(AppearancePreset::nameValidationMessage("Dock", {preset("dock")}),
              "\u201C"
              "Dock\u201D is reserved by the Appearance Preset menu.");
    // The first preset has a combining diaeresis on its g; marks and case are both ignored when
    // looking for duplicates.
    EXPECT_EQ(AppearancePreset::nameValidationMessage("night", {preset("Nig\xCC\x88ht"), preset("Night")}),
              "An appearance preset named \u201Cnight\u201D already exists.");
    EXPECT_EQ(AppearancePreset::nameValidationMessage("Morning", {preset("Night")}), std::nullopt);
}

TEST_F(PresetNames, StoredNamesCompareAsStoredAndAnEmojiCountsOnce) {
    // The typed name is trimmed but the stored one is not, so the trailing space in the stored
    // name keeps the two apart.
    EXPECT_EQ(AppearancePreset::nameValidationMessage("Ocean", {preset("Ocean ")}), std::nullopt);
    // Here the typed name loses its trailing space, and the message quotes the trimmed form.
    EXPECT_EQ(AppearancePreset::nameValidationMessage("Oc\u00E9an ", {preset("Ocean")}),
              "An appearance preset named \u201COc\u00E9an\u201D already exists.");
    EXPECT_EQ(AppearancePreset::nameValidationMessage("Ocean 2", {preset("Ocean")}), std::nullopt);
    EXPECT_EQ(AppearancePreset::nameValidationMessage("  D\u00F6ck ", {}),
              "\u201CD\u00F6ck\u201D is reserved by the Appearance Preset menu.");

    // A family: four people joined by three zero-width joiners, one character.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    // Adding the family makes 80 characters, which is allowed, although it consists of seven code
    // points. One more letter makes 81 and is refused.
    const std::string seventyNine(79, 'e');
    EXPECT_EQ(AppearancePreset::nameValidationMessage(seventyNine + family, {}), std::nullopt);
    EXPECT_TRUE(AppearancePreset::isValidlyNamed(preset(seventyNine + family)));
    EXPECT_EQ(AppearancePreset::nameValidationMessage(seventyNine + "e" + family, {}),
              "Appearance preset names cannot exceed 80 characters, including spaces.");
}

TEST_F(PresetNames, NextDefaultNameSkipsTakenNumbers) {
    EXPECT_EQ(AppearancePreset::nextDefaultName({}), "My Appearance Preset 1");
    // The second name is in lowercase and still counts as taken, so the next free number is 3.
    EXPECT_EQ(AppearancePreset::nextDefaultName({preset("My Appearance Preset 1"), preset("my appearance preset 2")}),
              "My Appearance Preset 3");
}

// Plain text order would put 10 before 2. The identifiers run the other way round, so they cannot
// produce the expected order by accident; they decide only between equal names, as with twin.
TEST_F(PresetNames, DisplayOrderIsNumericThenByIdentifier) {
    const AppearancePreset two = preset("Preset 2", {}, "22222222-0000-0000-0000-000000000000");
    const AppearancePreset ten = preset("Preset 10", {}, "11111111-0000-0000-0000-000000000000");
    EXPECT_TRUE(AppearancePreset::displayOrder(two, ten));
    EXPECT_FALSE(AppearancePreset::displayOrder(ten, two));
    const AppearancePreset twin = preset("Preset 2", {}, "00000000-0000-0000-0000-000000000001");
    EXPECT_TRUE(AppearancePreset::displayOrder(twin, two));
}

TEST(AppearancePresetStoredForm, EveryKeyIsRequired) {
    const AppearancePreset original = preset("Night", PaletteAppearance::dockPreset(48));
    const PlistValue stored = encodePlist(original);
    EXPECT_EQ(stored.asDictionary()->keys(), (std::vector<std::string>{"id", "name", "appearance"}));
    EXPECT_EQ(decodePlist<AppearancePreset>(stored), original);
    // Each round starts from a fresh copy of the complete form, so exactly one key is missing at a
    // time.
    for (const char* key : {"id", "name", "appearance"}) {
        PlistValue missing = stored;
        missing.asDictionary()->erase(key);
        EXPECT_THROW(decodePlist<AppearancePreset>(missing), DecodingError) << key;
    }
    PlistValue badAppearance = stored;
    badAppearance.set("appearance", "glass");
    EXPECT_THROW(decodePlist<AppearancePreset>(badAppearance), DecodingError);
}

struct SelectionFixture : testing::Test {
    PaletteAppearance standard = PaletteAppearance::defaultPreset();
    PaletteAppearance switcher = PaletteAppearance::appSwitcherPreset();
    PaletteAppearance dock = PaletteAppearance::dockPreset(64);

    // Without withDock there is no Dock appearance to match against, which is passed as an empty
    // optional.
    Selection match(const PaletteAppearance& appearance, const std::vector<AppearancePreset>& presets = {},
                    bool withDock = true) {
        return Selection::matching(appearance, standard, switcher, withDock ? std::optional(dock) : std::nullopt,
                                   presets);
    }
};

// A built-in preset comes before a saved one with the same appearance. When the Dock appearance is
// not available, the same values fall through to a saved preset, or to custom if there is none.
TEST_F(SelectionFixture, ExactMatchesComeFirst) {
    const AppearancePreset saved = preset("Saved", standard);
    EXPECT_EQ(match(standard, {saved}), Selection::defaultAppearancePreset());
    EXPECT_EQ(match(dock), Selection::dockAppearancePreset());
    EXPECT_EQ(match(dock, {}, false), Selection::customAppearance());
    const AppearancePreset dockish = preset("Dockish", dock, "44444444-0000-0000-0000-000000000000");
    EXPECT_EQ(match(dock, {dockish}, false), Selection::savedAppearancePreset(dockish.id));
}

TEST_F(SelectionFixture, IconSizeAloneDoesNotMakeACustomAppearance) {
    PaletteAppearance resized = switcher;
    resized.iconSize = 100;
    EXPECT_EQ(match(resized), Selection::appSwitcherAppearancePreset());
    // An exact saved match beats a built-in one that differs in icon size, so the exact comparison
    // has to cover the saved presets before sizes are ignored.
    const AppearancePreset exact = preset("Exact", resized, "33333333-0000-0000-0000-000000000000");
    EXPECT_EQ(match(resized, {exact}), Selection::savedAppearancePreset(exact.id));

    PaletteAppearance huge = standard;
    // The tolerance is not unlimited: at size 300 the default appearance counts as custom.
    huge.iconSize = 300;
    EXPECT_EQ(match(huge), Selection::customAppearance());
}

TEST(AppearancePresetSelection, LeavingCustomAndHashing) {
    // True for a change from custom to something else; staying on custom or moving to it does not
    // count.
    EXPECT_TRUE(Selection::leavesCustomAppearance(Selection::customAppearance(), Selection::dockAppearancePreset()));
    EXPECT_FALSE(Selection::leavesCustomAppearance(Selection::customAppearance(), Selection::customAppearance()));
    EXPECT_FALSE(Selection::leavesCustomAppearance(Selection::dockAppearancePreset(), Selection::customAppearance()));
    const Uuid a = *Uuid::fromString("11111111-0000-0000-0000-000000000000");
    EXPECT_EQ(Selection::savedAppearancePreset(a), Selection::savedAppearancePreset(a));
    EXPECT_NE(Selection::savedAppearancePreset(a), Selection::savedAppearancePreset(Uuid::random()));
    // Equal selections must have equal hashes, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<Selection>()(Selection::savedAppearancePreset(a)),
              std::hash<Selection>()(Selection::savedAppearancePreset(a)));
}

} // namespace
} // namespace zelmar
