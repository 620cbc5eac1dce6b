/*
 * Checks keyframe animations added to a layer under string keys: what the layer shows while they
 * run and how their end is reported. The layer keeps a model value, which animations leave alone,
 * beside a presentation value taken from the running animation. Delegates write to one log, with
 * `true` for a natural finish and `false` for replacement, removal or the layer's destruction.
 * Reports are posted, so tests let the main executor run before reading the log.
 */
#include "ui/animation/animation_layer.h"

#include "support/qt/animation_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelmar::ui {
namespace {

using namespace std::chrono_literals;

// Records every stop report, with the media time it arrived at.
struct StopLog {
    std::vector<std::pair<std::string, bool>> stops;
};

class RecordingDelegate final : public LayerAnimationDelegate {
public:
    RecordingDelegate(StopLog& log, std::string name, std::function<void(bool)> then = {})
        : log_(log), name_(std::move(name)), then_(std::move(then)) {}
    void animationDidStop(bool finished) override {
        log_.stops.emplace_back(name_, finished);
        // `then_` is empty unless a test chains animations, and calling an empty `std::function`
        // throws.
        if (then_) {
            then_(finished);
        }
    }

private:
    StopLog& log_;
    std::string name_;
    std::function<void(bool)> then_;
};

class AnimationLayerTest : public ::testing::Test {
protected:
    // A straight climb from 0 to `peak`: without timing functions the motion is linear, so a peak
    // of 100 over 0.5 s stands at 50 after 0.25 s. A `beginTime` of 0 means the moment of adding.
    KeyframeAnimation rise(std::string name, double peak, double duration, double beginTime = 0,
                           std::function<void(bool)> then = {}) {
        return {kTranslationY,
                {0, peak},
                {0, 1},
                {},
                duration,
                beginTime,
                std::make_shared<RecordingDelegate>(log, std::move(name), std::move(then))};
    }

    test_support::AnimationClock time;
    StopLog log;
    // Declared after `time` because it is built from the animator there, which has to outlive it.
    AnimationLayer layer{time.animator};
};

TEST_F(AnimationLayerTest, AnAnimationRunsOnTheMediaClockAndReportsANaturalFinish) {
    layer.add(rise("bounce", 100, 0.5), "launchBounce");
    EXPECT_EQ(layer.animation("launchBounce")->beginTime, time.animator.mediaTime());
    time.advanceSeconds(0.25);
    EXPECT_NEAR(layer.presentationValue(kTranslationY), 50, 1e-6);
    EXPECT_EQ(layer.presentationTranslation().x, 0);
    EXPECT_EQ(layer.value(kTranslationY), 0);
    time.advance(1s);
    EXPECT_EQ(log.stops, (std::vector<std::pair<std::string, bool>>{{"bounce", true}}));
    EXPECT_EQ(layer.animation("launchBounce"), nullptr);
    // The finished animation is gone, so the shown value falls back to the model's 0 and does not
    // stay at the peak.
    EXPECT_EQ(layer.presentationValue(kTranslationY), 0);
    EXPECT_FALSE(time.animator.isTicking());
}

TEST_F(AnimationLayerTest, AddingUnderAKeyReplacesTheOldAnimationWhichReportsUnfinished) {
    layer.add(rise("first", 100, 0.5), "launchBounce");
    time.advanceSeconds(0.1);
    layer.add(rise("second", 10, 0.5), "launchBounce");
    EXPECT_TRUE(log.stops.empty()) << "reports are posted, never run inside add";
    time.settle();
    EXPECT_EQ(log.stops, (std::vector<std::pair<std::string, bool>>{{"first", false}}));
    EXPECT_EQ(layer.animationKeys(), std::vector<std::string>{"launchBounce"});
    time.advance(1s);
    EXPECT_EQ(log.stops, (std::vector<std::pair<std::string, bool>>{{"first", false}, {"second", true}}));
}

TEST_F(AnimationLayerTest, RemovalAndTheLayerGoingAwayReportUnfinished) {
    layer.add(rise("removed", 1, 1), "a");
    layer.add(rise("all", 1, 1), "b");
    layer.removeAnimation("a");
    layer.removeAnimation("missing");
    layer.removeAllAnimations();
    {
        AnimationLayer doomed(time.animator);
        // This layer is destroyed before its report runs, so the report has to reach the delegate
        // without it.
        doomed.add(rise("destroyed", 1, 1), "c");
    }
    time.settle();
    EXPECT_EQ(log.stops,
              (std::vector<std::pair<std::string, bool>>{{"removed", false}, {"all", false}, {"destroyed", false}}));
    time.advance(2s);
    EXPECT_EQ(log.stops.size(), 3u);
}

TEST_F(AnimationLayerTest, AFutureBeginTimeShowsTheModelValueUntilThenAndChainsWithoutAGap) {
    layer.setValue(kTranslationY, 3);
    const double start = time.animator.mediaTime();
    // A chain as the bouncing icon plays it: each cycle begins where the previous one ends, added
    // from the previous one's finish report.
    std::vector<double> begins;
    std::function<void(bool)> next = [&](bool finished) {
        // The callback refers to itself and to `begins`, both local to this test, so the chain has
        // to end before the test does; the limit of three cycles sees to that.
        if (finished && begins.size() < 3) {
            // Counted from the previous planned begin, not from the arrival of the report, which
            // waits for a frame; otherwise each cycle could add a small gap.
            const double begin = begins.back() + 0.5;
            begins.push_back(begin);
            layer.add(rise("cycle", 10, 0.5, begin, next), "launchBounce");
        }
    };
    begins.push_back(start + 0.2);
    layer.add(rise("cycle", 10, 0.5, begins.back(), next), "launchBounce");
    time.advanceSeconds(0.1);
    EXPECT_EQ(layer.presentationValue(kTranslationY), 3);
    time.advanceSeconds(0.35);
    // Now 0.45 s after the start and 0.25 s into the cycle: half of 10 is 5, which replaces the
    // model's 3 and is not added to it.
    EXPECT_NEAR(layer.presentationValue(kTranslationY), 5, 1e-6);
    time.advanceSeconds(2);
    EXPECT_EQ(begins, (std::vector<double>{start + 0.2, start + 0.7, start + 1.2}));
    EXPECT_EQ(log.stops.size(), 3u);
    EXPECT_EQ(layer.presentationValue(kTranslationY), 3);
}

TEST_F(AnimationLayerTest, PresentationChangesAreSignalledOnEveryFrameWhileAnimating) {
    int changes = 0;
    const Connection connection = layer.presentationChanged().connect([&] { ++changes; });
    layer.add(rise("bounce", 1, 0.1), "k");
    // Adding signals once by itself, before a frame has run.
    EXPECT_EQ(changes, 1);
    time.advance(1s);
    // The sixth frame comes at 0.1 s and a bit: it ends the animation, and signals too.
    EXPECT_EQ(changes, 1 + 6);
    EXPECT_EQ(time.animator.frameCount(), 6u);
}

} // namespace
} // namespace zelmar::ui
