/*
 * Decodes PaletteAppearance values from property lists, encodes them back, and checks the colours,
 * presets and sizing rules computed from them. Decoding draws one line that many tests rely on: a
 * finite number out of range moves to the nearest bound, while an unusable value gives way to the
 * field default without a log message. Later tests skip decoding and set fields directly, then
 * call the setters, preset builders and resolvers. Padding matters to several of them, because it
 * limits how far spacing may go below zero.
 */
#include "model/palettes/palette_appearance.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"
#include "foundation/plist/property_list.h"

namespace zelmar {
namespace {

// Builds the dictionary and decodes it in one step, so that clamping and fallback are exercised on
// stored values rather than on fields assigned in C++.
PaletteAppearance read(std::initializer_list<PlistDictionary::Entry> entries) {
    return decodePlist<PaletteAppearance>(PlistValue::dictionary(entries));
}

TEST(PaletteAppearance, EmptyDictionaryReadsAsTheFieldDefaults) {
    // The capture has to exist before the decode, since it can only collect messages logged during
    // its lifetime.
    LogCapture capture;
    const PaletteAppearance appearance = read({});
    EXPECT_EQ(appearance, PaletteAppearance{});
    EXPECT_EQ(appearance.material, PaletteMaterial::matchSystem);
    EXPECT_EQ(appearance.iconSize, 64);
    EXPECT_EQ(appearance.nameTextWeight, NameTextWeight::bold);
    EXPECT_TRUE(capture.messages().empty());
    // A root value that is not a dictionary is an error and throws. This differs from a bad value
    // under a known key, which is replaced by the default.
    EXPECT_THROW(decodePlist<PaletteAppearance>(PlistValue("glass")), DecodingError);
}

TEST(PaletteAppearance, UnreadableValuesFallBackSilently) {
    LogCapture capture;
    // Each entry is unreadable in its own way: an unknown name, a number where a name belongs,
    // text where a flag belongs, and a colour whose archive is plain text. One bad entry must not
    // stop the others from falling back, so the whole result is compared with a default object.
    const PaletteAppearance appearance = read({{"material", "plaid"},
                                               {"cornerStyle", 3},
                                               {"nameTextWeight", "heavy"},
                                               {"showNames", "no"},
                                               {"glassTintColor", PlistValue::dictionary({{"archivedData", "%%"}})},
                                               {"accentColor", "Blue"}});
    EXPECT_EQ(appearance, PaletteAppearance{});
    EXPECT_TRUE(capture.messages().empty());
}

// One stored entry with the field it should land in. The member pointer lets a single test body
// read whichever double field the row is about, so the key in stored and the member in field must
// name the same setting.
struct RangeCase {
    const char* name;
    PlistDictionary::Entry stored;
    double PaletteAppearance::*field;
    double expected;
};

class PaletteAppearanceRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(PaletteAppearanceRanges, ClampOrFallBack) {
    const PaletteAppearance appearance = read({GetParam().stored});
    EXPECT_EQ(appearance.*(GetParam().field), GetParam().expected);
    // Negative zero compares equal to zero, so the equality check above would let it through. The
    // sign bit is tested separately for rows that expect 0, such as padding -2 and glass amount
    // -1.
    EXPECT_FALSE(std::signbit(appearance.*(GetParam().field)) && GetParam().expected == 0);
}

// Inside this namespace the unqualified name refers to this constant and hides the C library
// function, which is why calls to the function are written as std::nan.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Finite values clamp: 1e308 is huge but finite, so margin becomes 64. NaN and infinity fall back
// instead: an iconSize of minus infinity gives the default 64, not the lower bound 16. The text
// size 30 is stored as an integer and must still be read into a double before it clamps to 24. The
// row names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteAppearanceRanges,
    testing::Values(
        RangeCase{"magnificationZero", {"magnificationAmount", 0}, &PaletteAppearance::magnificationAmount, 0.01},
        RangeCase{"magnificationSeven", {"magnificationAmount", 7}, &PaletteAppearance::magnificationAmount, 1},
        RangeCase{"magnificationNaN", {"magnificationAmount", nan}, &PaletteAppearance::magnificationAmount, 0.5},
        RangeCase{"iconSizeSmall", {"iconSize", 8}, &PaletteAppearance::iconSize, 16},
        RangeCase{"iconSizeLarge", {"iconSize", 1000}, &PaletteAppearance::iconSize, 256},
        RangeCase{"iconSizeInfinite", {"iconSize", -infinity}, &PaletteAppearance::iconSize, 64},
        RangeCase{"paddingNegative", {"iconPadding", -2}, &PaletteAppearance::iconPadding, 0},
        RangeCase{"paddingLarge", {"iconPadding", 100}, &PaletteAppearance::iconPadding, 64},
        RangeCase{"textSizeInteger", {"nameTextSize", 30}, &PaletteAppearance::nameTextSize, 24},
        RangeCase{"marginHuge", {"margin", 1e308}, &PaletteAppearance::margin, 64},
        RangeCase{"percentNaN", {"cornerRadiusPercent", nan}, &PaletteAppearance::cornerRadiusPercent, 15},
        RangeCase{"glassAmount", {"liquidGlassOverrideAmount", -1}, &PaletteAppearance::liquidGlassOverrideAmount, 0}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(PaletteAppearance, LineLimitAndSpacingClamps) {
    EXPECT_EQ(read({{"nameLineLimit", 0}}).nameLineLimit, 1);
    EXPECT_EQ(read({{"nameLineLimit", -3}}).nameLineLimit, 1);
    EXPECT_EQ(read({{"nameLineLimit", 9}}).nameLineLimit, 5);
    // A fractional count is not rounded or cut to a whole number: 2.5 gives 1, neither 2 nor 3.
    EXPECT_EQ(read({{"nameLineLimit", 2.5}}).nameLineLimit, 1);
    // The lower bound of spacing is the negated padding from the same dictionary, so padding 5
    // turns -9 into -5. Spacing can therefore only be clamped once the padding is known.
    EXPECT_EQ(read({{"iconPadding", 5}, {"iconSpacing", -9}}).iconSpacing, -5);
    // With padding 0 the lowest spacing is 0 as well. A stored -0.0 must come out as positive
    // zero, which the equality check cannot tell apart and the sign check can.
    const PaletteAppearance zero = read({{"iconPadding", 0}, {"iconSpacing", -0.0}});
    EXPECT_EQ(zero.iconSpacing, 0);
    EXPECT_FALSE(std::signbit(zero.iconSpacing));
}

TEST(PaletteAppearance, ColoursAreWrittenOnlyWhenPresentAndCompareByBytes) {
    PaletteAppearance appearance;
    // An absent colour leaves no key behind in the encoded dictionary.
    EXPECT_FALSE(encodePlist(appearance).find("glassTintColor"));
    EXPECT_EQ(decodePlist<PaletteAppearance>(encodePlist(appearance)), appearance);

    // These bytes are not a readable colour archive, yet they must survive the round trip
    // unchanged. Encoding and equality work on the raw bytes and do not need to decode the colour.
    appearance.glassTintColor = CodableColor{{1, 2, 3}};
    appearance.nameTextCustomColor = CodableColor{{4}};
    appearance.material = PaletteMaterial::glassTinted;
    EXPECT_EQ(decodePlist<PaletteAppearance>(encodePlist(appearance)), appearance);

    PaletteAppearance other = appearance;
    other.glassTintColor = CodableColor{{1, 2, 4}};
    EXPECT_NE(other, appearance);
    PaletteAppearance negativeZero = PaletteAppearance{};
    // Numeric fields compare by value and not by bit pattern, so -0.0 still equals the default
    // spacing of 0.
    negativeZero.iconSpacing = -0.0;
    EXPECT_EQ(negativeZero, PaletteAppearance{});
}

TEST(PaletteAppearance, OverridePercentRoundsHalfAwayFromZero) {
    PaletteAppearance appearance;
    // The value 0.125 is exact in binary and gives exactly 12.5 percent, a true tie. Rounding away
    // from zero yields 13, where rounding to even would yield 12.
    appearance.liquidGlassOverrideAmount = 0.125;
    EXPECT_EQ(appearance.liquidGlassOverridePercent(), 13);
    appearance.liquidGlassOverrideAmount = 0.994;
    EXPECT_EQ(appearance.liquidGlassOverridePercent(), 99);
    // Direct assignment bypasses the fallback done while decoding, so the percent method has to
    // cope with NaN itself. It answers 50.
    appearance.liquidGlassOverrideAmount = nan;
    EXPECT_EQ(appearance.liquidGlassOverridePercent(), 50);
}

// Colours ---------------------------------------------------------------------------------------

// Orange accent in light appearance.
const SystemColors kFixedSystem{Appearance::aqua, AccentColor::orange};

TEST(AppearanceColors, AccentFollowsTheSystemOrTheChoice) {
    const SystemColors system = kFixedSystem;
    PaletteAppearance appearance;
    EXPECT_EQ(appearance.resolvedAccentColor(system), system.controlAccentColor());
    // A new appearance follows the system accent. The stored choice only counts once this flag is
    // cleared.
    appearance.accentColorMatchSystem = false;
    appearance.accentColor = AccentColorChoice::graphite;
    EXPECT_EQ(appearance.resolvedAccentColor(system), system.systemColor(SystemColor::gray));
    appearance.accentColor = AccentColorChoice::pink;
    EXPECT_EQ(appearance.resolvedAccentColor(system), system.systemColor(SystemColor::pink));
}

TEST(AppearanceColors, EachAccentChoiceHasItsSystemColour) {
    const SystemColors system = kFixedSystem;
    // Graphite is the one choice whose system colour has a different name, gray. Streaming the raw
    // value below names the row that failed, which the loop would otherwise hide.
    const std::pair<AccentColorChoice, SystemColor> table[] = {
        {AccentColorChoice::blue, SystemColor::blue},     {AccentColorChoice::purple, SystemColor::purple},
        {AccentColorChoice::pink, SystemColor::pink},     {AccentColorChoice::red, SystemColor::red},
        {AccentColorChoice::orange, SystemColor::orange}, {AccentColorChoice::yellow, SystemColor::yellow},
        {AccentColorChoice::green, SystemColor::green},   {AccentColorChoice::graphite, SystemColor::gray}};
    for (const auto& [choice, expected] : table) {
        EXPECT_EQ(systemColor(choice, system), system.systemColor(expected)) << rawValue(choice);
    }
}

TEST(AppearanceColors, TintReadsBackOrFallsBackToHalfTheAccent) {
    const SystemColors system = kFixedSystem;
    PaletteAppearance appearance;
    // The expected fallback is the system accent with its alpha replaced by 0.5. It applies alike
    // to a missing tint, an empty archive and bytes that cannot be decoded.
    Color halfAccent = system.controlAccentColor();
    halfAccent.alpha = 0.5;
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);
    appearance.glassTintColor = CodableColor{};
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);
    appearance.glassTintColor = CodableColor{{1, 2, 3}};
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);

