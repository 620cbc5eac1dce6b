/*
 * Checks the session that runs a flight between a waiting coroutine and a renderer, with a
 * recording renderer and a clock variable in place of real drawing and time. The session passes
 * the renderer a completion with each start or retarget; the tests call these by hand, in time,
 * late or twice, and compare the recorded calls. Whatever the order, the finish callback must run
 * once. The last test checks the durations and drawing bounds of the styles.
 */
#include "minimize/animation/zelmar_vek_minimization_animation_session.h"
#include "minimize/animation/zelmar_vek_minimization_animation_style.h"

#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Session = ZelmarVekMinimizationAnimationSession;
using Style = ZelmarVekMinimizationAnimationStyle;

// Records what the session asks and keeps the completions it hands over.
class RecordingRenderer final : public ZelmarVekMinimizationAnimationRenderer {
public:
    void update(Rect destinationFrame, Rect) override {
        // Just the left edge is recorded, so the tests tell destinations apart by x.
        // std::to_string writes six decimals, hence 30.000000 in the expected calls.
        calls.push_back("update " + std::to_string(destinationFrame.minX()));
    }
    // The completion is kept and not called, so a flight lasts until the test ends it. Completions
    // stay in the order they were handed over: front is the oldest, back the current one.
    void start(double duration, std::function<void()> completion) override {
        calls.push_back("start " + std::to_string(duration));
        completions.push_back(std::move(completion));
    }
    void retarget(double duration, std::function<void()> completion) override {
        calls.push_back("retarget " + std::to_string(duration));
        completions.push_back(std::move(completion));
    }
    void cancel() override { calls.push_back("cancel"); }

    std::vector<std::string> calls;
    std::vector<std::function<void()>> completions;
};

Task<void> flyAndNote(std::shared_ptr<Session> session, double duration, std::shared_ptr<bool> returned) {
    co_await session->animate(duration);
    *returned = true;
}

class AnimationSessionTest : public ::testing::Test {
protected:
    // Returns with the session started and the flag false, or with the flag true if the session
    // had already ended.
    std::shared_ptr<bool> fly(double duration) {
        auto returned = std::make_shared<bool>(false);
        handles.push_back(spawn(executor, flyAndNote(session, duration, returned)));
        executor.runUntilIdle();
        return returned;
    }

    ManualExecutor executor;
    // In seconds. The session reads it through a lambda, so assigning it moves the session's time
    // at once.
    double now = 100;
    int finishes = 0;
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    // Declared after the renderer, because members are initialized in order and this one uses it.
    std::shared_ptr<Session> session = Session::create(
        renderer, [this] { return now; }, [this] { ++finishes; });
    std::vector<TaskHandle<void>> handles;
};

TEST_F(AnimationSessionTest, TheCurrentCompletionEndsTheFlightOnce) {
    const auto returned = fly(0.5);
    EXPECT_EQ(session->state(), Session::State::running);
    EXPECT_FALSE(*returned);
    renderer->completions.back()();
    executor.runUntilIdle();
    EXPECT_TRUE(*returned);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(session->state(), Session::State::finished);
    // Animating again does nothing; a late completion neither.
    const auto again = fly(0.5);
    EXPECT_TRUE(*again);
    // The same completion a second time: the session has finished, so the count must stay at 1.
    renderer->completions.back()();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"start 0.500000"});
}

TEST_F(AnimationSessionTest, AnUpdateWhileFlyingRetargetsWithTheTimeLeftAndStalesTheOldCompletion) {
    fly(0.5);
    // 0.2 s into a flight of 0.5 s, so the retarget below must ask for the remaining 0.3 s.
    now = 100.2;
    session->update(Rect(30, 0, 10, 10), Rect(0, 0, 100, 100));
    // The completion from the first start, overtaken by the retarget. If it still counted, the
    // flight would end before the image reached its new place.
    renderer->completions.front()();
    EXPECT_EQ(finishes, 0);
    // The flight was due to end at 100.5. The time left would be negative, and the session must
    // ask for 0 instead.
    now = 101;
    session->update(Rect(40, 0, 10, 10), Rect(0, 0, 100, 100));
    renderer->completions.back()();
    executor.runUntilIdle();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"start 0.500000", "update 30.000000", "retarget 0.300000",
                                                         "update 40.000000", "retarget 0.000000"}));
    // After the end the image only moves.
    session->update(Rect(50, 0, 10, 10), Rect(0, 0, 100, 100));
    // A finished session places the image with a start of zero length, whose completion must not
    // count as another finish.
    EXPECT_EQ(renderer->calls.back(), "start 0.000000");
    renderer->completions.back()();
    EXPECT_EQ(finishes, 1);
}

TEST_F(AnimationSessionTest, CancelEndsOnceAndIgnoresTheRenderersLateCompletion) {
    const auto returned = fly(0.5);
    session->cancel();
    session->cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(*returned);
    EXPECT_EQ(finishes, 1);
    renderer->completions.back()();
    // Unlike a finished session, a cancelled one passes no further update to the renderer.
    session->update(Rect(30, 0, 10, 10), Rect(0, 0, 100, 100));
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"start 0.500000", "cancel"}));
    EXPECT_EQ(session->state(), Session::State::cancelled);
}

TEST_F(AnimationSessionTest, ASessionCancelledBeforeItsStartStillFinishes) {
    session->cancel();
    EXPECT_EQ(finishes, 1);
    // The cancel came first, so animate returns at once and no start reaches the renderer.
    const auto returned = fly(0.5);
    EXPECT_TRUE(*returned);
    EXPECT_EQ(renderer->calls, std::vector<std::string>{"cancel"});
}

TEST(AnimationStyleTest, DurationsAndDrawingBoundsOfEachStyle) {
    struct Case {
        std::optional<MinimizedWindowAnimation> animation;
        double minimize;
        double restore;
    };
    // With no animation given, the durations are those of genie.
    const std::vector<Case> cases = {
        {MinimizedWindowAnimation::genie, 0.5, 0.5},
        {MinimizedWindowAnimation::scale, 0.35, 0.25},
        {MinimizedWindowAnimation::noEffect, 0, 0},
        {std::nullopt, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        const Style& style = Style::of(c.animation);
        EXPECT_EQ(style.duration(Style::Direction::minimize), c.minimize);
        EXPECT_EQ(style.duration(Style::Direction::restore), c.restore);
    }
    // The cell is taller than the window, so the scale bounds are the union of both, 100 by 150.
    // Genie needs 20 more in height, which gives 170.
    const Rect window(0, 0, 100, 100);
    const Rect cell(0, 0, 48, 150);
    EXPECT_EQ(Style::of(MinimizedWindowAnimation::scale)
                  .drawingBounds(window, cell, Style::Direction::minimize, PaletteEdge::bottom),
              Rect(0, 0, 100, 150));
    EXPECT_EQ(Style::of(MinimizedWindowAnimation::genie)
                  .drawingBounds(window, cell, Style::Direction::minimize, PaletteEdge::bottom),
              Rect(0, 0, 100, 170));
}

} // namespace
} // namespace zelmar
