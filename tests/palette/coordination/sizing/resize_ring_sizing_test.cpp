/*
 * Checks the arithmetic behind dragging a palette's resize ring, step by step. A drag distance
 * gives an unsnapped icon size, the modifiers held decide how that size is snapped, rounded and
 * clamped, and the result is applied to the appearance the drag started from. Padding and spacing
 * are derived from that start by one of three ways: in proportion, by the Dock preset's metrics,
 * or not at all when tracking is off. Two tables hold the snapping and appearance cases, and plain
 * tests cover the edges and a start size of zero.
 */
#include "palette/coordination/sizing/resize_ring_sizing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zelmar {
namespace {

using platform::ModifierFlags;

constexpr ModifierFlags kNone{};
constexpr ModifierFlags kOption{ModifierFlags::option};
constexpr ModifierFlags kOptionShift{ModifierFlags::option | ModifierFlags::shift};
constexpr ModifierFlags kShift{ModifierFlags::shift};

struct SnapCase {
    double unsnapped;
    ModifierFlags modifiers;
    double size;
};

class ResizeRingSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(ResizeRingSnapping, GivesTheSizeOfTheTable) {
    // Compared exactly: the expected sizes are whole numbers, so a result that was clamped but not
    // rounded would fail.
    EXPECT_EQ(resizeRingIconSize(GetParam().unsnapped, GetParam().modifiers), GetParam().size);
}

// Option alone snaps to a near preset, 60 to 64 and 250 to 256, while Option with Shift goes to
// multiples of 10, 123 to 120. The tie at 125 goes up to 130, unlike the tie at 40, which goes
// down to 32. Without Option the size is rounded, 70.5 to 71, and held between 16 and 256; Shift
// alone changes nothing. Not-a-number falls back to 64, and infinity ends at the upper limit.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeRingSnapping,
                         ::testing::Values(
                             // Equally near 32 and 48: the smaller wins.
                             SnapCase{40, kOption, 32}, SnapCase{41, kOption, 48},
                             // 128 is 28 points away: too far to snap.
                             SnapCase{100, kOption, 100}, SnapCase{60, kOption, 64}, SnapCase{123, kOptionShift, 120},
                             SnapCase{125, kOptionShift, 130},
                             // The multiple of 10 below 16 does not count: 14 is rounded and clamped.
                             SnapCase{14, kOptionShift, 16}, SnapCase{300, kNone, 256}, SnapCase{-20, kNone, 16},
                             SnapCase{70.5, kNone, 71}, SnapCase{70.5, kShift, 71}, SnapCase{250, kOption, 256},
                             SnapCase{std::numeric_limits<double>::quiet_NaN(), kNone, 64},
                             SnapCase{std::numeric_limits<double>::infinity(), kOption, 256}),
                         [](const ::testing::TestParamInfo<SnapCase>& info) {
                             // gtest allows just letters, digits and underscores in these names,
                             // so sizes such as -20 or 70.5 cannot serve and the row's index does.
                             return "Row" + std::to_string(info.index);
                         });

// `name` becomes the test's name and has to be unique; `size` is the new icon size, and the fields
// after it are the values expected of the result.
struct AppearanceCase {
    std::string name;
    PaletteAppearance start;
    double size;
    double padding;
    double spacing;
    double endPadding;
};

PaletteAppearance proportional(double size, double padding, double spacing) {
    PaletteAppearance appearance;
    appearance.iconSize = size;
    appearance.iconPadding = padding;
    appearance.iconSpacing = spacing;
    appearance.endPaddingPercent = 20;
    appearance.paddingAndSpacingTrackIconSize = true;
    return appearance;
}

PaletteAppearance dockLike() {
    // The Dock preset's own metrics for 64-point icons.
    const PaletteAppearance appearance = PaletteAppearance::dockPreset(64);
    // Guards the Dock rows of the table, which rest on a start that counts as the preset. An
    // EXPECT, since gtest's fatal assertions cannot be used in a function that returns a value.
    EXPECT_TRUE(appearance.matchesDockPresetMetrics());
    return appearance;
}