    // The alpha of 0.75 shows that a readable tint keeps its own opacity. The value 0.5 belongs to
    // the fallback alone.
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
    // These bytes parse as a property list but hold no colour, so the fallback has to cover a
    // failure after parsing as well as a failure to parse. Both colour fields get the same bytes
    // because their fallbacks differ: half the accent for the tint, opaque white for the name.
    appearance.glassTintColor = CodableColor{*writePlist(foreign, PlistFormat::binary)};
    appearance.nameTextCustomColor = appearance.glassTintColor;
    Color halfAccent = system.controlAccentColor();
    halfAccent.alpha = 0.5;
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), halfAccent);
    EXPECT_EQ(appearance.resolvedNameTextCustomColor(), (Color{1, 1, 1, 1}));
    const Color faint{0.1, 0.2, 0.3, 0.2};
    appearance.glassTintColor = CodableColor::archive(faint);
    EXPECT_EQ(appearance.resolvedGlassTintColor(system), faint);
    EXPECT_TRUE(capture.messages().empty());
}

TEST(AppearanceColors, CustomNameColourDefaultsToWhite) {
    PaletteAppearance appearance;
    // The name colour takes no system colours as an argument, so its fallback is a constant opaque
    // white whatever the accent is.
    EXPECT_EQ(appearance.resolvedNameTextCustomColor(), (Color{1, 1, 1, 1}));
    appearance.nameTextCustomColor = CodableColor::archive(Color{0.2, 0.3, 0.4, 1});
    EXPECT_EQ(appearance.resolvedNameTextCustomColor(), (Color{0.2, 0.3, 0.4, 1}));
}

