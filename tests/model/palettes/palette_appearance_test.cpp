#include "model/palettes/palette_appearance.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "foundation/logging/log_sink.h"

namespace zelmar {
namespace {

PaletteAppearance read(std::initializer_list<PlistDictionary::Entry> entries) {
    return decodePlist<PaletteAppearance>(PlistValue::dictionary(entries));
}

TEST(PaletteAppearance, EmptyDictionaryReadsAsTheFieldDefaults) {
    LogCapture capture;
    const PaletteAppearance appearance = read({});
    EXPECT_EQ(appearance, PaletteAppearance{});
    EXPECT_EQ(appearance.material, PaletteMaterial::matchSystem);
    EXPECT_EQ(appearance.iconSize, 64);
    EXPECT_EQ(appearance.nameTextWeight, NameTextWeight::bold);
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_THROW(decodePlist<PaletteAppearance>(PlistValue("glass")), DecodingError);
}

TEST(PaletteAppearance, UnreadableValuesFallBackSilently) {
    LogCapture capture;
    const PaletteAppearance appearance = read({{"material", "plaid"},
                                               {"cornerStyle", 3},
                                               {"nameTextWeight", "heavy"},
                                               {"showNames", "no"},
                                               {"glassTintColor", PlistValue::dictionary({{"archivedData", "%%"}})},
                                               {"accentColor", "Blue"}});
    EXPECT_EQ(appearance, PaletteAppearance{});
    EXPECT_TRUE(capture.messages().empty());
}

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
    EXPECT_FALSE(std::signbit(appearance.*(GetParam().field)) && GetParam().expected == 0);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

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
    EXPECT_EQ(read({{"nameLineLimit", 2.5}}).nameLineLimit, 1);
    EXPECT_EQ(read({{"iconPadding", 5}, {"iconSpacing", -9}}).iconSpacing, -5);
    const PaletteAppearance zero = read({{"iconPadding", 0}, {"iconSpacing", -0.0}});
    EXPECT_EQ(zero.iconSpacing, 0);
    EXPECT_FALSE(std::signbit(zero.iconSpacing));
}

TEST(PaletteAppearance, ColoursAreWrittenOnlyWhenPresentAndCompareByBytes) {
    PaletteAppearance appearance;
    EXPECT_FALSE(encodePlist(appearance).find("glassTintColor"));
    EXPECT_EQ(decodePlist<PaletteAppearance>(encodePlist(appearance)), appearance);

    appearance.glassTintColor = CodableColor{{1, 2, 3}};
    appearance.nameTextCustomColor = CodableColor{{4}};
    appearance.material = PaletteMaterial::glassTinted;
    EXPECT_EQ(decodePlist<PaletteAppearance>(encodePlist(appearance)), appearance);

    PaletteAppearance other = appearance;
    other.glassTintColor = CodableColor{{1, 2, 4}};
    EXPECT_NE(other, appearance);
    PaletteAppearance negativeZero = PaletteAppearance{};
    negativeZero.iconSpacing = -0.0;
    EXPECT_EQ(negativeZero, PaletteAppearance{});
}

TEST(PaletteAppearance, OverridePercentRoundsHalfAwayFromZero) {
    PaletteAppearance appearance;
    appearance.liquidGlassOverrideAmount = 0.125;
    EXPECT_EQ(appearance.liquidGlassOverridePercent(), 13);
    appearance.liquidGlassOverrideAmount = 0.994;
    EXPECT_EQ(appearance.liquidGlassOverridePercent(), 99);
    appearance.liquidGlassOverrideAmount = nan;
    EXPECT_EQ(appearance.liquidGlassOverridePercent(), 50);
}

} // namespace
} // namespace zelmar
