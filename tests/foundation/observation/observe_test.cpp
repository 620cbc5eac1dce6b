/*
 * Checks observe and observePaced on a manual executor, so nothing reacts until a test drains the
 * queue and the state between a change and its reaction can be inspected. The first closure reads
 * Observed values and thereby picks what is watched; a change to one of them queues a task, and
 * that task runs the second closure. The tests follow a change along this path: when it is queued,
 * which values the reaction then reads, when tracking is armed again, and how cancelling or
 * destroying the handle cuts the path short.
 */
#include "foundation/observation/observe.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/observation/observed.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

class ObserveTest : public ::testing::Test {
protected:
    // Both values are read while tracking, so a change to either one queues the reaction, which
    // records the pair as it stands when it runs.
    ObservationHandle observeBoth(Rearm order = Rearm::beforeReaction) {
        return observe(
            executor,
            [this] {
                a.get();
                b.get();
            },
            [this] { seen.emplace_back(a.get(), b.get()); }, order);
    }

    ManualExecutor executor;
    Observed<int> a{0};
    Observed<int> b{0};
    std::vector<std::pair<int, int>> seen;
};

TEST_F(ObserveTest, ReactsAfterTheChangeOnTheExecutorAndCoalescesBursts) {
    ObservationHandle handle = observeBoth();
    EXPECT_TRUE(executor.isIdle());

    a.set(1);
    EXPECT_TRUE(seen.empty());
    b.set(2);
    a.set(3);
    // Three changes share one queued task. The reaction reads late, so it records {3, 2} and not
    // the {1, 0} of the first change.
    EXPECT_EQ(executor.pendingCount(), 1u);
    executor.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 2}}));

    a.set(3);
    EXPECT_TRUE(executor.isIdle());
    b.set(4);
    executor.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 2}, {3, 4}}));
}

TEST_F(ObserveTest, SeesEveryLaterChangeExactlyOnce) {
    ObservationHandle handle = observeBoth();
    for (int round = 1; round <= 5; ++round) {
        (round % 2 == 0 ? a : b).set(round);
        executor.runUntilIdle();
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(round));
        // Odd rounds write b and even rounds write a, so the other value still holds the previous
        // round: round 3 gives {2, 3}.
        EXPECT_EQ(seen.back(), std::make_pair(round % 2 == 0 ? round : round - 1, round % 2 == 0 ? round - 1 : round));
    }
    executor.runUntilIdle();
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(ObserveTest, RearmOrderDecidesWhetherTheReactionsOwnChangesAreSeen) {
    struct Case {
        Rearm order;
        int reactions;
    };
    // Armed before the reaction, tracking catches the write of 100 and queues a second run. Armed
    // after it, the write has already happened unobserved, so the count stays at 1.
    for (const Case testCase : {Case{Rearm::beforeReaction, 2}, Case{Rearm::afterReaction, 1}}) {
        Observed<int> value{0};
        int reactions = 0;
        ObservationHandle handle = observe(
            executor, [&] { value.get(); },
            [&] {
                if (++reactions == 1)
                    value.set(100);
            },
            testCase.order);
        value.set(1);
        executor.runUntilIdle();
        EXPECT_EQ(reactions, testCase.reactions);
        EXPECT_EQ(value.get(), 100);
    }
}

TEST_F(ObserveTest, DroppingTheHandleCancelsAPendingReaction) {
    ObservationHandle handle = observeBoth();
    a.set(1);
    EXPECT_EQ(executor.pendingCount(), 1u);
    handle.cancel();
    executor.runUntilIdle();
    b.set(2);
    executor.runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

TEST_F(ObserveTest, ReactionMayStopItsOwnObserver) {
    for (Rearm order : {Rearm::beforeReaction, Rearm::afterReaction}) {
        int reactions = 0;
        auto handle = std::make_unique<ObservationHandle>();
        *handle = observe(
            executor, [&] { a.get(); },
            [&] {
                ++reactions;
                // Destroys the handle while its own reaction runs. With beforeReaction this must
                // also drop the tracking already armed again; with afterReaction it must prevent
                // the arming still to come.
                handle.reset();
            },
            order);
        a.set(a.get() + 1);
        executor.runUntilIdle();
        a.set(a.get() + 1);
        executor.runUntilIdle();
        EXPECT_EQ(reactions, 1);
        EXPECT_EQ(handle, nullptr);
    }
}

TEST_F(ObserveTest, OwnerDestroyedWithAPendingReaction) {
    struct Model {
        Observed<int> value{0};
        std::vector<int> reactions;
        // Declared last so that it is destroyed first, while the members that the closures reach
        // through the raw pointer still exist.
        ObservationHandle observation;
    };
    auto model = std::make_unique<Model>();
    Model* raw = model.get();
    model->observation = observe(
        executor, [raw] { raw->value.get(); }, [raw] { raw->reactions.push_back(raw->value.get()); });
    model->value.set(1);
    model.reset();
    // The queued task still runs and is counted, but it must not call the reaction, whose raw
    // pointer now dangles.
    EXPECT_EQ(executor.runUntilIdle(), 1u);
}

TEST_F(ObserveTest, APacedReactionThatTookLongShareItsNextWithTheChangesMeanwhile) {
    ManualClock clock;
    // Each reaction takes 10 ms of the clock, as one over every palette of a large file would.
    ObservationHandle handle = observePaced(
        executor, &clock,
        [this] {
            a.get();
            b.get();
        },
        [&] {
            seen.emplace_back(a.get(), b.get());
            clock.advance(std::chrono::milliseconds(10));
        });
    a.set(1);
    executor.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}}));

    // Changes one by one, a turn each, while the reaction rests for 40 ms: all seen in one.
    for (int value = 2; value < 30; ++value) {
        b.set(value);
        executor.runUntilIdle();
    }
    EXPECT_EQ(seen.size(), 1u);
    // The 10 ms reaction earned a rest of 40 ms. Once that has passed, a single reaction reads the
    // latest b, 29, in place of 28 separate ones.
    clock.advance(std::chrono::milliseconds(40), executor);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 0}, {1, 29}}));

    // Stopped, it reacts to nothing that was pending.
    a.set(5);
    handle.cancel();
    clock.advance(std::chrono::milliseconds(100), executor);
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace zelmar
