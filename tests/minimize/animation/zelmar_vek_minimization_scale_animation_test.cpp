#include "minimize/animation/zelmar_vek_minimization_scale_animation.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Scale = ZelmarVekMinimizationScaleAnimation;

class ScaleAnimationTest : public ::testing::Test {
protected:
    double now() const { return std::chrono::duration<double>(clock.now().time_since_epoch()).count(); }

    ManualExecutor executor;
    ManualClock clock;
    std::shared_ptr<Scale> scale = Scale::create(Rect(100, 100, 400, 300), Rect(700, 10, 48, 48), clock, executor);
    int completions = 0;
};

TEST_F(ScaleAnimationTest, TheImageMovesFromWhereItIsShownToTheDestination) {
    scale->start(0.35, [this] { ++completions; });
    EXPECT_EQ(scale->modelFrame(), Rect(700, 10, 48, 48));
    EXPECT_EQ(scale->presentationFrame(), Rect(100, 100, 400, 300));
    // Ease in and out: halfway in time is halfway in space.
    const Rect middle = scale->presentationFrame(now() + 0.175);
    EXPECT_NEAR(middle.midX(), (300 + 724) / 2.0, 1e-6);
    EXPECT_NEAR(middle.width(), (400 + 48) / 2.0, 1e-6);
    clock.advance(200ms, executor);
    // A new start continues from the frame on screen, not from the model frame.
    const Rect shown = scale->presentationFrame();
    scale->update(Rect(100, 100, 400, 300), Rect());
    scale->start(0.25, [this] { completions += 10; });
    EXPECT_EQ(scale->presentationFrame(), shown);
    clock.advance(250ms, executor);
    EXPECT_EQ(completions, 10);
    EXPECT_EQ(scale->presentationFrame(), Rect(100, 100, 400, 300));
}

TEST_F(ScaleAnimationTest, NoDurationJumpsAndCompletesAtOnce) {
    scale->start(0, [this] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scale->presentationFrame(), Rect(700, 10, 48, 48));
    scale->start(-1, [this] { ++completions; });
    EXPECT_EQ(completions, 2);
}

TEST_F(ScaleAnimationTest, ARetargetAddsAShortCorrectionAndKeepsTheFlightsEnd) {
    scale->start(0.35, [this] { ++completions; });
    clock.advance(300ms, executor);
    scale->update(Rect(800, 10, 48, 48), Rect());
    scale->retarget(0.05, [this] { completions += 10; });
    // Less than 0.12 s left: the correction lasts what is left.
    EXPECT_NEAR(scale->presentationFrame().midX(), scale->presentationFrame(now()).midX(), 1e-9);
    clock.advance(50ms, executor);
    EXPECT_EQ(completions, 10);
    EXPECT_EQ(scale->presentationFrame(), Rect(800, 10, 48, 48));
    // A retarget to the same destination only replaces the completion; after the end it jumps.
    scale->retarget(0.1, [this] { completions += 100; });
    EXPECT_EQ(completions, 110);
}

TEST_F(ScaleAnimationTest, CancelKeepsTheCompletionFromEverRunning) {
    scale->start(0.35, [this] { ++completions; });
    scale->cancel();
    clock.advance(1s, executor);
    EXPECT_EQ(completions, 0);
}

} // namespace
} // namespace zelmar