// Built-in appearances and rules -----------------------------------------------------------------

using Proportions = PaletteAppearance::IconSizeProportions;

TEST(AppearancePresets, BuiltInAppearances) {
    const PaletteAppearance standard = PaletteAppearance::defaultPreset();
    EXPECT_EQ(standard.material, PaletteMaterial::glassClear);
    EXPECT_EQ(standard.iconSpacing, 0);
    // The default preset and a default-constructed appearance are two different things: the first
    // uses glassClear, the second matchSystem.
    EXPECT_NE(standard, PaletteAppearance{});

    const PaletteAppearance switcher = PaletteAppearance::appSwitcherPreset();
    EXPECT_FALSE(switcher.showNames);
    EXPECT_EQ(switcher.iconSize, 32);
    EXPECT_EQ(switcher.iconPadding, 5);
    EXPECT_EQ(switcher.margin, 0);
    EXPECT_EQ(switcher.cornerRadius, 10);
}

// A dock size and the metrics the preset should derive from it. NaN in dockSize stands for an
// unknown size.
struct DockCase {
    double dockSize;
    double iconSize;
    double padding;
    double spacing;
    double endPadding;
};

class DockPreset : public testing::TestWithParam<DockCase> {};

TEST_P(DockPreset, FollowsTheDockMetricTable) {
    const PaletteAppearance dock = PaletteAppearance::dockPreset(GetParam().dockSize);
    EXPECT_EQ(dock.material, PaletteMaterial::dock);
    EXPECT_EQ(dock.iconSize, GetParam().iconSize);
    EXPECT_EQ(dock.iconPadding, GetParam().padding);
    EXPECT_EQ(dock.iconSpacing, GetParam().spacing);
    EXPECT_EQ(dock.endPaddingPercent, GetParam().endPadding);
    // The NaN row also has icon size 64, but with padding 11 and spacing -5 where a real 64 gives
    // 10 and -6. Those metrics disagree with the table for their own icon size, so the match must
    // fail.
    EXPECT_EQ(dock.matchesDockPresetMetrics(), !std::isnan(GetParam().dockSize));
}

