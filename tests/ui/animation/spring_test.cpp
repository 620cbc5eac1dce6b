/*
 * Springs and curves are checked against values worked out apart from the code under test. The
 * spring's position factors are compared with fixed numbers and with releasedAtRest, then put
 * through finite differences to show that they obey the equation of motion. The Animation tests
 * reuse those results one level up: a sample's displacement is the part of the change still to go,
 * so it starts at 1 and falls towards 0, the reverse of a timing curve's progress.
 */
#include "ui/animation/spring.h"

#include "ui/animation/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace zelmar::ui {
namespace {

constexpr double kPi = std::numbers::pi;

// The closed forms of a unit displacement released at rest, per damping regime.
double releasedAtRest(double response, double damping, double t) {
    const double w = 2 * kPi / response;
    if (damping < 1) {
        // Division by wd below is why critical damping needs its own branch: at damping 1 the root
        // is 0.
        const double wd = w * std::sqrt(1 - damping * damping);
        return std::exp(-damping * w * t) * (std::cos(wd * t) + damping * w / wd * std::sin(wd * t));
    }
    if (damping == 1) {
        return std::exp(-w * t) * (1 + w * t);
    }
    const double root = std::sqrt(damping * damping - 1);
    // Both rates are negative because root is smaller than damping. For damping 1.5, root is about
    // 1.118, so r1 is about -0.382w and r2 about -2.618w.
    const double r1 = -w * (damping - root);
    const double r2 = -w * (damping + root);
    return (r1 * std::exp(r2 * t) - r2 * std::exp(r1 * t)) / (r1 - r2);
}

TEST(SpringTest, TheDropGapSpringAtFixedTimes) {
    const Spring spring(0.25, 0.85);
    EXPECT_DOUBLE_EQ(spring.naturalFrequency(), 8 * kPi);
    struct Case {
        double t;
        double displacement;
    };
    // 1 − ζ² = 0.2775, ω = 8π.
    const Case cases[] = {{0, 1},
                          {0.05, 0.611897554214538},
                          {0.1, 0.2136308299827339},
                          {0.2, -0.0016169928697985256},
                          {0.25, -0.006019960711833868},
                          {0.5, 3.3918141549555026e-05}};
    for (const Case& c : cases) {
        // The negative values at 0.2 and 0.25 are the overshoot past the target, so their sign
        // matters.
        EXPECT_NEAR(spring.position(c.t).displacement, c.displacement, 1e-12) << c.t;
    }
    // Critical damping with ω = 4π: ωt is about 1.2566, and exp(-1.2566) * 2.2566 gives 0.6423.
    EXPECT_NEAR(Spring(0.5, 1).position(0.1).displacement, 0.6422604435304354, 1e-12);
}

// Every regime solves x'' + 2ζωx' + ω²x = 0 with the initial conditions of its two factors, and the
// velocity factors are the derivatives of the position factors.
TEST(SpringTest, FactorsSolveTheOscillatorInEveryDampingRegime) {
    for (double damping : {0.0, 0.3, 0.85, 1.0, 1.5, 3.0}) {
        const Spring spring(0.4, damping);
        const double w = spring.naturalFrequency();
        EXPECT_NEAR(spring.position(0).displacement, 1, 1e-12) << damping;
        EXPECT_NEAR(spring.position(0).velocity, 0, 1e-12) << damping;
        EXPECT_NEAR(spring.velocity(0).displacement, 0, 1e-9) << damping;
        EXPECT_NEAR(spring.velocity(0).velocity, 1, 1e-9) << damping;
        for (double t : {0.03, 0.1, 0.27, 0.6}) {
            EXPECT_NEAR(spring.position(t).displacement, releasedAtRest(0.4, damping, t), 1e-9) << damping << " " << t;
            // Dividing by h² magnifies rounding errors of about 1e-16 to about 1e-4, so a smaller
            // step would drown the second difference in noise.
            const double h = 1e-6;
            // The equation is linear, so the factor of the starting displacement and that of the
            // starting velocity must each solve it alone.
            for (auto factor : {&SpringFactors::displacement, &SpringFactors::velocity}) {
                const double x0 = spring.position(t - h).*factor;
                const double x1 = spring.position(t).*factor;
                const double x2 = spring.position(t + h).*factor;
                const double rate = (x2 - x0) / (2 * h);
                const double acceleration = (x2 - 2 * x1 + x0) / (h * h);
                EXPECT_NEAR(spring.velocity(t).*factor, rate, 1e-4 * std::max(1.0, w)) << damping << " " << t;
                EXPECT_NEAR(acceleration + 2 * damping * w * rate + w * w * x1, 0, 1e-2 * w * w) << damping << " " << t;
            }
        }
    }
}

TEST(SpringTest, ParametersThatCannotBeUsedAreReplaced) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The frequency is 2π / response, so a response of zero, below zero or NaN must give way to a
    // positive one.
    EXPECT_GT(Spring(0, 0.85).response(), 0);
    EXPECT_GT(Spring(-1, 0.85).response(), 0);
    EXPECT_GT(Spring(nan, 0.85).response(), 0);
    EXPECT_EQ(Spring(0.25, -1).dampingFraction(), 0);
    EXPECT_EQ(Spring(0.25, nan).dampingFraction(), 1);
    EXPECT_EQ(Spring(0.25, 0.85, nan).blendDuration(), 0);
    EXPECT_TRUE(std::isfinite(Spring(0, 0.85).position(0.5).displacement));
}

TEST(AnimationTest, CurveSamplesAreTheCurveOverItsDurationAndFinishThere) {
    const Animation animation = Animation::easeOut(0.2);
    const AnimationSample half = animation.sample(0.1);
    EXPECT_NEAR(half.position.displacement, 1 - TimingCurve::easeOut().value(0.5), 1e-12);
    EXPECT_EQ(half.position.velocity, 0);
    // The slope is per unit of progress; dividing by the duration makes it per unit of time, and
    // the minus sign is there because the remaining part shrinks.
    EXPECT_NEAR(half.rate.displacement, -TimingCurve::easeOut().slope(0.5) / 0.2, 1e-12);
    EXPECT_FALSE(half.finished);
    // The end is inclusive: a sample at exactly the duration has finished.
    EXPECT_TRUE(animation.sample(0.2).finished);
    EXPECT_EQ(animation.sample(0.3).position.displacement, 0);
    EXPECT_TRUE(Animation::linear(0).sample(0).finished);
    EXPECT_TRUE(Animation::linear(-1).sample(0).finished);
    EXPECT_EQ(Animation::easeInOut(0.35), Animation::easeInOut(0.35));
    EXPECT_NE(Animation::easeInOut(0.35), Animation::easeIn(0.35));
}

TEST(AnimationTest, SpringSamplesNeverFinishByTime) {
    const Animation animation = Animation::spring(0.25, 0.85);
    EXPECT_TRUE(animation.isSpring());
    const AnimationSample sample = animation.sample(0.1);
    EXPECT_FALSE(sample.finished);
    EXPECT_NEAR(sample.position.displacement, 0.2136308299827339, 1e-12);
    // Code that waits for finished alone would still be waiting on this spring at 100.
    EXPECT_FALSE(animation.sample(100).finished);
}

} // namespace
} // namespace zelmar::ui
