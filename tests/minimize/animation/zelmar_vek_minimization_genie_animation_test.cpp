/*
 * Runs genie flights on a manual clock and executor, so a flight passes in steps the test picks
 * and no real time goes by. The fixture's context carries a factory for the display link, and the
 * tests swap that factory to get normal frames, a silent link or none. Advancing the clock also
 * runs the executor, after which a test reads the current frame and the completion counter that
 * the callbacks add to. The last test puts a session on top of the genie and awaits it from a
 * coroutine.
 */
#include "minimize/animation/zelmar_vek_minimization_genie_animation.h"

#include "ui/animation/animator.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Genie = ZelmarVekMinimizationGenieAnimation;

// Both pointers are taken by value so that the coroutine's frame owns them while it is suspended.
// The flag turns true only once animate has returned.
Task<void> flyAndNote(std::shared_ptr<ZelmarVekMinimizationAnimationSession> session, double duration,
                      std::shared_ptr<bool> returned) {
    co_await session->animate(duration);
    *returned = true;
}

class GenieAnimationTest : public ::testing::Test {
protected:
    Genie::Context context(Genie::MakeDisplayLink makeDisplayLink) {
        return {Rect(400, 250, 640, 400), Rect(700, 10, 48, 48),     Rect(0, 0, 1440, 900), false,
                PaletteEdge::bottom,      std::move(makeDisplayLink)};
    }
    // The factory captures the fixture, so a genie that uses it must not outlive the test body.
    Genie::MakeDisplayLink frames() {
        return [this](std::function<bool(Instant)> onFrame) -> std::optional<ui::Animator::Subscription> {
            return animator.animate(std::move(onFrame));
        };
    }

    // The animator keeps to the clock and executor it is built from, so they are declared before
    // it and destroyed after it.
    ManualExecutor executor;
    ManualClock clock;
    ui::Animator animator{clock, executor};
    int completions = 0;
};

TEST_F(GenieAnimationTest, AFlightBendsTheStripsEachFrameAndEndsAtTheCell) {
    const auto genie = Genie::create(context(frames()), clock, executor);
    // The palette is at the bottom, so the window's height counts: 400 points at 8 a strip give
    // 50.
    EXPECT_EQ(genie->stripCount(), 50);
    genie->start(0.5, [this] { ++completions; });
    EXPECT_FALSE(genie->frame().showsImage);
    const auto first = genie->frame().strips;
    EXPECT_EQ(first.front().bottomLeft, (Point{400, 250}));
    clock.advance(250ms, executor);
    EXPECT_FALSE(genie->frame().showsImage);
    EXPECT_NE(genie->frame().strips.front().bottomLeft, first.front().bottomLeft);
    EXPECT_EQ(completions, 0);
    // 250 + 260 = 510 ms, just past the 0.5 s flight.
    clock.advance(260ms, executor);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(genie->frame().showsImage);
    EXPECT_EQ(genie->frame().imageFrame, Rect(700, 10, 48, 48));
    // A further second shows that the completion runs once only.
    clock.advance(1s, executor);
    EXPECT_EQ(completions, 1);
}

TEST_F(GenieAnimationTest, FramesThatStopComingEndTheFlightAtItsDeadline) {
    // This link subscribes but never calls its frame callback, so only the flight's own deadline
    // can end it.
    const auto genie = Genie::create(context([](std::function<bool(Instant)>) {
                                         return std::optional<ui::Animator::Subscription>(ui::Animator::Subscription{});
                                     }),
                                     clock, executor);
    genie->start(0.5, [this] { ++completions; });
    // Work that start has queued runs before the clock moves, so the wait is measured from the
    // start of the flight.
    executor.runUntilIdle();
    clock.advance(499ms, executor);
    EXPECT_EQ(completions, 0);
    clock.advance(1ms, executor);
    EXPECT_EQ(completions, 1);
}

TEST_F(GenieAnimationTest, WithoutADisplayLinkTheImageJumpsAndTheFailureIsLogged) {
    const auto genie = Genie::create(context({}), clock, executor);
    const LogCapture log;
    genie->start(0.5, [this] { ++completions; });
    // The clock has not moved: the completion already ran inside start.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(genie->frame().showsImage);
    EXPECT_EQ(log.messages("windows"),
              std::vector<std::string>{"Unable to create a display link for Genie window animation from "
                                       "{{400, 250}, {640, 400}} to {{700, 10}, {48, 48}}"});
}

TEST_F(GenieAnimationTest, CancelDropsTheCompletionAndALateRetargetFinishes) {
    const auto genie = Genie::create(context(frames()), clock, executor);
    genie->start(0.5, [this] { ++completions; });
    genie->cancel();
    clock.advance(1s, executor);
    EXPECT_EQ(completions, 0);

    genie->start(0.5, [this] { ++completions; });
    clock.advance(100ms, executor);
    genie->update(Rect(800, 10, 48, 48), Rect(0, 0, 1440, 900));
    // The new completion replaces the first one: the counter ends at 10, not 11. The flight now
    // ends at 100 + 400 = 500 ms, and the clock reaches 550.
    genie->retarget(0.4, [this] { completions += 10; });
    clock.advance(450ms, executor);
    EXPECT_EQ(completions, 10);
    EXPECT_EQ(genie->frame().imageFrame, Rect(800, 10, 48, 48));
    // The flight is over, so there is nothing left to bend: the completion runs within the call,
    // 10 + 100 = 110.
    genie->retarget(0.1, [this] { completions += 100; });
    EXPECT_EQ(completions, 110);
}

TEST_F(GenieAnimationTest, ASessionFliesTheGenieToItsEnd) {
    const auto genie = Genie::create(context(frames()), clock, executor);
    int finishes = 0;
    const auto session = ZelmarVekMinimizationAnimationSession::create(
        genie, [this] { return std::chrono::duration<double>(clock.now().time_since_epoch()).count(); },
        [&finishes] { ++finishes; });
    auto returned = std::make_shared<bool>(false);
    auto handle = spawn(executor, flyAndNote(session, 0.5, returned));
    // The coroutine has to reach animate before the clock moves, or the 600 ms would not count
    // towards its flight.
    executor.runUntilIdle();
    clock.advance(600ms, executor);
    EXPECT_TRUE(*returned);
    EXPECT_EQ(finishes, 1);
}

} // namespace
} // namespace zelmar
