/*
 * Checks the conversions between the percent shown in the appearance settings and the stored
 * fraction, including how out-of-range and non-finite input is repaired, and the rule for when a
 * scaled icon size is worth naming.
 */
#include "editor/sections/appearance/appearance_percent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar::editor {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(AppearancePercentTest, MagnificationReadsWholePercentAndWritesAClampedFraction) {
    struct Read {
        double amount;
        double percent;
    };
    // 0.125 is exactly 12.5 percent and reads as 13, so halves round up and not to the even 12.
    for (const Read& test : {Read{0.125, 13}, Read{0.5, 50}, Read{0.004, 0}, Read{1, 100}}) {
        EXPECT_EQ(magnificationPercent(test.amount), test.percent) << test.amount;
    }
    struct Write {
        double percent;
        double amount;
    };
    // Magnification has a floor of one percent, so 0 and negative input both become 0.01. NaN
    // cannot be clamped and becomes 0.5.
    for (const Write& test : {Write{0, 0.01}, Write{-5, 0.01}, Write{250, 1}, Write{38, 0.38}, Write{kNaN, 0.5}}) {
        EXPECT_DOUBLE_EQ(magnificationAmountForPercent(test.percent), test.amount) << test.percent;
    }
}

TEST(AppearancePercentTest, LiquidGlassClampsPercentBeforeDividingAndRepairsNonFiniteAmounts) {
    struct Write {
        double percent;
        double amount;
    };
    // Here 0 is a legal amount, unlike for magnification, so -5 becomes 0.
    for (const Write& test : {Write{150, 1}, Write{-5, 0}, Write{13, 0.13}, Write{kNaN, 0.5}}) {
        EXPECT_DOUBLE_EQ(liquidGlassOverrideAmountForPercent(test.percent), test.amount) << test.percent;
    }
    EXPECT_EQ(liquidGlassOverrideAmount(std::numeric_limits<double>::infinity()), 0.5);
    EXPECT_EQ(liquidGlassOverrideAmount(1.5), 1);
    EXPECT_EQ(liquidGlassOverrideAmount(-0.2), 0);
}

TEST(AppearancePercentTest, TheSizeNoteNamesTheShownSizeOnlyBelowFullScale) {
    struct Case {
        double iconSize;
        double scale;
        std::optional<std::int64_t> shown;
    };
    // A scale of 0.9995 counts as full and gives no note, while 0.998 gives one although 64 *
    // 0.998 = 63.87 rounds back to 64. Further down, 64 * 0.8 = 51.2 is shown as 51.
    for (const Case& test : {Case{64, 1, std::nullopt}, Case{64, 0.9995, std::nullopt}, Case{64, 0.998, 64},
                             Case{64, 0.8, 51}, Case{48, 0.75, 36}}) {
        EXPECT_EQ(temporaryItemSize(test.iconSize, test.scale), test.shown) << test.scale;
    }
}

} // namespace
} // namespace zelmar::editor