// Sizes 300 and 10 lie outside the icon range and are clamped to 256 and 16, with padding and
// spacing still taken from the table.
INSTANTIATE_TEST_SUITE_P(Cases, DockPreset,
                         testing::Values(DockCase{64, 64, 10, -6, 10}, DockCase{40, 40, 7, -5, 0},
                                         DockCase{128, 128, 11, -5, 10}, DockCase{300, 256, 11, -5, 10},
                                         DockCase{10, 16, 7, -5, 0},
                                         DockCase{std::numeric_limits<double>::quiet_NaN(), 64, 11, -5, 10}),
                         [](const testing::TestParamInfo<DockCase>& info) {
                             // NaN needs a name of its own, because converting it to int is
                             // undefined behaviour.
                             const double size = info.param.dockSize;
                             return std::isnan(size) ? std::string("NoDockSize")
                                                     : "DockSize" + std::to_string(static_cast<int>(size));
                         });

TEST(AppearanceRules, DockMetricsMatchOnlyTheDockLook) {
    PaletteAppearance dock = PaletteAppearance::dockPreset(64);
    dock.showNames = true;
    EXPECT_FALSE(dock.matchesDockPresetMetrics());
    // The preset is rebuilt so that material is the only difference. Even dockMacOS26 with
    // identical metrics does not count as a match.
    dock = PaletteAppearance::dockPreset(64);
    dock.material = PaletteMaterial::dockMacOS26;
    EXPECT_FALSE(dock.matchesDockPresetMetrics());
}

