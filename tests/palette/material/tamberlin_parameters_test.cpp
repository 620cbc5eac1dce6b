/*
 * Fixes the numbers behind each preset and the rules applied to them: how tint amount, orientation
 * and appearance select or change values, how a corner radius is derived from a size, and how
 * refraction settings compare and are coded. Values that are stored are compared exactly,
 * interpolated ones within a small tolerance. Several tests patch one preset and compare it whole
 * with another, which shows that nothing else differs.
 */
#include "palette/material/tamberlin_parameters.h"

#include "foundation/coding/coding_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

using Orientation = TamberlinOrientation;

// Shortens the calls and selects the overload that takes a plain dark flag; the one taking an
// optional appearance has its own test below.
TamberlinParameters preset(TamberlinVersion version, Orientation orientation, double tint, bool dark) {
    return TamberlinParameters::preset(version, orientation, tint, dark);
}

// Uses the horizontal orientation and a tint amount of 0.5 throughout, so only version and
// appearance vary between rows.
TEST(TamberlinPresets, EachGenerationAndAppearanceHasItsStoredValues) {
    const struct {
        TamberlinVersion version;
        bool dark;
        double saturation;
        double tintLuminance;
        double tintAlpha;
        double rimWidth;
        double rimTopAlpha;
        bool additive;
        double cornerRadiusFactor;
    } cases[] = {
        {TamberlinVersion::macOS15, false, 1.8, 0.9497840784313726, 0.36365244, 1.0, 0.148, false, 0.2},
        {TamberlinVersion::macOS15, true, 1.6, 0.1804392445490196, 0.40592756, 1.0, 0.1505, false, 0.2},
        {TamberlinVersion::macOS26, false, 1.45, 0.6588235294117647, 0.345, 0.8, 0.022, true, 0.324},
        {TamberlinVersion::macOS26, true, 1.3, 0.23529411764705882, 0.282, 0.8, 0.128, true, 0.324},
        {TamberlinVersion::macOS27, false, 1.65, 0.596078431372549, 0.25, 0.5, 0.243, true, 0.29},
        {TamberlinVersion::macOS27, true, 2.2, 0.0, 0.0, 0.75, 0.38, false, 0.29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(displayName(c.version) + (c.dark ? " dark" : " light"));
        const TamberlinParameters p = preset(c.version, Orientation::horizontal, 0.5, c.dark);
        EXPECT_EQ(p.saturation, c.saturation);
        EXPECT_EQ(p.tintLuminance, c.tintLuminance);
        EXPECT_EQ(p.tintAlpha, c.tintAlpha);
        // Stops the test here if there is no edge lighting, before the optional is dereferenced.
        ASSERT_TRUE(p.edgeLighting);
        EXPECT_EQ(p.edgeLighting->rimWidth, c.rimWidth);
        EXPECT_EQ(p.edgeLighting->rimTopAlpha, c.rimTopAlpha);
        EXPECT_EQ(p.edgeLighting->usesAdditiveBlending, c.additive);
        EXPECT_EQ(p.cornerRadiusFactor, c.cornerRadiusFactor);
        EXPECT_TRUE(p.blurAtEnd);
        EXPECT_EQ(p.brightness, std::nullopt);
        // Refraction belongs to macOS27 alone, and the same version samples its backdrop at 0.5
        // where the others use 0.25.
        EXPECT_EQ(p.refraction.has_value(), c.version == TamberlinVersion::macOS27);
        EXPECT_EQ(p.backdropScale, c.version == TamberlinVersion::macOS27 ? 0.5 : 0.25);
    }
    const TamberlinParameters dark27 = preset(TamberlinVersion::macOS27, Orientation::horizontal, 0.5, true);
    EXPECT_EQ(dark27.luminanceAmount, 0.49743);
    EXPECT_EQ(dark27.luminanceValues, (std::vector<double>{0.09908, 0.34165, 0.39306, 0.37899}));
    const TamberlinParameters light26 = preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, false);
    EXPECT_EQ(light26.minCornerRadius, 11.0);
    EXPECT_EQ(light26.maxCornerRadius, 28.0);
    EXPECT_EQ(light26.edgeLighting->rimBlendAlpha, 0.357);
}

