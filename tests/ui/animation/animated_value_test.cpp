/*
 * Checks how an animated value moves towards its target under curves, springs and jumps, and when
 * the completions of the surrounding transactions run. Each test sets a target inside a
 * transaction and then moves a simulated clock, so frames come without real waiting. Values on the
 * way are compared with the formula of the curve or spring at the elapsed time, final ones for
 * exact equality. Completions go through the clock's main executor, so tests let it run before
 * they count them.
 */
#include "ui/animation/animated_value.h"

#include "support/qt/animation_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zelmar::ui {
namespace {

using namespace std::chrono_literals;

// A record shaped like the palettes' animation values: plain numbers beside a map keyed by item.
struct Shape {
    Point center;
    double gapScale = 0;
    KeyedVector<std::string> itemScales;

    // The operators work field by field. A field added to the record has to be added to each of
    // them; one left out here would come back as its default.
    friend Shape operator+(const Shape& a, const Shape& b) {
        return {a.center + b.center, a.gapScale + b.gapScale, a.itemScales + b.itemScales};
    }
    friend Shape operator-(const Shape& a, const Shape& b) {
        return {a.center - b.center, a.gapScale - b.gapScale, a.itemScales - b.itemScales};
    }
    friend Shape scaled(const Shape& value, double factor) {
        return {scaled(value.center, factor), value.gapScale * factor, scaled(value.itemScales, factor)};
    }
    friend double magnitudeSquared(const Shape& value) {
        return magnitudeSquared(value.center) + value.gapScale * value.gapScale + magnitudeSquared(value.itemScales);
    }
    bool operator==(const Shape&) const = default;
};
// Stops the build here, at the record itself, if an operation that animating needs is missing from
// `Shape`.
static_assert(VectorArithmetic<Shape>);

// Values made in a test body are destroyed before the fixture's members, so the animator they
// refer to outlives them.
class AnimatedValueTest : public ::testing::Test {
protected:
    // Runs `change` in a transaction with `animation` whose completion counts into `completions`.
    template <class Change> void animate(Animation animation, Change&& change) {
        withAnimation(animation, std::forward<Change>(change), time.main, [this] { ++completions; });
    }