TEST(AppearanceRules, IconSizeCarriesPaddingAndSpacing) {
    PaletteAppearance appearance;
    // Padding is 100 * 0.125 = 12.5, rounded to 13, and spacing is 100 * -0.0625 = -6.25, rounded
    // to -6.
    appearance.setIconSize(100, Proportions{0.125, -0.0625, std::nullopt});
    EXPECT_EQ(appearance.iconSize, 100);
    EXPECT_EQ(appearance.iconPadding, 13);
    EXPECT_EQ(appearance.iconSpacing, -6);

    PaletteAppearance fixed;
    // With tracking switched off only the icon size changes, and padding stays at its default of
    // 8.
    fixed.paddingAndSpacingTrackIconSize = false;
    fixed.setIconSize(100, Proportions{0.125, -0.0625, std::nullopt});
    EXPECT_EQ(fixed.iconSize, 100);
    EXPECT_EQ(fixed.iconPadding, 8);

    PaletteAppearance dock = PaletteAppearance::dockPreset(64);
    // For a dock appearance the metric table wins over the proportions passed in. Zero proportions
    // would give padding 0 and spacing 0, but size 20 gets 7 and -5.
    dock.setIconSize(20, Proportions{0, 0, false});
    EXPECT_EQ(dock.iconSize, 20);
    EXPECT_EQ(dock.iconPadding, 7);
    EXPECT_EQ(dock.iconSpacing, -5);
    EXPECT_EQ(dock.endPaddingPercent, 0);
}

TEST(AppearanceRules, CapturedProportions) {
    EXPECT_EQ(Proportions::captured(PaletteAppearance::dockPreset(64), true),
              (Proportions{10.0 / 64, -6.0 / 64, true}));
    EXPECT_EQ(Proportions::captured(PaletteAppearance::defaultPreset(), true), (Proportions{0.125, 0, std::nullopt}));
    PaletteAppearance empty;
    // The proportions are divided by the icon size, so a size of 0 must return empty proportions
    // instead of dividing by zero.
    empty.iconSize = 0;
    EXPECT_EQ(Proportions::captured(empty, false), Proportions{});
}

TEST(AppearanceRules, PaddingMovesTheSpacingBackIntoRange) {
    PaletteAppearance appearance;
    appearance.setIconSpacing(-6);
    // Spacing -6 was valid under the default padding of 8. Lowering the padding to 3 moves the
    // bound to -3, so the setter has to pull spacing along to keep it no lower than the negated
    // padding.
    appearance.setIconPadding(3);
    EXPECT_EQ(appearance.iconSpacing, -3);
    // Infinity selects the default 8. It neither clamps to the maximum 64 nor keeps the previous
    // 3.
    appearance.setIconPadding(std::numeric_limits<double>::infinity());
    EXPECT_EQ(appearance.iconPadding, 8);
}

TEST(AppearanceRules, DockIconSizeFromThickness) {
    // The relation is not a fixed ratio: going from 50 to 70 adds 12 to the icon size, and from 70
    // to 90 adds 22. A thickness too small, too large or NaN gives no value rather than a clamped
    // one, so callers must handle the empty result.
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(90), 64);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(50), 30);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(70), 42);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(30), std::nullopt);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(300), std::nullopt);
    EXPECT_EQ(PaletteAppearance::iconSizeForDockThickness(std::nan("")), std::nullopt);
}