TEST(TamberlinPresets, TheLiquidGlassTintAmountInterpolatesBlurAndRefraction) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double tint;
        double blur;
        double refraction;
    } cases[] = {
        {0, 0.0, -0.35}, {0.25, 0.4, -0.35}, {0.5, 0.875, -0.35}, {0.875, 4.675, -0.185},   {1, 7.6, -0.05},
        {2, 7.6, -0.05}, {-1, 0.0, -0.35},   {nan, 0.875, -0.35}, {infinity, 0.875, -0.35}, {-infinity, 0.875, -0.35},
    };
    for (const bool dark : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "tint " << c.tint << (dark ? " dark" : " light"));
            const TamberlinParameters p = preset(TamberlinVersion::macOS27, Orientation::horizontal, c.tint, dark);
            // These are computed between stored points, so rounding in the last digits is
            // tolerated.
            EXPECT_NEAR(p.blurRadius, c.blur, 1e-12);
            ASSERT_TRUE(p.refraction);
            EXPECT_NEAR(p.refraction->amount, c.refraction, 1e-12);
            EXPECT_EQ(p.refraction->height, 13.0);
            EXPECT_EQ(p.backdropScale, 0.5);
        }
    }
}

// On macOS15 orientation changes the corner factor, on macOS26 nothing, and on dark macOS27 the
// edge seam. The tint amount has no effect on the two older versions.
TEST(TamberlinPresets, OrientationChangesOnlyWhatEachGenerationSays) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        TamberlinParameters horizontal15 = preset(TamberlinVersion::macOS15, Orientation::horizontal, 0.5, dark);
        const TamberlinParameters vertical15 = preset(TamberlinVersion::macOS15, Orientation::vertical, 0.5, dark);
        EXPECT_EQ(vertical15.cornerRadiusFactor, 0.28);
        // Patching the one expected difference and comparing the whole value catches a change in
        // any other compared field.
        horizontal15.cornerRadiusFactor = 0.28;
        EXPECT_EQ(vertical15, horizontal15) << "only the corner factor differs";

        const TamberlinParameters reference26 = preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, dark);
        // 7.0 lies outside the useful range on purpose: a version that ignores the amount must
        // ignore that too.
        for (const double tint : {0.0, 0.3, 1.0, 7.0}) {
            for (const Orientation orientation : {Orientation::horizontal, Orientation::vertical}) {
                EXPECT_EQ(preset(TamberlinVersion::macOS26, orientation, tint, dark), reference26);
                EXPECT_EQ(preset(TamberlinVersion::macOS15, orientation, tint, dark),
                          preset(TamberlinVersion::macOS15, orientation, 0.5, dark));
            }
        }
    }
    const TamberlinParameters lightVertical27 = preset(TamberlinVersion::macOS27, Orientation::vertical, 0.5, false);
    ASSERT_TRUE(lightVertical27.edgeLighting);
    EXPECT_EQ(lightVertical27.edgeLighting->topGlowHeight, 32.0);
    EXPECT_EQ(lightVertical27.edgeLighting->rimBottomAlpha, 0.243);
    EXPECT_EQ(lightVertical27.edgeLighting->seamWidth, 0);

    const TamberlinParameters darkVertical27 = preset(TamberlinVersion::macOS27, Orientation::vertical, 0.5, true);
    const TamberlinParameters darkHorizontal27 = preset(TamberlinVersion::macOS27, Orientation::horizontal, 0.5, true);
    ASSERT_TRUE(darkVertical27.edgeLighting);
    EXPECT_EQ(darkVertical27.luminanceValues, darkHorizontal27.luminanceValues);
    EXPECT_EQ(darkVertical27.edgeLighting->seamWidth, 0);
    EXPECT_EQ(darkVertical27.edgeLighting->seamAlpha, 0);
    EXPECT_EQ(darkVertical27.edgeLighting->glowFalloffValues, (std::vector<double>{1.0, 0.35, 0.18, 0.08, 0.0}));
    // Adding the seam to the vertical lighting must reproduce the horizontal lighting exactly, so
    // width 0.5 and alpha 0.075 are the only differences between them.
    DockEdgeLighting withSeam = *darkVertical27.edgeLighting;
    withSeam.seamWidth = 0.5;
    withSeam.seamAlpha = 0.075;
    EXPECT_EQ(withSeam, *darkHorizontal27.edgeLighting);
}