class ResizeRingAppearance : public ::testing::TestWithParam<AppearanceCase> {};

TEST_P(ResizeRingAppearance, DerivesPaddingAndSpacingFromTheNewSize) {
    const AppearanceCase& test = GetParam();
    // The result is worked out from the appearance at the start of the drag, not from an earlier
    // result, so rounding cannot add up over a drag.
    const PaletteAppearance result = resizeRingAppearance(ResizeRingStart::of(test.start), test.size);
    EXPECT_EQ(result.iconSize, test.size);
    EXPECT_EQ(result.iconPadding, test.padding);
    EXPECT_EQ(result.iconSpacing, test.spacing);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is looked at separately. A spacing of
    // -0.4 halved is -0.2, which rounds to negative zero.
    EXPECT_FALSE(std::signbit(result.iconSpacing) && result.iconSpacing == 0) << "no negative zero";
    EXPECT_EQ(result.endPaddingPercent, test.endPadding);
}

// From 64 to 96 the factor is 1.5, so padding 8 becomes 12 and spacing 4 becomes 6. Spacing -30
// doubled would be -60, but it is held at -4, the negative of the new padding. Proportional rows
// keep their end padding of 20 percent, while the Dock rows take theirs from the class of the new
// size: 0 at 47, 10 from 48.
INSTANTIATE_TEST_SUITE_P(
    Classes, ResizeRingAppearance,
    ::testing::Values(AppearanceCase{"ProportionalGrowth", proportional(64, 8, 4), 96, 12, 6, 20},
                      AppearanceCase{"ProportionalShrink", proportional(64, 8, 4), 16, 2, 1, 20},
                      AppearanceCase{"SpacingNoLowerThanMinusThePadding", proportional(64, 2, -30), 128, 4, -4, 20},
                      AppearanceCase{"NegativeZeroSpacingIsZero", proportional(64, 8, -0.4), 32, 4, 0, 20},
                      AppearanceCase{"DockBelow48", dockLike(), 47, 7, -5, 0},
                      AppearanceCase{"DockFrom48", dockLike(), 48, 10, -6, 10},
                      AppearanceCase{"DockFrom128", dockLike(), 128, 11, -5, 10}),
    [](const ::testing::TestParamInfo<AppearanceCase>& info) { return info.param.name; });

TEST(ResizeRingSizing, WithoutTrackingOnlyTheIconSizeChangesAndTheDistanceRunsAwayFromTheEdge) {
    PaletteAppearance start = proportional(64, 8, 4);
    start.paddingAndSpacingTrackIconSize = false;
    const PaletteAppearance result = resizeRingAppearance(ResizeRingStart::of(start), 100);
    EXPECT_EQ(result.iconPadding, 8);
    EXPECT_EQ(result.iconSpacing, 4);

    // The press is at x 500, y 40. Going 30 up in y gives 64 + 30 = 94 at the bottom edge and 64 -
    // 30 = 34 at the top; going 20 right gives 84 at the left edge and 44 at the right. These are
    // raw sizes, before any snapping or clamping.
    const Point press{500, 40};
    EXPECT_EQ(unsnappedIconSize(64, PaletteEdge::bottom, press, Point(500, 70)), 94);
    EXPECT_EQ(unsnappedIconSize(64, PaletteEdge::top, press, Point(500, 70)), 34);
    EXPECT_EQ(unsnappedIconSize(64, PaletteEdge::left, press, Point(520, 40)), 84);
    EXPECT_EQ(unsnappedIconSize(64, PaletteEdge::right, press, Point(520, 40)), 44);
}

TEST(ResizeRingSizing, AStartSizeOfZeroResizesProportionallyFromNothing) {
    PaletteAppearance start = proportional(0, 8, 4);
    const ResizeRingStart ring = ResizeRingStart::of(start);
    EXPECT_EQ(ring.mode, ResizeRingStart::Mode::proportional);
    // A ratio of 64 to 0 has no usable value, so the padding comes out as 0 rather than infinite,
    // and the start's 8 is not kept.
    EXPECT_EQ(resizeRingAppearance(ring, 64).iconPadding, 0);
}

} // namespace
} // namespace zelmar