TEST(AppearanceRules, SpacingSigns) {
    // The sign is chosen separately from the amount. The input contributes only its magnitude, so
    // 12 becomes -8 under padding 8 and -6 becomes 6. Negative spacing is limited by the padding
    // and by 64, positive spacing by 64 alone.
    EXPECT_EQ(PaletteAppearance::spacingWithSign(SpacingSign::negative, 12, 8), -8);
    EXPECT_EQ(PaletteAppearance::spacingWithSign(SpacingSign::positive, -6, 8), 6);
    EXPECT_EQ(PaletteAppearance::spacingWithSign(SpacingSign::positive, std::nan(""), 8), 0);
    EXPECT_EQ(PaletteAppearance::spacingRange(SpacingSign::negative, 8), (ClosedRange{-8, 0}));
    EXPECT_EQ(PaletteAppearance::spacingMagnitudeRange(SpacingSign::negative, 100), (ClosedRange{0, 64}));
    EXPECT_EQ(PaletteAppearance::spacingRange(SpacingSign::positive, 8), (ClosedRange{0, 64}));
}

TEST(AppearanceRules, CornerRadius) {
    PaletteAppearance appearance;
    // In the initial mode the radius is a fixed 12. In percent mode it scales with the argument,
    // 60 * 0.29 = 17.4, which is not exact in binary and needs the tolerant comparison.
    EXPECT_EQ(appearance.effectiveCornerRadius(60), 12);
    appearance.cornerRadiusMode = PaletteCornerRadiusMode::percent;
    appearance.cornerRadiusPercent = 29;
    EXPECT_DOUBLE_EQ(appearance.effectiveCornerRadius(60), 17.4);
    EXPECT_EQ(appearance.effectiveCornerRadius(-5), 0);
    EXPECT_EQ(appearance.effectiveCornerRadius(std::nan("")), 0);
}

TEST(AppearanceRules, AutomaticNameShadeSource) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::dark;
    // Checks that rule a source out come first: a dark material or an explicit light text mode
    // gives none. Hidden names do the same unless the first argument is true. Only then does the
    // second argument choose between backdrop and wallpaper.
    EXPECT_EQ(appearance.automaticNameTextShade(false, true), AutomaticNameShadeSource::none);
    appearance.material = PaletteMaterial::glass;
    EXPECT_EQ(appearance.automaticNameTextShade(false, true), AutomaticNameShadeSource::backdrop);
    EXPECT_EQ(appearance.automaticNameTextShade(false, false), AutomaticNameShadeSource::wallpaper);
    appearance.showNames = false;
    EXPECT_EQ(appearance.automaticNameTextShade(false, true), AutomaticNameShadeSource::none);
    EXPECT_EQ(appearance.automaticNameTextShade(true, true), AutomaticNameShadeSource::backdrop);
    appearance.nameTextColorMode = NameTextColorMode::light;
    EXPECT_EQ(appearance.automaticNameTextShade(true, true), AutomaticNameShadeSource::none);
}

TEST(AppearanceRules, BackgroundDarkness) {
    PaletteAppearance appearance;
    appearance.material = PaletteMaterial::dock;
    // A measured brightness overrides the first argument: 0.5 is dark although it is false, and
    // 0.55 is not although it is true. NaN counts as dark here even with false.
    EXPECT_TRUE(appearance.backgroundIsDark(false, 0.5, std::nullopt));
    EXPECT_FALSE(appearance.backgroundIsDark(true, 0.55, std::nullopt));
    EXPECT_TRUE(appearance.backgroundIsDark(true, std::nullopt, std::nullopt));
    EXPECT_TRUE(appearance.backgroundIsDark(false, std::nan(""), std::nullopt));

    appearance.material = PaletteMaterial::light;
    EXPECT_FALSE(appearance.backgroundIsDark(true, 0.0, std::nullopt));
    appearance.material = PaletteMaterial::glassTinted;
    const Color white{1, 1, 1, 1};
    // An opaque white tint hides a black backdrop, so the result is light. At alpha 0.2 the
    // backdrop dominates and the result is dark.
    EXPECT_FALSE(appearance.backgroundIsDark(true, 0.0, white));
    EXPECT_TRUE(appearance.backgroundIsDark(false, 0.0, Color{1, 1, 1, 0.2}));
    EXPECT_TRUE(appearance.backgroundIsDark(false, 0.2, std::nullopt));
}

} // namespace
} // namespace zelmar
