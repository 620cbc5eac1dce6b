/*
 * Checks the animator that calls subscribed callbacks frame by frame and keeps a timer only while
 * something is subscribed. A callback goes on by returning true; it ends by returning false, by
 * throwing, or when its subscription is cancelled or destroyed. `time.advance` moves the simulated
 * clock and lets the due frames run, while `time.clock.advance` moves the clock without running
 * them, which is how a late frame is staged.
 */
#include "ui/animation/animator.h"

#include "support/fault_capture.h"
#include "support/qt/animation_clock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zelmar::ui {
namespace {

using namespace std::chrono_literals;

class AnimatorTest : public ::testing::Test {
protected:
    test_support::AnimationClock time;
    // Refers into `time`, so it has to be declared after it.
    Animator& animator = time.animator;
};

TEST_F(AnimatorTest, TicksAtTheFrameRateOnlyWhileSomethingAnimates) {
    EXPECT_FALSE(animator.isTicking());
    EXPECT_EQ(time.clock.pendingTimerCount(), 0u);
    const Instant start = time.clock.now();
    std::vector<Instant> frames;
    int remaining = 3;
    Animator::Subscription subscription = animator.animate([&](Instant at) {
        frames.push_back(at);
        // True for the first two calls and false for the third, which ends the subscription after
        // three frames.
        return --remaining > 0;
    });
    EXPECT_TRUE(animator.isTicking());
    EXPECT_TRUE(frames.empty());
    time.advance(1s);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The first frame comes one interval after subscribing, not at once, hence `i + 1`.
        EXPECT_EQ(frames[i] - start, kFrameInterval * static_cast<int>(i + 1));
    }
    EXPECT_FALSE(subscription.isActive());
    EXPECT_FALSE(animator.isTicking());
    EXPECT_EQ(time.clock.pendingTimerCount(), 0u);
    EXPECT_EQ(animator.frameCount(), 3u);
}

TEST_F(AnimatorTest, EndingTheLastSubscriptionLeavesNoTimer) {
    int frames = 0;
    Animator::Subscription subscription = animator.animate([&](Instant) { return ++frames, true; });
    time.advance(kFrameInterval * 2);
    EXPECT_EQ(frames, 2);
    subscription.cancel();
    time.advance(1s);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(time.clock.pendingTimerCount(), 0u);
    {
        // Leaving the scope ends the subscription as `cancel` does, before a frame comes. A caller
        // has to keep the returned object for as long as it wants frames.
        Animator::Subscription dropped = animator.animate([&](Instant) { return ++frames, true; });
    }
    time.advance(1s);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(time.clock.pendingTimerCount(), 0u);
}

TEST_F(AnimatorTest, ItSaysOnceWhenTheFramesStop) {
    int stills = 0;
    animator.setOnStill([&] { ++stills; });
    int remaining = 3;
    Animator::Subscription ending = animator.animate([&](Instant) { return --remaining > 0; });
    Animator::Subscription cancelled = animator.animate([](Instant) { return true; });
    // `ending` is done after the third of these five frames, but `cancelled` keeps the animator
    // going.
    time.advance(kFrameInterval * 5);
    EXPECT_EQ(stills, 0) << "one still animates";
    cancelled.cancel();
    // Reported within `cancel` itself, with no time passing.
    EXPECT_EQ(stills, 1);
    time.advance(1s);
    EXPECT_EQ(stills, 1);

    Animator::Subscription last = animator.animate([](Instant) { return false; });
    time.advance(1s);
    EXPECT_EQ(stills, 2) << "after its one frame";
}

TEST_F(AnimatorTest, ALateFrameIsFollowedByOneFrameAnIntervalLaterNotABurst) {
    std::vector<Instant> frames;
    Animator::Subscription subscription = animator.animate([&](Instant at) {
        frames.push_back(at);
        return true;
    });
    // The first frame is due, but the main thread is busy for ten frames' time.
    time.clock.advance(kFrameInterval * 10);
    time.settle();
    // Ten intervals have passed, yet one frame runs: the missed ones are dropped, not made up for.
    ASSERT_EQ(frames.size(), 1u);
    time.clock.advance(kFrameInterval);
    time.settle();
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1] - frames[0], kFrameInterval);
}

TEST_F(AnimatorTest, CallbacksMaySubscribeAndEndSubscriptionsDuringAFrame) {
    const Instant start = time.clock.now();
    std::vector<std::pair<char, Instant>> frames;
    Animator::Subscription second;
    Animator::Subscription third;
    Animator::Subscription first = animator.animate([&](Instant at) {
        frames.emplace_back('a', at);
        // `second` is still empty in frame 1, so `b` is subscribed from inside a running callback.
        if (!second.isActive()) {
            second = animator.animate([&](Instant at2) {
                frames.emplace_back('b', at2);
                third.cancel();
                return true;
            });
        }
        return true;
    });
    third = animator.animate([&](Instant at) {
        frames.emplace_back('c', at);
        // Ends `a` after its turn in frame 1. In frame 2 this cancels a subscription that has
        // already ended, which must do no harm.
        first.cancel();
        return true;
    });
    time.advance(kFrameInterval * 2);
    // The subscription made in frame 1 starts with frame 2, on the same cadence, after the ones
    // made before it.
    const std::vector<std::pair<char, Instant>> expected = {{'a', start + kFrameInterval},
                                                            {'c', start + kFrameInterval},
                                                            {'c', start + kFrameInterval * 2},
                                                            {'b', start + kFrameInterval * 2}};
    EXPECT_EQ(frames, expected);
    EXPECT_FALSE(third.isActive());
    EXPECT_TRUE(second.isActive());
    // The next wake-up stays on the grid counted from `start`, although subscriptions came and
    // went.
    EXPECT_EQ(time.clock.nextDeadline(), start + kFrameInterval * 3);
}

TEST_F(AnimatorTest, ACallbackThatThrowsEndsAloneAndTheFramesGoOn) {
    test_support::FaultCapture faults;
    int steady = 0;
    // The return type is spelled out because a body that only throws would be deduced as returning
    // void.
    Animator::Subscription throwing = animator.animate([](Instant) -> bool { throw std::runtime_error("bad frame"); });
    Animator::Subscription other = animator.animate([&](Instant) { return ++steady, true; });
    time.advance(kFrameInterval * 3);
    EXPECT_FALSE(throwing.isActive());
    EXPECT_TRUE(other.isActive());
    // Three frames were due; the bound of 2 leaves room for `other` to miss the one in which its
    // neighbour threw.
    EXPECT_GE(steady, 2);
    // One message over three frames: the throwing callback was not called again.
    EXPECT_EQ(faults.messages().size(), 1u);
}

TEST_F(AnimatorTest, MediaTimeIsTheClockUptimeInSeconds) {
    // The simulated clock starts at an uptime of 1000 s, and the reading follows it without a
    // frame having run.
    EXPECT_DOUBLE_EQ(animator.mediaTime(), 1000.0);
    time.clock.advance(1500ms);
    EXPECT_DOUBLE_EQ(animator.mediaTime(), 1001.5);
}

} // namespace
} // namespace zelmar::ui