    test_support::AnimationClock time;
    int completions = 0;
};

TEST_F(AnimatedValueTest, ACurveMovesTheValueAlongItsTimingFunction) {
    AnimatedValue<double> value(time.animator, 0.0);
    int changes = 0;
    const Connection connection = value.changed().connect([&] { ++changes; });
    animate(Animation::easeInOut(0.35), [&] { value.setTarget(10); });
    // Starting an animation leaves the value where it was; the target is readable at once, but
    // movement comes with the frames.
    EXPECT_EQ(value.value(), 0);
    EXPECT_EQ(value.target(), 10);
    EXPECT_TRUE(value.isAnimating());
    time.advanceFrames(6);
    // Six frames are about 0.1 s, so progress is about 0.1 / 0.35 = 0.29.
    const double progress = time.secondsOf(6) / 0.35;
    EXPECT_NEAR(value.value(), 10 * TimingCurve::easeInOut().value(progress), 1e-9);
    // One signal for each of the six frames, none for `setTarget` itself.
    EXPECT_EQ(changes, 6);
    time.advance(1s);
    EXPECT_EQ(value.value(), 10);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_EQ(time.clock.pendingTimerCount(), 0u);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatedValueTest, ASpringEndsExactlyOnItsTargetOnceSettled) {
    AnimatedValue<double> value(time.animator, 0.0);
    animate(Animation::spring(0.25, 0.85), [&] { value.setTarget(1); });
    time.advance(kFrameInterval * 6);
    // `displacement` is the part of the unit move still to go, so the value is 1 minus it.
    EXPECT_NEAR(value.value(), 1 - Spring(0.25, 0.85).position(0.1).displacement, 1e-6);
    time.advance(2s);
    // Exact equality is meant: a damped spring only comes closer and closer to its target, so the
    // value has to be put on it once the motion has settled.
    EXPECT_EQ(value.value(), 1);
    EXPECT_FALSE(value.isAnimating());
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatedValueTest, RetargetingASpringKeepsItsVelocity) {
    AnimatedValue<double> value(time.animator, 0.0);
    withAnimation(Animation::spring(0.25, 0.85), [&] { value.setTarget(1); });
    time.advance(kFrameInterval * 3);
    const double position = value.value();
    const double velocity = value.velocity();
    ASSERT_GT(velocity, 0);
    // The new target lies opposite to the motion, so a spring that started from rest would show as
    // an immediate fall.
    withAnimation(Animation::spring(0.25, 0.85), [&] { value.setTarget(-1); });
    EXPECT_EQ(value.value(), position);
    EXPECT_NEAR(value.velocity(), velocity, 1e-9);
    // It keeps moving up for a moment before turning towards the new target.
    time.advance(kFrameInterval);
    EXPECT_GT(value.value(), position);
    time.advance(3s);
    EXPECT_EQ(value.value(), -1);
}

TEST_F(AnimatedValueTest, AnInterruptedAnimationFiresItsCompletionOnce) {
    AnimatedValue<double> value(time.animator, 0.0);
    int first = 0;
    int second = 0;
    withAnimation(
        Animation::easeInOut(0.35), [&] { value.setTarget(1); }, time.main, [&] { ++first; });
    time.advance(kFrameInterval * 3);
    withAnimation(
        Animation::easeInOut(0.35), [&] { value.setTarget(2); }, time.main, [&] { ++second; });
    // Runs what is posted while the second animation is still under way: the interruption alone
    // releases the first completion.
    time.settle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    time.advance(1s);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(value.value(), 2);
}

TEST_F(AnimatedValueTest, ACompletionWaitsForEveryAnimationOfItsTransaction) {
    AnimatedValue<double> quick(time.animator, 0.0);
    AnimatedValue<double> slow(time.animator, 0.0);
    withAnimation(
        Animation::linear(0.1), [&] { quick.setTarget(1); }, time.main, [&] { ++completions; });
    withAnimation(Animation::linear(0.1), [&] {
        quick.setTarget(1);
        slow.setTarget(1);
    });
    animate(Animation::linear(0.5), [&] {
        quick.setTarget(2);
        withAnimation(Animation::linear(0.1), [&] { slow.setTarget(3); });
    });
    // The first transaction's animation was interrupted; the third waits for both of its own
    // animations, including the one started under a nested animation without a completion of its own.
    time.settle();
    EXPECT_EQ(completions, 1);
    // At 0.2 s `slow` has arrived after its 0.1 s, but `quick` needs 0.5 s, so the count stays. At
    // 0.6 s both are done and it becomes 2.
    time.advance(200ms);
    EXPECT_EQ(completions, 1);
    time.advance(400ms);
    EXPECT_EQ(completions, 2);
}

TEST_F(AnimatedValueTest, ChangesWithoutAnEffectiveAnimationJumpAndStillComplete) {
    AnimatedValue<double> value(time.animator, 0.0);
    int changes = 0;
    const Connection connection = value.changed().connect([&] { ++changes; });
    value.setTarget(5);
    EXPECT_EQ(value.value(), 5);
    // The outer transaction wins over the animation named inside it, yet the inner completion is
    // still owed.
    withTransaction(Transaction::disablingAnimations(),
                    [&] { animate(Animation::easeIn(1), [&] { value.setTarget(6); }); });
    EXPECT_EQ(value.value(), 6);
    time.animator.setReduceMotion(true);
    animate(Animation::spring(0.25, 0.85), [&] { value.setTarget(7); });
    EXPECT_EQ(value.value(), 7);
    EXPECT_FALSE(time.animator.isTicking());
    EXPECT_EQ(changes, 3);
    time.settle();
    // Two, not three: the plain `setTarget(5)` had no completion.
    EXPECT_EQ(completions, 2);
    // An equal target changes nothing.
    value.setTarget(7);
    EXPECT_EQ(changes, 3);
}

TEST_F(AnimatedValueTest, AJumpDuringAnAnimationStopsIt) {
    AnimatedValue<double> value(time.animator, 0.0);
    animate(Animation::linear(1), [&] { value.setTarget(10); });
    time.advance(kFrameInterval * 3);
    // An empty animation makes this change a jump, which also ends the running animation and so
    // releases its completion.
    withAnimation(std::nullopt, [&] { value.setTarget(4); });
    EXPECT_EQ(value.value(), 4);
    EXPECT_FALSE(value.isAnimating());
    time.settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(time.clock.pendingTimerCount(), 0u);
}

TEST_F(AnimatedValueTest, DestroyingAnAnimatingValueReleasesItsCompletion) {
    auto value = std::make_unique<AnimatedValue<double>>(time.animator, 0.0);
    animate(Animation::linear(1), [&] { value->setTarget(1); });
    time.advance(kFrameInterval);
    // Destruction counts as an interruption: the completion must still run, and run once, or
    // whoever waits for it would wait for ever.
    value.reset();
    time.settle();
    EXPECT_EQ(completions, 1);
    time.advance(1s);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(time.animator.isTicking());
}

TEST_F(AnimatedValueTest, ASlotMayDestroyTheValueDuringAFrame) {
    auto value = std::make_unique<AnimatedValue<double>>(time.animator, 0.0);
    // Destroys the value from inside its own signal, on the first frame. Whatever emitted the
    // signal must not touch the value afterwards, and the second frame must find nothing left to
    // move.
    const Connection connection = value->changed().connect([&] { value.reset(); });
    animate(Animation::linear(1), [&] { value->setTarget(1); });
    time.advance(kFrameInterval * 2);
    EXPECT_EQ(value, nullptr);
    time.settle();
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimatedValueTest, RecordsWithMapsGrowNewKeysFromZeroAndDropThemAtTheEnd) {
    AnimatedValue<Shape> shape(time.animator, Shape{{0, 0}, 0, {{{"A", 1}}}});
    animate(Animation::linear(0.5), [&] { shape.setTarget(Shape{{100, 20}, 1, {{{"A", 1}, {"B", 1}}}}); });
    time.advanceFrames(15);
    // Fifteen frames are about 0.25 s, half the duration, so the centre is near (50, 10). `B`,
    // missing at the start, counts as 0 there and is near 0.5; `A` is equal at both ends and stays
    // at 1.
    const double progress = time.secondsOf(15) / 0.5;
    EXPECT_NEAR(shape.value().center.x, 100 * progress, 1e-9);
    EXPECT_NEAR(shape.value().center.y, 20 * progress, 1e-9);
    EXPECT_NEAR(shape.value().gapScale, progress, 1e-9);
    EXPECT_NEAR(shape.value().itemScales["A"], 1, 1e-12);
    EXPECT_NEAR(shape.value().itemScales["B"], progress, 1e-9);
    time.advance(1s);
    EXPECT_EQ(shape.value().itemScales.values, (std::map<std::string, double>{{"A", 1}, {"B", 1}}));

    // Leaving: B shrinks to 0 and is gone when the animation ends on the exact target.
    animate(Animation::linear(0.5), [&] { shape.setTarget(Shape{{100, 20}, 1, {{{"A", 1}}}}); });
    time.advanceFrames(15);
    EXPECT_NEAR(shape.value().itemScales["B"], 1 - progress, 1e-9);
    time.advance(1s);
    // Compares the map itself, since an entry `B` left at 0 would differ from no entry.
    EXPECT_EQ(shape.value().itemScales.values, (std::map<std::string, double>{{"A", 1}}));
    EXPECT_EQ(completions, 2);
}

} // namespace
} // namespace zelmar::ui
