/*
 * Checks icon variants, each an appearance with an optional tint, and the conversions around them.
 * A variant yields a file name and rendition arguments, while raw values, colours and system theme
 * settings are turned back into tints, appearances or variants. In the expected values a tint goes
 * with the tinted appearances only.
 */
#include "model/customization/icon_composer_variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace zelmar {
namespace {

using enum IconComposerAppearance;
using Tint = IconComposerTint;

TEST(IconComposerVariantTest, TheTwentyVariantsAreDistinctAndInTheirFixedOrder) {
    const std::vector<IconComposerVariant>& all = IconComposerVariant::allVariants();
    // Four untinted appearances plus eight tints in a light and a dark form make 20. The check
    // must stop the test on failure, because the lines below index up to 19.
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all[0], (IconComposerVariant{defaultAppearance, std::nullopt}));
    EXPECT_EQ(all[3], (IconComposerVariant{clearDark, std::nullopt}));
    EXPECT_EQ(all[4], (IconComposerVariant{tintedLight, Tint::blue}));
    EXPECT_EQ(all[19], (IconComposerVariant{tintedDark, Tint::graphite}));
    // A set drops duplicates, so 20 names mean that no two variants would write to the same file.
    std::set<std::string> names;
    for (const IconComposerVariant& variant : all) {
        names.insert(variant.renderingFileName());
    }
    EXPECT_EQ(names.size(), 20u);
    EXPECT_TRUE(names.contains("Clear Light.png"));
    // The tint goes between the two words of the appearance.
    EXPECT_TRUE(names.contains("Tinted Graphite Dark.png"));
}

TEST(IconComposerVariantTest, RenditionArgumentsSelectTheAppearanceAndTint) {
    EXPECT_EQ((IconComposerVariant{dark, std::nullopt}.renditionArguments()),
              (std::vector<std::string>{"--rendition", "Dark"}));
    // The colour is passed as decimal text and compared character by character, so a change in
    // number formatting shows up here as well. An untinted variant has neither of the tint
    // options.
    EXPECT_EQ((IconComposerVariant{tintedDark, Tint::orange}.renditionArguments()),
              (std::vector<std::string>{"--rendition", "TintedDark", "--tint-color", "0.15011820330969272",
                                        "--tint-strength", "1"}));
    // Index 3 is the value that follows --tint-color.
    EXPECT_EQ((IconComposerVariant{tintedLight, Tint::red}.renditionArguments())[3], "0.9656488549618322");
    EXPECT_EQ((IconComposerVariant{clearLight, std::nullopt}.renditionArguments())[1], "ClearLight");
}

TEST(IconComposerVariantTest, RawValuesReadBackOnlyExactly) {
    // The accepted numbers run from 2 to 9, and 1 and 10 are the neighbours just outside. Unknown
    // numbers give nullopt instead of a default tint.
    EXPECT_EQ(iconComposerTint(0), std::nullopt);
    EXPECT_EQ(iconComposerTint(1), std::nullopt);
    EXPECT_EQ(iconComposerTint(10), std::nullopt);
    EXPECT_EQ(iconComposerTint(9), Tint::graphite);
    EXPECT_EQ(iconComposerTint(6), Tint::blue);
    EXPECT_EQ(iconComposerTint(2), Tint::red);
    // Raw names are matched with exact case.
    EXPECT_EQ(fromRawValue<IconComposerAppearance>("tintedlight"), std::nullopt);
    EXPECT_EQ(fromRawValue<IconComposerAppearance>("TintedLight"), tintedLight);
}

TEST(IconComposerVariantTest, NearestTintOfSystemColours) {
    struct Case {
        double red, green, blue;
        Tint expected;
    };
    // Components are fractions, with 1 standing for 255. A NaN or infinite component gives blue,
    // even where the finite ones would suggest nothing of the kind.
    const Case cases[] = {
        {0.5, 0.5, 0.55, Tint::graphite},
        {1, 0, 0, Tint::red},
        {1, 0.8, 0, Tint::yellow},
        {NAN, 0, 0, Tint::blue},
        {0, INFINITY, 0, Tint::blue},
        {0, 136 / 255.0, 1, Tint::blue},
        {52 / 255.0, 199 / 255.0, 89 / 255.0, Tint::green},
        // Half-way between red (255, 56, 60) and pink (255, 45, 85): pink comes first.
        {1, 50.5 / 255.0, 72.5 / 255.0, Tint::pink},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestIconComposerTint(c.red, c.green, c.blue), c.expected)
            << c.red << " " << c.green << " " << c.blue;
    }
    // Finite values outside 0 to 1 still get a nearest tint. Green below zero is closer to pink's
    // 45 than to red's 56, and blue at 0.3, about 77 of 255, is closer to pink's 85 than to red's
    // 60.
    EXPECT_EQ(nearestIconComposerTint(2, -1, 0.3), Tint::pink);
}

TEST(IconComposerVariantTest, SystemThemesMapToVariants) {
    struct Case {
        std::optional<std::int64_t> theme;
        bool isDark;
        std::optional<Tint> tint;
        IconComposerVariant expected;
    };
    // A missing theme and theme 9 follow isDark between the default and dark appearances; 3 and 6
    // follow it between their light and dark forms. Themes 1, 2, 4, 5, 7 and 8 fix the appearance,
    // so their rows pass the opposite isDark. A tinted result without a given tint falls back to
    // blue, and a tint given for an untinted result is dropped, as with green for theme 4.
    const Case cases[] = {
        {std::nullopt, false, std::nullopt, {defaultAppearance, std::nullopt}},
        {std::nullopt, true, Tint::red, {dark, std::nullopt}},
        {9, true, std::nullopt, {dark, std::nullopt}},
        {9, false, std::nullopt, {defaultAppearance, std::nullopt}},
        {1, true, std::nullopt, {defaultAppearance, std::nullopt}},
        {2, false, std::nullopt, {dark, std::nullopt}},
        {3, true, std::nullopt, {clearDark, std::nullopt}},
        {3, false, std::nullopt, {clearLight, std::nullopt}},
        {4, true, Tint::green, {clearLight, std::nullopt}},
        {5, false, std::nullopt, {clearDark, std::nullopt}},
        {6, true, std::nullopt, {tintedDark, Tint::blue}},
        {6, false, Tint::pink, {tintedLight, Tint::pink}},
        {7, true, Tint::graphite, {tintedLight, Tint::graphite}},
        {8, false, std::nullopt, {tintedDark, Tint::blue}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconComposerVariant::fromSystemTheme(c.theme, c.isDark, c.tint), c.expected)
            << c.theme.value_or(-1) << " " << c.isDark;
    }
}

} // namespace
} // namespace zelmar
