/*
 * Checks the arithmetic, equality and repair of the values a palette animates. Plain numbers
 * combine field by field, while the per-item dictionaries combine by key, and a key absent on one
 * side counts as 0. Equality follows the same rule, which lets a difference that holds only zeros
 * equal zero(). finite() replaces NaN and infinities with 0, after which a value can be compared
 * again.
 */
#include "layout/geometry/presentation/palette_animation_values.h"

#include "foundation/logging/log_sink.h"
#include "support/layout/non_finite_numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace zelmar {
namespace {

const PalettePresentationItemID kA = PalettePresentationItemID::applicationBundle("a");
const PalettePresentationItemID kB = PalettePresentationItemID::applicationBundle("b");
const PalettePresentationItemID kC = PalettePresentationItemID::applicationBundle("c");

// One scalar fills eight plain numbers, two each in center and size and one in each of four other
// fields, so totals over a whole value can be worked out by hand.
PaletteAnimationValues values(double scalar, PaletteItemValues scales = {}, PaletteItemValues offsets = {}) {
    PaletteAnimationValues result;
    result.center = {scalar, scalar};
    result.size = {scalar, scalar};
    result.runtimeScale = scalar;
    result.flexibleSpacerExpansion = scalar;
    result.itemScales = std::move(scales);
    result.gapScale = scalar;
    result.gapOffsets = std::move(offsets);
    result.emptyFraction = scalar;
    return result;
}

TEST(PaletteAnimationValues, DictionariesCombineKeyByKeyWithZeroForMissingKeys) {
    const PaletteAnimationValues a = values(1, {{kA, 1}});
    const PaletteAnimationValues b = values(2, {{kA, 0.5}, {kB, 1}}, {{kB, 1}});
    const PaletteAnimationValues sum = a + b;
    EXPECT_EQ(sum.runtimeScale, 3);
    EXPECT_EQ(sum.itemScales.at(kA), 1.5);
    EXPECT_EQ(sum.itemScales.at(kB), 1) << "a key only the right side has comes with its value";
    // kB is missing on the left, so its scale and its offset both come out as 0 - 1 = -1 and are
    // not skipped.
    const PaletteAnimationValues difference = a - b;
    EXPECT_EQ(difference.itemScales.at(kB), -1);
    EXPECT_EQ(difference.gapOffsets.at(kB), -1);
    EXPECT_EQ(b - b, PaletteAnimationValues::zero()) << "a value minus itself is zero";
    const PaletteAnimationValues half = scaled(b, 0.5);
    EXPECT_EQ(half.itemScales.at(kA), 0.25);
    EXPECT_EQ(half.center.x, 1);
    // Eight plain numbers of 2 give 8 × 4 = 32. The scales 0.5 and 1 add 0.25 and 1, and the
    // offset adds 1, which makes 34.25.
    EXPECT_DOUBLE_EQ(magnitudeSquared(b), 8 * 4 + 0.25 + 1 + 1);
}

TEST(PaletteAnimationValues, EqualityTreatsAMissingKeyAsZero) {
    EXPECT_EQ(values(0, {{kA, 0}}), values(0));
    EXPECT_NE(values(0, {{kA, 0.1}}), values(0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(values(nan), values(nan)) << "NaN never equals";

    // Dictionaries of one size with other keys, and a key missing on either side.
    const struct {
        PaletteItemValues left;
        PaletteItemValues right;
        bool equal;
    } cases[] = {
        {{{kA, 1}, {kB, 0}}, {{kA, 1}, {kC, 0}}, true},
        {{{kA, 1}, {kB, 0}}, {{kA, 1}, {kC, 0.5}}, false},
        {{{kA, 1}, {kB, 0.5}}, {{kA, 1}, {kC, 0}}, false},
        {{{kA, 1}}, {{kA, 1}, {kB, 0.5}}, false},
        {{{kA, 1}, {kB, 0.5}}, {{kA, 1}}, false},
        {{{kA, 1}, {kB, 0.5}}, {{kB, 0.5}, {kA, 1}}, true},
        {{{kA, nan}}, {{kA, nan}}, false},
    };
    for (const auto& entry : cases) {
        // Both orders are needed: a comparison that walked only the left side's keys would call
        // {kA: 1} equal to {kA: 1, kB: 0.5}. The pairs of equal size do the same for a comparison
        // that trusted the key count.
        for (const bool swapped : {false, true}) {
            const PaletteAnimationValues left = values(0, swapped ? entry.right : entry.left);
            const PaletteAnimationValues right = values(0, swapped ? entry.left : entry.right);
            EXPECT_EQ(left == right, entry.equal) << entry.left.size() << " against " << entry.right.size();
            const PaletteAnimationValues leftOffsets = values(0, {}, left.itemScales);
            const PaletteAnimationValues rightOffsets = values(0, {}, right.itemScales);
            EXPECT_EQ(leftOffsets == rightOffsets, entry.equal) << "offsets compare alike";
        }
    }
}

TEST(PaletteAnimationValues, FiniteReplacesEveryNonFiniteNumberOnce) {
    for (const double bad : test_support::kNonFiniteNumbers) {
        const LogCapture log;
        // Two bad entries in itemScales still have to give the field's name just once in the log
        // line.
        PaletteAnimationValues target =
            values(1, {{kA, bad}, {kB, bad}}, {{kB, std::numeric_limits<double>::infinity()}});
        target.center.x = bad;
        const PaletteAnimationValues repaired = target.finite("test");
        EXPECT_EQ(repaired.center.x, 0) << bad;
        EXPECT_EQ(repaired.center.y, 1) << bad;
        EXPECT_EQ(repaired.itemScales.at(kA), 0) << bad;
        EXPECT_EQ(repaired.gapOffsets.at(kB), 0) << bad;
        EXPECT_EQ(repaired, repaired) << "comparable after the repair";
        EXPECT_EQ(values(1).finite("test"), values(1));
        EXPECT_EQ(test_support::repairLines(log), test_support::repairLine("test", "center, itemScales, gapOffsets"))
            << bad << ": one line naming each field once; finite values log nothing";
        const LogCapture inPlace;
        // The earlier call on an lvalue left target unchanged, so this copy still holds the bad
        // numbers and the repair of the moved value names the same three fields.
        PaletteAnimationValues moved = target;
        EXPECT_EQ(std::move(moved).finite("in place"), repaired) << "the in-place repair gives the same values";
        EXPECT_EQ(test_support::repairLines(inPlace),
                  test_support::repairLine("in place", "center, itemScales, gapOffsets"));
    }
}

} // namespace
} // namespace zelmar
