/*
 * Drives the launch bounce state through calls to update, cycleDidFinish and reset alone, with no
 * view or timer. Each update hands over whether the item is launching, whether its icon is ready,
 * its attention request and a start delay. When a cycle ends, cycleDidFinish with the generation
 * of that run tells whether another one follows. Attention requests are told apart by their Uuid,
 * so the order in which the state sees them matters.
 */
#include "palette/root_view/launch/palette_launch_animation_state.h"

#include <gtest/gtest.h>

#include "foundation/async/executors/manual_executor.h"

namespace zelmar {
namespace {

using Cycle = PaletteLaunchAnimationState::Cycle;

RunningApplicationAttentionState requested(const Uuid& id, bool isRequested = true) {
    return {id, isRequested};
}

class PaletteLaunchAnimationStateTest : public ::testing::Test {
protected:
    ManualExecutor main;
    PaletteLaunchAnimationState state;
};

TEST_F(PaletteLaunchAnimationStateTest, ALaunchBouncesUntilTheItemStopsLaunching) {
    state.update(true, true, {}, 0.4);
    ASSERT_TRUE(state.isAnimating());
    EXPECT_EQ(state.cycle(), Cycle::launch);
    EXPECT_EQ(state.startDelay(), 0.4);
    const Uuid run = state.generation();
    // A repeated update while the bounce plays must not queue a second launch, or the item would
    // bounce again after it had stopped launching.
    state.update(true, true, {}, 0.9);
    EXPECT_FALSE(state.hasPendingLaunch()) << "a launch cycle in play adds no pending launch";
    EXPECT_TRUE(state.cycleDidFinish(run)) << "still launching: another cycle";
    state.update(false, true, {}, 0);
    EXPECT_FALSE(state.cycleDidFinish(run)) << "the cycle after the launch ended is the last";
    EXPECT_FALSE(state.isAnimating());
}

TEST_F(PaletteLaunchAnimationStateTest, ALaunchThatEndedBeforeTheIconWasReadyStillBouncesOnce) {
    state.update(true, false, {}, 0);
    // The launch starts and ends while the icon is not ready, so the state has to remember it
    // until the update that reports the icon ready.
    state.update(false, false, {}, 0);
    EXPECT_FALSE(state.isAnimating());
    state.update(false, true, {}, 0);
    ASSERT_TRUE(state.isAnimating());
    EXPECT_FALSE(state.cycleDidFinish(state.generation()));
}

TEST_F(PaletteLaunchAnimationStateTest, AttentionRequestsBounceWithPausesAndOldOnesDoNot) {
    const Uuid old = Uuid::random();
    state.update(false, true, requested(old, false), 0);
    EXPECT_FALSE(state.isAnimating()) << "an old request seen first is not played";

    const Uuid fresh = Uuid::random();
    state.update(false, true, requested(fresh), 0);
    ASSERT_TRUE(state.isAnimating());
    EXPECT_EQ(state.cycle(), Cycle::attention);
    const Uuid run = state.generation();
    EXPECT_TRUE(state.cycleDidFinish(run));
    EXPECT_EQ(state.cycle(), Cycle::attentionPause);
    // The generation taken at the start stays valid through cycle, pause and cycle; only the cycle
    // kind alternates within a run.
    EXPECT_TRUE(state.cycleDidFinish(run));
    EXPECT_EQ(state.cycle(), Cycle::attention);
    state.update(false, true, requested(fresh, false), 0);
    EXPECT_FALSE(state.cycleDidFinish(run)) << "no pause after the last attention cycle";

    const Uuid over = Uuid::random();
    // Unlike the old request above, this one arrives after others were seen, so its new identity
    // counts as news even though isRequested is already false.
    state.update(false, true, requested(over, false), 0);
    ASSERT_TRUE(state.isAnimating()) << "a new request that is already over plays one cycle";
    EXPECT_FALSE(state.cycleDidFinish(state.generation()));
}

TEST_F(PaletteLaunchAnimationStateTest, ResetForgetsWishesAndOldGenerationsChangeNothing) {
    const Uuid request = Uuid::random();
    state.update(true, true, {}, 0.5);
    const Uuid run = state.generation();
    state.reset(requested(request, false));
    EXPECT_FALSE(state.isAnimating());
    EXPECT_EQ(state.startDelay(), 0);
    EXPECT_EQ(state.cycle(), Cycle::launch) << "reset leaves the cycle";
    EXPECT_FALSE(state.cycleDidFinish(run)) << "a cycle of the old run changes nothing";
    state.update(false, true, requested(request, false), 0);
    EXPECT_FALSE(state.isAnimating()) << "a request remembered by the reset is not played again";
    state.update(false, true, {std::nullopt, false}, 0);
    EXPECT_FALSE(state.hasPendingAttention()) << "an identity that becomes absent clears a pending attention";
}

} // namespace
} // namespace zelmar
