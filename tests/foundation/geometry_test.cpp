/*
 * Pins down rectangle arithmetic, the conversion between two global coordinate spaces and the text
 * form of geometry values. Most tests walk a table of inputs with expected results, and a failing
 * row is labelled by its description. Rectangles may be stored with negative sizes, so the tests
 * separate exact equality of the stored numbers from equalTo, which compares the standardized
 * area. The null rectangle, shared as one constant, recurs as the result that stands for no area.
 */
#include "foundation/geometry.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/double_description.h"

namespace zelmar {
namespace {

const Rect null = Rect::null();

TEST(Rect, EdgesReadTheStandardizedRect) {
    // From x 10 a width of -4 reaches back to 6, and from y 20 a height of -6 reaches back to 14,
    // so the middle is at 8 and 17.
    const Rect flippedBoth(10, 20, -4, -6);
    EXPECT_EQ(flippedBoth.standardized(), Rect(6, 14, 4, 6));
    EXPECT_EQ(flippedBoth.minX(), 6);
    EXPECT_EQ(flippedBoth.midX(), 8);
    EXPECT_EQ(flippedBoth.maxX(), 10);
    EXPECT_EQ(flippedBoth.minY(), 14);
    EXPECT_EQ(flippedBoth.midY(), 17);
    EXPECT_EQ(flippedBoth.maxY(), 20);
    EXPECT_EQ(flippedBoth.width(), 4);
    EXPECT_EQ(flippedBoth.height(), 6);
    EXPECT_TRUE(flippedBoth.equalTo(Rect(6, 14, 4, 6)));
    // The operator compares the fields as stored, so two rectangles covering the same area still
    // differ when one has a negative size.
    EXPECT_NE(flippedBoth, Rect(6, 14, 4, 6));
}

TEST(Rect, NullAndEmptyAreDistinct) {
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.isEmpty());
    // A rectangle without width is empty yet keeps its position, so it must not be taken for null.
    EXPECT_FALSE(Rect(5, 5, 0, 10).isNull());
    EXPECT_TRUE(Rect(5, 5, 0, 10).isEmpty());
    EXPECT_FALSE(Rect(5, 5, 1, 1).isEmpty());
    EXPECT_TRUE(null.equalTo(Rect::null()));
    EXPECT_FALSE(null.equalTo(Rect::zero()));
}

struct PairCase {
    Rect a;
    Rect b;
    Rect intersection;
    Rect unionRect;
    bool intersects;
    // Containment has a direction, a around b, while the intersection is the same either way and
    // is checked both ways below.
    bool aContainsB;
};

TEST(Rect, IntersectionUnionAndContainmentFollowCoreGraphics) {
    const std::vector<PairCase> cases = {
        // Overlapping.
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(5, 5, 5, 5), Rect(0, 0, 15, 15), true, false},
        // Disjoint: the intersection is the null rect.
        {Rect(0, 0, 10, 10), Rect(20, 0, 5, 5), null, Rect(0, 0, 25, 10), false, false},
        // Touching edges meet in an empty rect, which does not count as intersecting.
        {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(10, 0, 0, 10), Rect(0, 0, 20, 10), false, false},
        // Nested, with a negative size on the inner one.
        {Rect(0, 0, 10, 10), Rect(8, 8, -4, -4), Rect(4, 4, 4, 4), Rect(0, 0, 10, 10), true, true},
        // Identical rects contain each other.
        {Rect(1, 2, 3, 4), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4), true, true},
        // The null rect is ignored by union and makes everything else null or false.
        {Rect(1, 2, 3, 4), null, null, Rect(1, 2, 3, 4), false, false},
        {null, null, null, null, false, false},
        // An empty rect still takes part in union.
        {Rect(0, 0, 10, 10), Rect(20, 20, 0, 0), null, Rect(0, 0, 20, 20), false, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.a.description() + " with " + c.b.description();
        EXPECT_TRUE(c.a.intersection(c.b).equalTo(c.intersection)) << label;
        EXPECT_TRUE(c.b.intersection(c.a).equalTo(c.intersection)) << label;
        EXPECT_TRUE(c.a.unionWith(c.b).equalTo(c.unionRect)) << label;
        EXPECT_EQ(c.a.intersects(c.b), c.intersects) << label;
        EXPECT_EQ(c.a.contains(c.b), c.aContainsB) << label;
    }
}

TEST(Rect, PointContainmentIsHalfOpen) {
    const Rect rect(0, 0, 10, 20);
    // The low edges belong to the rectangle and the high ones do not: x 0 is inside, x 10 is
    // outside, so neighbours that share an edge never both claim a point.
    const std::vector<std::pair<Point, bool>> cases = {
        {{0, 0}, true},   {{9.999, 19.999}, true}, {{10, 5}, false},
        {{5, 20}, false}, {{-0.001, 5}, false},    {{5, 10}, true},
    };
    for (const auto& [point, inside] : cases) {
        EXPECT_EQ(rect.contains(point), inside) << point.description();
    }
    EXPECT_FALSE(null.contains(Point{0, 0}));
    // Standardized, this covers 0 to 10 on both axes, so its low corner is inside.
    EXPECT_TRUE(Rect(10, 10, -10, -10).contains(Point{0, 0}));
}

