#include "dock/reservation/reservation_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar {
namespace {

// The depth search grows by half the shortfall (at least 1) and shrinks by the whole excess,
// within the Dock's tile sizes.
TEST(ReservationTileSearch, NextTileSize) {
    struct Case {
        double tileSize;
        double shortfall;
        double next;
    };
    const Case cases[] = {
        {20, 7, 23},    {20, 1.5, 21},  {48, 0.51, 49}, {126, 9, 128},
        {48, -3.5, 44}, {48, -2.5, 45}, {16, -4, 16},   {128, 3, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextTileSize(c.tileSize, c.shortfall), c.next) << c.tileSize << " " << c.shortfall;
    }
}

TEST(ReservationTileSearch, NumbersInTheDepthWarningReadBackTheSame) {
    EXPECT_EQ(shortestDecimal(48), "48.0");
    EXPECT_EQ(shortestDecimal(100), "100.0");
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
    EXPECT_EQ(shortestDecimal(-12.25), "-12.25");
    EXPECT_EQ(shortestDecimal(1.0 / 3), "0.3333333333333333");
}

} // namespace
} // namespace zelmar