// An appearance that matches nothing is treated as light, so a caller with no best match still
// gets a usable preset.
TEST(TamberlinPresets, OnlyADarkAquaBestMatchIsDark) {
    const auto withAppearance = [](std::optional<Appearance> bestMatch) {
        return TamberlinParameters::preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, bestMatch);
    };
    EXPECT_EQ(withAppearance(Appearance::darkAqua),
              preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, true));
    EXPECT_EQ(withAppearance(Appearance::aqua), preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, false));
    EXPECT_EQ(withAppearance(std::nullopt), preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, false));
}

TEST(TamberlinParameters, CornerRadiusIsBoundedAndRounded) {
    TamberlinParameters macOS26 = preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, false);
    // The short side times the factor, 60 * 0.324 = 19.44, rounds to 19. For 20 the product is
    // 6.48 and the lower bound of 11 applies; for 100 it is 32.4 and the upper bound of 28
    // applies.
    EXPECT_EQ(macOS26.cornerRadius({400, 60}), 19);
    EXPECT_EQ(macOS26.cornerRadius({400, 20}), 11) << "bounded below";
    EXPECT_EQ(macOS26.cornerRadius({400, 100}), 28) << "bounded above";

    TamberlinParameters plain;
    plain.cornerRadiusFactor = 1;
    EXPECT_EQ(plain.cornerRadius({100, 7.5}), 8) << "halves away from zero";
    EXPECT_EQ(plain.cornerRadius({100, 7.49}), 7);
    // With the bounds crossed, the minimum has to be applied first and the maximum last: a height
    // of 1 is raised to 10, then cut to 6. std::clamp is undefined when the lower bound exceeds
    // the upper, so it cannot replace the two steps.
    plain.minCornerRadius = 10;
    plain.maxCornerRadius = 6;
    for (const double height : {1.0, 8.0, 50.0}) {
        EXPECT_EQ(plain.cornerRadius({100, height}), 6) << "the maximum wins";
    }
}

// The one luminance value fills red, green and blue alike, and the alpha is passed on unchanged.
TEST(TamberlinParameters, TintColorIsTheGreyAtItsAlpha) {
    const TamberlinParameters p = preset(TamberlinVersion::macOS26, Orientation::horizontal, 0.5, true);
    EXPECT_EQ(p.tintColor(), (Color{0.23529411764705882, 0.23529411764705882, 0.23529411764705882, 0.282}));
}

TEST(DockRefraction, EqualityAndCoding) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ((DockRefraction{-0.2, 13}), (DockRefraction{-0.2, 13}));
    // A NaN in either field makes a value unequal even to an identical copy, so code that looks
    // for changes will see one every time.
    EXPECT_NE((DockRefraction{nan, 13}), (DockRefraction{nan, 13}));
    EXPECT_NE((DockRefraction{0, nan}), (DockRefraction{0, nan}));

    const PlistValue encoded = encodePlist(DockRefraction{-0.2, 13});
    ASSERT_TRUE(encoded.asDictionary());
    EXPECT_EQ(encoded.asDictionary()->keys(), (std::vector<std::string>{"amount", "height"}));
    EXPECT_EQ(decodePlist<DockRefraction>(encoded), (DockRefraction{-0.2, 13}));

    PlistDictionary extra;
    extra.set("amount", PlistValue(0.5));
    // An integer is accepted where a floating-point number is expected, and the unknown colour key
    // is ignored.
    extra.set("height", PlistValue(std::int64_t{4}));
    extra.set("colour", PlistValue(std::string("blue")));
    EXPECT_EQ(decodePlist<DockRefraction>(PlistValue(extra)), (DockRefraction{0.5, 4}));

    // Both keys are required; a missing height is an error and gets no default.
    PlistDictionary amountOnly;
    amountOnly.set("amount", PlistValue(0.5));
    EXPECT_THROW(decodePlist<DockRefraction>(PlistValue(amountOnly)), DecodingError);
    // Copied from the dictionary that decoded without trouble, so the text in place of the height
    // is the only possible cause of the error.
    PlistDictionary notANumber = extra;
    notANumber.set("height", PlistValue(std::string("tall")));
    EXPECT_THROW(decodePlist<DockRefraction>(PlistValue(notANumber)), DecodingError);

    EXPECT_EQ(fromRawValue<DockRefraction::CodingKeys>("height"), DockRefraction::CodingKeys::height);
    // An unknown key name gives an empty result and does not throw.
    EXPECT_EQ(fromRawValue<DockRefraction::CodingKeys>("depth"), std::nullopt);
}

} // namespace
} // namespace zelmar
