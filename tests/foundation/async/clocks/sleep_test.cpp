/*
 * Runs coroutines that sleep on a ManualClock and checks when they wake, on which executor, and
 * how cancellation ends a wait early. Spawned tasks progress only when their executor runs, so
 * tests alternate between pumping it, moving the clock and cancelling, then compare a shared log.
 * The last tests replace the sleep with a callback-style operation, to check that a cancellation
 * handler can end any wait built on a continuation.
 */
#include "foundation/async/cancellation.h"
#include "foundation/async/cancellation_handler.h"
#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Log = std::shared_ptr<std::vector<std::string>>;

// The parameters live in the coroutine's frame: the log is shared and stays alive with the task,
// while the clock is a bare pointer and must outlive it.
Task<void> sleeper(ManualClock* clock, Duration duration, Log log) {
    try {
        co_await sleepFor(*clock, duration);
        // Logs whole seconds counted from 1000 s on the clock's timeline: waking at 1001 s gives
        // "woke at 1".
        log->push_back("woke at " + std::to_string((clock->now().time_since_epoch() - 1000s) / 1s));
    } catch (const CancellationError&) {
        log->push_back("cancelled");
    }
}

// The sleeper catches its CancellationError, so the await returns normally even when cancelled,
// and the parent has to ask for the flag to learn of it.
Task<void> parentOfSleeper(ManualClock* clock, Log log) {
    co_await sleeper(clock, 60s, log);
    log->push_back(Task<>::currentIsCancelled() ? "parent sees cancellation" : "parent not cancelled");
}

