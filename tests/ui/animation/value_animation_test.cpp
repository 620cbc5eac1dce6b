/*
 * One step is fed a sequence of values and compares each with the last, so the order of the calls
 * matters.
 */
#include "ui/animation/value_animation.h"

#include <gtest/gtest.h>

namespace zelmar::ui {
namespace {

TEST(ValueAnimationTest, AppliesOnlyWhenItsValueChanges) {
    ValueAnimation<int> step;
    const Transaction none;
    // The first value has no predecessor and so counts as no change.
    EXPECT_FALSE(step.apply(none, 1, Animation::easeInOut(0.35)).animation);
    EXPECT_FALSE(step.apply(none, 1, Animation::easeInOut(0.35)).animation);
    EXPECT_EQ(step.apply(none, 2, Animation::easeInOut(0.35)).animation, Animation::easeInOut(0.35));
    // Without an animation the change clears the transaction's animation.
    const Transaction animated = Transaction::animated(Animation::linear(1));
    EXPECT_FALSE(step.apply(animated, 3, std::nullopt).animation);
    // A repeated 3 leaves the transaction's own animation in place.
    EXPECT_EQ(step.apply(animated, 3, std::nullopt).animation, Animation::linear(1));
    const Transaction disabled = Transaction::disablingAnimations();
    EXPECT_FALSE(step.apply(disabled, 4, Animation::linear(1)).effectiveAnimation());
}

} // namespace
} // namespace zelmar::ui
