/*
 * Checks two ways from a number to a version: a closest match that answers for any int, and an
 * exact lookup by raw value that can come back empty.
 */
#include "model/placement/tamberlin_version.h"

#include <gtest/gtest.h>

#include <climits>

namespace zelmar {
namespace {

TEST(TamberlinVersion, TheClosestGenerationOfEveryMajorVersion) {
    // The switch between 15 and 26 falls at 20.5: 20 is five from 15 and goes down, 21 is five
    // from 26 and goes up.
    const struct {
        int major;
        TamberlinVersion expected;
    } cases[] = {
        {11, TamberlinVersion::macOS15}, {15, TamberlinVersion::macOS15},      {20, TamberlinVersion::macOS15},
        {21, TamberlinVersion::macOS26}, {26, TamberlinVersion::macOS26},      {27, TamberlinVersion::macOS27},
        {30, TamberlinVersion::macOS27}, {INT_MIN, TamberlinVersion::macOS15}, {INT_MAX, TamberlinVersion::macOS27},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(closestTamberlinVersion(c.major), c.expected) << c.major;
    }
}

TEST(TamberlinVersion, RawValuesAndNames) {
    EXPECT_EQ(rawValue(TamberlinVersion::macOS26), 26);
    EXPECT_EQ(tamberlinVersion(27), TamberlinVersion::macOS27);
    EXPECT_EQ(tamberlinVersion(16), std::nullopt);
    EXPECT_EQ(displayName(TamberlinVersion::macOS15), "macOS 15");
    EXPECT_LT(TamberlinVersion::macOS15, TamberlinVersion::macOS26);
}

} // namespace
} // namespace zelmar
