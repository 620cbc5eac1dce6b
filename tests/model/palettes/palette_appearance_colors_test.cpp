/*
 * Pins how a palette's stored colour choices become concrete colours. The accent comes from the
 * system or from a chosen entry, while the glass tint and the custom name colour are read from
 * archived data. Data that cannot be read gives a fallback without an error or a log line: half
 * the accent for the tint, white for the name. A fixed SystemColors value keeps the results
 * independent of the machine's own settings.
 */
#include <limits>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"
#include "model/palettes/palette_appearance.h"

namespace zelmar {
namespace {

// Orange accent in light appearance.
const SystemColors kFixedSystem{Appearance::aqua, AccentColor::orange};

TEST(AppearanceColors, AccentFollowsTheSystemOrTheChoice) {
    const SystemColors system = kFixedSystem;
    PaletteAppearance appearance;
    EXPECT_EQ(appearance.resolvedAccentColor(system), system.controlAccentColor());
    // The chosen accent has no effect while matching the system is on, so the flag is cleared
    // first.
    appearance.accentColorMatchSystem = false;
    appearance.accentColor = AccentColorChoice::graphite;
    // Graphite has no system colour of the same name and maps to gray.
    EXPECT_EQ(appearance.resolvedAccentColor(system), system.systemColor(SystemColor::gray));
    appearance.accentColor = AccentColorChoice::pink;
    EXPECT_EQ(appearance.resolvedAccentColor(system), system.systemColor(SystemColor::pink));
}

TEST(AppearanceColors, EachAccentChoiceHasItsSystemColour) {
    const SystemColors system = kFixedSystem;
    const std::pair<AccentColorChoice, SystemColor> table[] = {
        {AccentColorChoice::blue, SystemColor::blue},     {AccentColorChoice::purple, SystemColor::purple},
        {AccentColorChoice::pink, SystemColor::pink},     {AccentColorChoice::red, SystemColor::red},
        {AccentColorChoice::orange, SystemColor::orange}, {AccentColorChoice::yellow, SystemColor::yellow},
        {AccentColorChoice::green, SystemColor::green},   {AccentColorChoice::graphite, SystemColor::gray}};
    for (const auto& [choice, expected] : table) {
        // The raw value names the failing choice, since the loop runs the same check for all of
        // them.
        EXPECT_EQ(systemColor(choice, system), system.systemColor(expected)) << rawValue(choice);
    }
}

TEST(AppearanceColors, TintReadsBackOrFallsBackToHalfTheAccent) {
    const SystemColors system = kFixedSystem;
    PaletteAppearance appearance;
    // The fallback keeps the accent's components and replaces its alpha with 0.5.
    Color halfAccent = system.controlAccentColor();
    halfAccent.alpha = 0.5;
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);
    // Three kinds of unusable tint lead to the same fallback: none set, empty data, and bytes that
    // form no archive.
    appearance.glassTintColor = CodableColor{};
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);
    appearance.glassTintColor = CodableColor{{1, 2, 3}};
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);

    // An alpha of 0.75 shows that the stored opacity is returned, not the 0.5 of the fallback.
    const Color teal{0, 0.5, 0.5, 0.75};
    appearance.glassTintColor = CodableColor::archive(teal);
    EXPECT_FALSE(appearance.glassTintColor->archivedData.empty());
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), teal);
}

TEST(AppearanceColors, ForeignArchivesFallBackSilently) {
    const SystemColors system = kFixedSystem;
    const LogCapture capture;
    PaletteAppearance appearance;
    // A binary property list that is a keyed archive of no colour at all.
    const PlistValue foreign = PlistValue::dictionary({{"$archiver", "NSKeyedArchiver"}, {"$top", "text"}});
    // The bytes parse as a valid property list, so this reaches a later step than the three loose
    // bytes above: the content is well formed but holds no colour.
    appearance.glassTintColor = CodableColor{*writePlist(foreign, PlistFormat::binary)};
    appearance.nameTextCustomColor = appearance.glassTintColor;
    Color halfAccent = system.controlAccentColor();
    halfAccent.alpha = 0.5;
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);
    EXPECT_EQ(appearance.resolvedNameTextCustomColor(), (Color{1, 1, 1, 1}));
    // A low but valid alpha must come back unchanged and not be taken for a missing tint.
    const Color faint{0.1, 0.2, 0.3, 0.2};
    appearance.glassTintColor = CodableColor::archive(faint);
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), faint);
    EXPECT_TRUE(capture.messages().empty());
}

TEST(AppearanceColors, CustomNameColourDefaultsToWhite) {
    PaletteAppearance appearance;
    EXPECT_EQ(appearance.resolvedNameTextCustomColor(), (Color{1, 1, 1, 1}));
    appearance.nameTextCustomColor = CodableColor::archive(Color{0.2, 0.3, 0.4, 1});
    EXPECT_EQ(appearance.resolvedNameTextCustomColor(), (Color{0.2, 0.3, 0.4, 1}));
}

TEST(CodableColor, ArchiveFailureGivesEmptyData) {
    // NaN in a component cannot be archived. The failure shows as empty data, which the tint
    // lookup then treats as no colour.
    EXPECT_TRUE(CodableColor::archive(Color{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1}).archivedData.empty());
    const CodableColor stored = CodableColor::archive(Color{1, 0, 0, 1});
    EXPECT_EQ(decodePlist<CodableColor>(encodePlist(stored)), stored);
    // Decoding the wrapper is strict: a missing or wrongly typed archivedData throws, whereas bad
    // bytes inside it surface later, when the colour is resolved.
    EXPECT_THROW(decodePlist<CodableColor>(PlistValue::dictionary()), DecodingError);
    EXPECT_THROW(decodePlist<CodableColor>(PlistValue::dictionary({{"archivedData", 4}})), DecodingError);
}

} // namespace
} // namespace zelmar
