/*
 * Arithmetic on keyed and geometric values is checked with small sums, where a key absent from one
 * side acts as zero.
 */
#include "ui/animation/vector_arithmetic.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace zelmar::ui {
namespace {

using Scales = KeyedVector<int>;

Scales scales(std::map<int, double> values) {
    return Scales{std::move(values)};
}

// These fail at compile time if a type loses an operation the concept requires.
static_assert(VectorArithmetic<double>);
static_assert(VectorArithmetic<Point>);
static_assert(VectorArithmetic<Size>);
static_assert(VectorArithmetic<Rect>);
static_assert(VectorArithmetic<Scales>);

TEST(KeyedVectorTest, SumsAndDifferencesTakeKeysFromBothSidesWithMissingOnesAsZero) {
    const Scales a = scales({{1, 1}, {2, 0.5}});
    const Scales b = scales({{2, 0.25}, {3, 2}});
    EXPECT_EQ((a + b).values, (std::map<int, double>{{1, 1}, {2, 0.75}, {3, 2}}));
    // Key 3 exists in b alone, so it becomes 0 - 2 = -2 and is not dropped.
    EXPECT_EQ((a - b).values, (std::map<int, double>{{1, 1}, {2, 0.25}, {3, -2}}));
    EXPECT_EQ(scaled(b, 2).values, (std::map<int, double>{{2, 0.5}, {3, 4}}));
    EXPECT_DOUBLE_EQ(magnitudeSquared(a), 1.25);
    // Reading an absent key works on a const value, so it cannot insert one.
    EXPECT_EQ(b[7], 0);
}

TEST(KeyedVectorTest, EqualityCountsAMissingKeyAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(scales({{1, 0}}), Scales{});
    EXPECT_EQ(scales({{1, 2}}) - scales({{1, 2}}), Scales{});
    EXPECT_NE(scales({{1, 0.1}}), Scales{});
    // Both orders are tested because the unmatched key may be on either side.
    EXPECT_NE(Scales{}, scales({{1, 0.1}}));
    // NaN differs from itself, so even identical contents compare unequal.
    EXPECT_NE(scales({{1, nan}}), scales({{1, nan}}));
}

TEST(GeometryArithmeticTest, RectanglesAnimateComponentByComponent) {
    const Rect a{{1, 2}, {10, 20}};
    const Rect b{{3, 4}, {30, 40}};
    EXPECT_EQ(a + b, (Rect{{4, 6}, {40, 60}}));
    EXPECT_EQ(b - a, (Rect{{2, 2}, {20, 20}}));
    EXPECT_EQ(scaled(a, 0.5), (Rect{{0.5, 1}, {5, 10}}));
    EXPECT_DOUBLE_EQ(magnitudeSquared(a), 1 + 4 + 100 + 400);
}

} // namespace
} // namespace zelmar::ui
