/*
 * Checks that a wait for a pending destination ends exactly once, as ready, timed out or
 * cancelled. The fixture spawns each wait on a manual executor and clock, and the test then
 * changes the pending flag, refreshes, cancels or advances time. A wait is resumed through the
 * executor, so it must be drained before an answer is read.
 */
#include "minimize/engine/zelmar_vek_minimization_destination_readiness.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Readiness = ZelmarVekMinimizationDestinationReadiness;
using Result = Readiness::Result;

// The answer is empty until the wait returns, so has_value() tells whether it has ended.
Task<void> waitInto(Task<Result> waiting, std::shared_ptr<std::optional<Result>> answer) {
    *answer = co_await std::move(waiting);
}

class DestinationReadinessTest : public ::testing::Test {
protected:
    // The flag is shared with the wait's condition and the answer with its coroutine, so the test
    // can change one and read the other after this struct has been returned.
    struct Waiting {
        std::shared_ptr<bool> pending = std::make_shared<bool>(true);
        std::shared_ptr<std::optional<Result>> answer = std::make_shared<std::optional<Result>>();
        std::optional<TaskHandle<void>> task;
    };

    Waiting wait(bool pending, bool cancelledFirst = false) {
        Waiting made;
        *made.pending = pending;
        made.task = spawn(executor,
                          waitInto(readiness->waitWhilePending([flag = made.pending] { return *flag; }), made.answer));
        // Cancels before the executor is drained, so the wait finds its task already cancelled and
        // must leave no waiter behind.
        if (cancelledFirst) {
            made.task->cancel();
        }
        executor.runUntilIdle();
        return made;
    }

    void advance(Duration by) { clock.advance(by, executor); }

    ManualExecutor executor;
    ManualClock clock;
    // Declared after the executor and clock because it is created from them; it is also destroyed
    // before them.
    std::shared_ptr<Readiness> readiness = Readiness::create(executor, clock);
};

TEST_F(DestinationReadinessTest, EachWaitEndsOnceAsItsConditionTheClockOrACancelSays) {
    using Then = std::function<void(bool& pending, TaskHandle<void>& task)>;
    const Then nothing = [](bool&, TaskHandle<void>&) {};
    // Advances exactly to the limit, while the row that stops 1 ms short must still have its
    // waiter.
    const Then runTheSecond = [this](bool&, TaskHandle<void>&) { advance(Readiness::kTimeout); };
    const Then refresh = [this](bool&, TaskHandle<void>&) {
        readiness->refresh();
        executor.runUntilIdle();
    };
    struct Case {
        const char* name;
        bool pendingAtStart;
        bool cancelledFirst;
        Then then;
        std::optional<Result> ended;
        std::size_t waitersLeft;
    };
    const std::vector<Case> cases = {
        {"already laid out", false, false, nothing, Result::ready, 0},
        {"in a cancelled task", true, true, nothing, Result::cancelled, 0},
        {"still pending just before the second", true, false,
         [this](bool&, TaskHandle<void>&) { advance(Readiness::kTimeout - 1ms); }, std::nullopt, 1},
        {"pending for a second", true, false, runTheSecond, Result::timedOut, 0},
        {"laid out, then refreshed", true, false,
         [&](bool& pending, TaskHandle<void>& task) {
             pending = false;
             refresh(pending, task);
             // Its deadline wakes to nothing.
             advance(Readiness::kTimeout);
         },
         Result::ready, 0},
        {"laid out but never refreshed", true, false,
         [&](bool& pending, TaskHandle<void>& task) {
             // Clearing the flag wakes nobody, and the condition is not what decides at the
             // deadline: without a refresh the wait times out although the layout is done.
             pending = false;
             runTheSecond(pending, task);
         },
         Result::timedOut, 0},
        {"refreshed while still pending", true, false, refresh, std::nullopt, 1},
        {"all cancelled", true, false,
         [this](bool&, TaskHandle<void>&) {
             readiness->cancelAll();
             executor.runUntilIdle();
         },
         Result::cancelled, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waiting waiting = wait(c.pendingAtStart, c.cancelledFirst);
        c.then(*waiting.pending, *waiting.task);
        // Compares two optionals, so an expected nullopt means that the wait must still be open.
        EXPECT_EQ(*waiting.answer, c.ended);
        EXPECT_EQ(readiness->waiterCount(), c.waitersLeft);
        // Ends the waits that some cases leave open. The cases share one readiness object, so a
        // leftover waiter would spoil the next waiterCount().
        readiness->cancelAll();
        executor.runUntilIdle();
        EXPECT_TRUE(waiting.answer->has_value()) << "every wait ends";
    }
}

TEST_F(DestinationReadinessTest, ARefreshEndsOnlyTheWaitsNoLongerPendingAndCancelAllTheRest) {
    // Three waits, with the middle one finishing first, show that removing one waiter leaves those
    // on either side in place.
    Waiting a = wait(true);
    Waiting b = wait(true);
    Waiting c = wait(true);
    ASSERT_EQ(readiness->waiterCount(), 3U);
    *b.pending = false;
    readiness->refresh();
    executor.runUntilIdle();
    EXPECT_EQ(*b.answer, Result::ready);
    EXPECT_FALSE(a.answer->has_value());
    EXPECT_FALSE(c.answer->has_value());

    readiness->cancelAll();
    executor.runUntilIdle();
    EXPECT_EQ(*a.answer, Result::cancelled);
    EXPECT_EQ(*c.answer, Result::cancelled);
    EXPECT_EQ(readiness->waiterCount(), 0U);
    *a.pending = false;
    // The flag of the first wait is now clear and the limit passes too, so a waiter kept by
    // mistake would turn its cancelled answer into ready or timed out.
    readiness->refresh();
    advance(Readiness::kTimeout);
    EXPECT_EQ(*a.answer, Result::cancelled) << "a wait ends once";
}

} // namespace
} // namespace zelmar