class SleepTest : public ::testing::Test {
protected:
    ManualExecutor main_;
    ManualClock clock_;
    Log log_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(SleepTest, SleepersWakeAtTheirDeadlinesInOrder) {
    // The returned handle is dropped, and the task still runs to its end; unlike a Timer, a handle
    // does not cancel when it goes.
    spawn(main_, sleeper(&clock_, 3s, log_));
    spawn(main_, sleeper(&clock_, 1s, log_));
    // Lets both tasks reach their sleep before time moves, so that their deadlines count from the
    // clock's start.
    main_.runUntilIdle();
    EXPECT_EQ(clock_.pendingTimerCount(), 2u);
    clock_.advance(2s, main_);
    EXPECT_EQ(*log_, std::vector<std::string>{"woke at 1"});
    // Moves the clock from 2s to 4s, yet the log says 3: the sleeper runs when the clock stands at
    // its deadline, not at the end of the step.
    clock_.advance(2s, main_);
    EXPECT_EQ(*log_, (std::vector<std::string>{"woke at 1", "woke at 3"}));
}

TEST_F(SleepTest, CancellationWakesASleeperAtOnceAndReleasesItsTimer) {
    auto task = spawn(main_, sleeper(&clock_, 60s, log_));
    main_.runUntilIdle();
    task.cancel();
    EXPECT_TRUE(log_->empty()) << "the sleeper continues on its executor, not inside cancel()";
    main_.runUntilIdle();
    EXPECT_EQ(*log_, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(clock_.pendingTimerCount(), 0u);
    EXPECT_TRUE(task.isFinished());
}

TEST_F(SleepTest, SleepInACancelledTaskThrowsWithoutWaiting) {
    auto task = spawn(main_, sleeper(&clock_, 60s, log_));
    // Cancelled before the executor is pumped, so the sleep finds the flag already set and leaves
    // no timer behind.
    task.cancel();
    main_.runUntilIdle();
    EXPECT_EQ(*log_, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(clock_.pendingTimerCount(), 0u);
}

TEST_F(SleepTest, CancellingAHandleReachesTheChildItAwaits) {
    auto task = spawn(main_, parentOfSleeper(&clock_, log_));
    main_.runUntilIdle();
    task.cancel();
    main_.runUntilIdle();
    EXPECT_EQ(*log_, (std::vector<std::string>{"cancelled", "parent sees cancellation"}));
}

// Moves to the queue before sleeping; the result tells whether the wake came back to that queue
// rather than to the executor that spawned the task.
Task<bool> sleepOnQueue(ManualClock* clock, SerialQueue* queue) {
    co_await resumeOn(*queue);
    co_await sleepFor(*clock, 5s);
    co_return queue->isCurrent();
}

// Passes a task's result to a promise, because the test's own thread is no coroutine and can only
// block on a future.
Task<void> report(TaskHandle<bool> handle, std::shared_ptr<std::promise<bool>> done) {
    done->set_value(co_await handle);
}

TEST_F(SleepTest, SleeperOnABackgroundQueueWakesThere) {
    SerialQueue queue("sleepers");
    auto task = spawn(main_, sleepOnQueue(&clock_, &queue));
    main_.runUntilIdle();
    // The queue's sleeper registers its timer asynchronously; step until it is there.
    while (clock_.pendingTimerCount() == 0) {
        std::promise<void> flushed;
        // The queue is serial, so once this marker has run, everything posted before it has run
        // too.
        queue.post([&] { flushed.set_value(); });
        flushed.get_future().wait();
    }
    clock_.advance(5s);
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    spawn(queue, report(task, done));
    EXPECT_TRUE(result.get());
}

TEST_F(SleepTest, ContinuousDeadline) {
    // The deadline is fixed here, before the task first runs, so a late start would not lengthen
    // the sleep.
    auto task = spawn(main_, sleepUntil(clock_, clock_.continuousNow() + 2s));
    clock_.advance(1s, main_);
    EXPECT_FALSE(task.isFinished());
    clock_.advance(1s, main_);
    EXPECT_TRUE(task.isFinished());
}

TEST_F(SleepTest, AMachineSleepEndsAContinuousSleepButNotAnUptimeOne) {
    auto continuous = spawn(main_, sleepUntil(clock_, clock_.continuousNow() + 60s));
    auto uptime = spawn(main_, sleepFor(clock_, 60s));
    // Both sleeps must be registered before the machine sleeps.
    main_.runUntilIdle();
    // Ten minutes pass on the continuous timeline and take it beyond its 60s deadline; uptime does
    // not move, so the other sleep still has its full 60s to go.
    clock_.sleepMachine(10min);
    main_.runUntilIdle();
    EXPECT_TRUE(continuous.isFinished());
    EXPECT_FALSE(uptime.isFinished());
    clock_.advance(60s, main_);
    EXPECT_TRUE(uptime.isFinished());
}

// A callback-style operation that completes through `finish`, or fails once stopped (also when
// stopped before it started).
struct PendingOperation {
    // Holds a value only while the operation is waiting, between start and the first of finish or
    // stop.
    std::optional<ThrowingContinuation<int>> continuation;
    bool stopped = false;
    std::thread::id stoppedOn;

    void start(ThrowingContinuation<int> started) {
        if (stopped) {
            started.resumeThrowing(CancellationError());
        } else {
            continuation = started;
        }
    }
    // Empties the member before resuming, so a later stop finds nothing to resume: a continuation
    // may be resumed only once. Call it only while one is held.
    void finish(int value) { std::exchange(continuation, std::nullopt)->resume(value); }
    void stop() {
        stopped = true;
        // A default-constructed id means that stop never ran; the tests rely on this.
        stoppedOn = std::this_thread::get_id();
        if (continuation) {
            std::exchange(continuation, std::nullopt)->resumeThrowing(CancellationError());
        }
    }
};

Task<int> waitForOperation(std::shared_ptr<PendingOperation> operation) {
    const auto start = [operation](ThrowingContinuation<int> continuation) { operation->start(continuation); };
    co_return co_await withCheckedThrowingContinuation<int>(start);
}

// The stop handler does not end the coroutine itself: it makes the operation fail, and that error
// comes out of the await as the CancellationError caught here.
Task<void> cancellableWait(std::shared_ptr<PendingOperation> operation, Log log) {
    const auto stop = [operation] { operation->stop(); };
    try {
        const int value = co_await withCancellationHandler(waitForOperation(operation), stop);
        log->push_back("value " + std::to_string(value));
    } catch (const CancellationError&) {
        log->push_back("cancelled");
    }
}

TEST_F(SleepTest, CancellationHandlerEndsAWaitOnAContinuation) {
    auto operation = std::make_shared<PendingOperation>();
    auto task = spawn(main_, cancellableWait(operation, log_));
    main_.runUntilIdle();
    ASSERT_TRUE(operation->continuation.has_value());

    std::thread canceller([task] { task.cancel(); });
    // Read before join(), which resets the thread's id to the default one.
    const auto cancellerId = canceller.get_id();
    canceller.join();
    EXPECT_EQ(operation->stoppedOn, cancellerId) << "the handler runs on the cancelling thread";
    main_.runUntilIdle();
    EXPECT_EQ(*log_, std::vector<std::string>{"cancelled"});
}

TEST_F(SleepTest, CancellationHandlerRunsAtOnceInACancelledTaskAndNotAfterTheOperation) {
    auto early = std::make_shared<PendingOperation>();
    auto cancelledTask = spawn(main_, cancellableWait(early, log_));
    cancelledTask.cancel();
    main_.runUntilIdle();
    // The task was cancelled before it ran, so the handler runs on the thread that pumps the
    // executor, and the operation ends as stopped.
    EXPECT_EQ(early->stoppedOn, std::this_thread::get_id());
    EXPECT_EQ(*log_, std::vector<std::string>{"cancelled"});

    auto finished = std::make_shared<PendingOperation>();
    auto task = spawn(main_, cancellableWait(finished, log_));
    main_.runUntilIdle();
    finished->finish(4);
    main_.runUntilIdle();
    // The wait is already over, so this cancel must not reach the handler: stoppedOn keeps its
    // default id and the log its value.
    task.cancel();
    EXPECT_EQ(finished->stoppedOn, std::thread::id());
    EXPECT_EQ(*log_, (std::vector<std::string>{"cancelled", "value 4"}));
}

} // namespace
} // namespace zelmar
