/*
 * Checks how a keyframe animation turns a fraction of its duration into a value, and what it falls
 * back on when parts of its description are missing.
 */
#include "ui/animation/keyframe_animation.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmar::ui {
namespace {

// Control points at x = 1/3 and 2/3 make x equal to the curve's parameter t, so this is 1 - (1 -
// t)² and `kFalling` is t²: a parabola, up and down.
const TimingCurve kRising(1.0 / 3, 2.0 / 3, 2.0 / 3, 1);
const TimingCurve kFalling(1.0 / 3, 0, 2.0 / 3, 1.0 / 3);

KeyframeAnimation bounce(double peak) {
    return {kTranslationY, {0, peak, 0}, {0, 0.5, 1}, {kRising, kFalling}, 0.7, 0, nullptr};
}

TEST(KeyframeAnimationTest, EachSegmentIsEasedByItsTimingFunctionBetweenItsKeyTimes) {
    const KeyframeAnimation animation = bounce(30);
    struct Case {
        double fraction;
        double value;
    };
    // At 0.1 the rising half is 0.2 through: 1 - 0.8² = 0.36, times 30 is 10.8. Fractions outside
    // 0 to 1 take the value of the nearer end.
    const Case cases[] = {
        {0, 0}, {0.25, 30 * (1 - 0.25)}, {0.5, 30}, {0.75, 30 * (1 - 0.25)},
        {1, 0}, {0.1, 30 * (1 - 0.64)},  {-1, 0},   {2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(animation.valueAt(c.fraction), c.value, 1e-7) << c.fraction;
    }
    EXPECT_EQ(animation.valueAt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(KeyframeAnimationTest, MissingPartsTakeThePlatformDefaults) {
    // Without matching key times the values are spaced evenly; a segment without a timing function
    // is linear.
    const KeyframeAnimation even{kTranslationX, {0, 10, 40}, {0, 1}, {}, 0, 0, nullptr};
    EXPECT_NEAR(even.valueAt(0.25), 5, 1e-12);
    // The values sit at 0, 0.5 and 1, so this is halfway from 10 to 40.
    EXPECT_NEAR(even.valueAt(0.75), 25, 1e-12);
    // A duration of 0 gives way to 0.25 s.
    EXPECT_EQ(even.effectiveDuration(), 0.25);
    const KeyframeAnimation hold{kTranslationX, {0, 0}, {0, 1}, {}, 0.943, 0, nullptr};
    EXPECT_EQ(hold.valueAt(0.5), 0);
    EXPECT_EQ(hold.effectiveDuration(), 0.943);
    EXPECT_EQ((KeyframeAnimation{kOpacity, {0.5}, {}, {}, 1, 0, nullptr}).valueAt(0.3), 0.5);
    EXPECT_EQ((KeyframeAnimation{kOpacity, {}, {}, {}, 1, 0, nullptr}).valueAt(0.3), 0);
}

} // namespace
} // namespace zelmar::ui