TEST(Rect, InsetOffsetAndIntegral) {
    // An inset takes its amount from both sides. Width 10 inset by 5 leaves 0, still a placed
    // rectangle, but by 6 it would be -2 and the result is null. EdgeInsets lists top, left,
    // bottom, right, and y grows upwards: bottom 10 moves y to 10, and the height is 50 - 5 - 10 =
    // 35. Integral rounds the edges outwards, not the size: 0.5 to 2.8 becomes 0 to 3, and 1.2 to
    // 3.9 becomes 1 to 4.
    const std::vector<std::pair<Rect, Rect>> cases = {
        {Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4)},
        {Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12)},
        {Rect(0, 0, 10, 10).insetBy(5, 5), Rect(5, 5, 0, 0)},
        {Rect(0, 0, 10, 10).insetBy(6, 0), null},
        {Rect(10, 10, -10, -10).insetBy(1, 1), Rect(1, 1, 8, 8)},
        {Rect(0, 0, 100, 50).insetBy(EdgeInsets{5, 1, 10, 2}), Rect(1, 10, 97, 35)},
        {null.insetBy(-5, -5), null},
        {Rect(1, 2, 3, 4).offsetBy(10, -2), Rect(11, 0, 3, 4)},
        {null.offsetBy(1, 1), null},
        {Rect(0.5, 1.2, 2.3, 2.7).integral(), Rect(0, 1, 3, 3)},
        {Rect(-0.5, -1.5, 1, 1).integral(), Rect(-1, -2, 2, 2)},
        {Rect(2, 3, 4, 5).integral(), Rect(2, 3, 4, 5)},
        {null.integral(), null},
    };
    for (const auto& [actual, expected] : cases) {
        EXPECT_TRUE(actual.equalTo(expected)) << actual.description() << " vs " << expected.description();
    }
}

TEST(Rect, EqualityIsExact) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Rect(0.1 + 0.2, 0, 1, 1), Rect(0.1 + 0.2, 0, 1, 1));
    // In doubles 0.1 + 0.2 is 0.30000000000000004, and no tolerance hides the difference.
    EXPECT_NE(Rect(0.1 + 0.2, 0, 1, 1), Rect(0.3, 0, 1, 1));
    // NaN is unequal to itself, so a rectangle holding one does not even equal an identical copy.
    EXPECT_NE(Rect(nan, 0, 1, 1), Rect(nan, 0, 1, 1));
    EXPECT_NE((Point{nan, 0}), (Point{nan, 0}));
    EXPECT_EQ((Size{2, 3}), (Size{2, 3}));
}

TEST(GlobalSpaces, ConversionUsesThePrimaryDisplayHeight) {
    constexpr double primaryHeight = 1080;
    // The flipped y is the primary height minus y minus the rectangle's own height: 1080 - 1056 -
    // 24 = 0, and 1080 - 1200 - 300 = -420. The last row standardizes to y 10 and height 100,
    // which gives 970.
    const std::vector<std::pair<Rect, Rect>> cases = {
        // A menu-bar-high strip at the top of the primary display.
        {Rect(0, 1056, 1920, 24), Rect(0, 0, 1920, 24)},
        // A window on a display above the primary one has a negative window-server y.
        {Rect(100, 1200, 400, 300), Rect(100, -420, 400, 300)},
        // A negative size is standardized first.
        {Rect(10, 110, 50, -100), Rect(10, 970, 50, 100)},
    };
    for (const auto& [appKit, windowServer] : cases) {
        EXPECT_EQ(windowServerRectFromAppKit(appKit, primaryHeight), windowServer) << appKit.description();
        // The way back yields the standardized rectangle; a negative size is not recovered.
        EXPECT_EQ(appKitRectFromWindowServer(windowServer, primaryHeight), appKit.standardized());
    }
    EXPECT_TRUE(windowServerRectFromAppKit(null, primaryHeight).isNull());
    // A point has no height to subtract, so 1080 - 1000 = 80, and the same step undoes itself.
    EXPECT_EQ(windowServerPointFromAppKit(Point{5, 1000}, primaryHeight), (Point{5, 80}));
    EXPECT_EQ(appKitPointFromWindowServer(Point{5, 80}, primaryHeight), (Point{5, 1000}));
}

TEST(GeometryText, DescriptionsPrintDoublesAsThePlatformDoes) {
    EXPECT_EQ(Rect(0, 0, 1920, 1080).description(), "(0.0, 0.0, 1920.0, 1080.0)");
    EXPECT_EQ(Rect(-0.5, 1366.5, 0.1, 1e16).description(), "(-0.5, 1366.5, 0.1, 1e+16)");
    EXPECT_EQ((Point{1.25, -3}).description(), "(1.25, -3.0)");
    EXPECT_EQ((Size{0, 2}).description(), "(0.0, 2.0)");
    EXPECT_EQ((EdgeInsets{1, 2, 3, 4}).description(), "NSEdgeInsets(top: 1.0, left: 2.0, bottom: 3.0, right: 4.0)");
    // Whole values keep a trailing .0, and the digits are the shortest that read back to the same
    // double. Exponents take over between 0.0001 and 1e-05 at the small end and at 1e16 at the
    // large end, with at least two exponent digits. Negative zero keeps its sign.
    const std::vector<std::pair<double, std::string>> numbers = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e-4, "0.0001"},
        {1e-5, "1e-05"},
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {1.0 / 3, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : numbers) {
        EXPECT_EQ(doubleDescription(value), text);
    }
}

} // namespace
} // namespace zelmar
