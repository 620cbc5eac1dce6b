/*
 * A timing curve takes a time, the x of a cubic Bézier from (0, 0) to (1, 1), and returns its y.
 * The tests find expected points without solving for the parameter: by parabolas whose x equals
 * the parameter, or by computing x and y from one shared parameter.
 */
#include "ui/animation/timing_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelmar::ui {
namespace {

// The cubic Bézier coordinate from 0 to 1 with control values p1 and p2 at parameter s.
double bezier(double p1, double p2, double s) {
    const double r = 1 - s;
    // The start value 0 drops its term and the end value 1 leaves s³. For example, bezier(0.42, 1,
    // 0.5) is 0.1575 + 0.375 + 0.125 = 0.6575.
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

TEST(TimingCurveTest, NamedCurvesUseThePlatformControlPoints) {
    struct Case {
        TimingCurve curve;
        Point first;
        Point second;
    };
    const Case cases[] = {
        {TimingCurve::linear(), {0, 0}, {1, 1}},
        {TimingCurve::easeIn(), {0.42, 0}, {1, 1}},
        {TimingCurve::easeOut(), {0, 0}, {0.58, 1}},
        {TimingCurve::easeInOut(), {0.42, 0}, {0.58, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.curve.firstControlPoint(), c.first);
        EXPECT_EQ(c.curve.secondControlPoint(), c.second);
    }
}

// The bounce curves are exact parabolas: (1/3, 2/3, 2/3, 1) is 1 − (1 − t)², (1/3, 0, 2/3, 1/3) is t².
TEST(TimingCurveTest, QuadraticCurvesMatchTheirClosedForms) {
    // Control x values of 1/3 and 2/3 make x(s) = s, so y can be written directly in t: rising at
    // 0.25 is 1 - 0.5625 = 0.4375.
    const TimingCurve rising(1.0 / 3, 2.0 / 3, 2.0 / 3, 1);
    const TimingCurve falling(1.0 / 3, 0, 2.0 / 3, 1.0 / 3);
    for (double t : {0.0, 0.05, 0.2, 0.25, 0.5, 0.7, 0.9, 0.99, 1.0}) {
        EXPECT_NEAR(rising.value(t), 1 - (1 - t) * (1 - t), 1e-9) << t;
        EXPECT_NEAR(falling.value(t), t * t, 1e-9) << t;
        EXPECT_NEAR(falling.slope(t), 2 * t, 1e-6) << t;
        EXPECT_NEAR(TimingCurve::linear().value(t), t, 0) << t;
    }
}

TEST(TimingCurveTest, EasedValuesLieOnTheCurveAtEveryParameter) {
    // The last curve leaves the 0 to 1 range, with y about -0.058 at s = 0.1, so eased values must
    // not be clamped.
    const TimingCurve curves[] = {TimingCurve::easeIn(), TimingCurve::easeOut(), TimingCurve::easeInOut(),
                                  TimingCurve(0.25, 0.1, 0.25, 1), TimingCurve(0.5, -0.4, 0.5, 1.4)};
    for (const TimingCurve& curve : curves) {
        const Point a = curve.firstControlPoint();
        const Point b = curve.secondControlPoint();
        for (double s : {0.1, 0.3, 0.5, 0.8, 0.95}) {
            EXPECT_NEAR(curve.value(bezier(a.x, b.x, s)), bezier(a.y, b.y, s), 1e-7) << s;
        }
    }
    // Ease-in-out is symmetric about its middle.
    for (double t : {0.1, 0.3, 0.45}) {
        EXPECT_NEAR(TimingCurve::easeInOut().value(t) + TimingCurve::easeInOut().value(1 - t), 1, 1e-9);
    }
    EXPECT_NEAR(TimingCurve::easeInOut().value(0.5), 0.5, 1e-9);
}

TEST(TimingCurveTest, ProgressOutsideTheCurveIsClampedAndControlXValuesStayInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(TimingCurve::easeIn().value(-0.5), 0);
    // NaN compares false with both bounds, so a plain clamp would let it through.
    EXPECT_EQ(TimingCurve::easeIn().value(nan), 0);
    EXPECT_EQ(TimingCurve::easeIn().value(1.5), 1);
    // Control x values within 0 to 1 keep x from running backwards, which gives each time a single
    // value; y values need no such limit.
    const TimingCurve wild(-2, 0.5, 3, 0.5);
    EXPECT_EQ(wild.firstControlPoint(), (Point{0, 0.5}));
    EXPECT_EQ(wild.secondControlPoint(), (Point{1, 0.5}));
    EXPECT_TRUE(std::isfinite(wild.value(0.5)));
}

} // namespace
} // namespace zelmar::ui
