/*
 * Checks how tasks start, pass on values and exceptions, respond to cancellation and move between
 * executors. Small coroutines log what they see; most tests spawn them on manual executors and run
 * the queued jobs by hand, which makes the interleaving exact. Logs, results and parked
 * continuations are held by shared pointers, so test and task can each outlast the other's use of
 * them. The test with a real worker queue waits on a future instead.
 */
#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/executors/serial_queue.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "support/fault_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

Log makeLog() {
    return std::make_shared<std::vector<std::string>>();
}

Task<void> record(Log log, std::string entry) {
    log->push_back(std::move(entry));
    co_return;
}

Task<int> answer(int value) {
    co_return value;
}

Task<int> failing(std::string message) {
    throw std::runtime_error(message);
    // Not reached, but it makes the function a coroutine: the exception is kept in the task and
    // thrown at whoever awaits it, instead of leaving the call itself.
    co_return 0;
}

Task<int> sumOfChildren(int a, int b) {
    const int first = co_await answer(a);
    // The second child is not even created until the first has returned, so the two never overlap.
    const int second = co_await answer(b);
    co_return first + second;
}

Task<std::string> catchingChild(std::string message) {
    try {
        co_await failing(message);
    } catch (const std::runtime_error& error) {
        co_return std::string("caught ") + error.what();
    }
    co_return "not thrown";
}

// Awaits `handle` and records what it got.
template <typename T> Task<void> join(TaskHandle<T> handle, std::shared_ptr<std::vector<T>> results) {
    // If the task failed, the await throws and nothing is added.
    results->push_back(co_await handle);
}

// Turns the end of a task into one log entry: "value", "cancelled" or the message of a
// runtime_error. Any other exception passes on to whoever awaits this.
template <typename T> Task<void> joinExpectingFailure(TaskHandle<T> handle, Log log) {
    try {
        co_await handle;
        log->push_back("value");
    } catch (const CancellationError&) {
        log->push_back("cancelled");
    } catch (const std::runtime_error& error) {
        log->push_back(error.what());
    }
}

// Waits until the test resumes the continuation it parks in `slot`.
Task<int> parked(std::shared_ptr<std::optional<Continuation<int>>> slot) {
    // Hands the continuation out through the slot while the task stays suspended. The number later
    // given to resume becomes the task's result.
    const auto park = [slot](Continuation<int> continuation) { *slot = continuation; };
    co_return co_await withCheckedContinuation<int>(park);
}

class TaskTest : public ::testing::Test {
protected:
    ManualExecutor main_{"main"};
};

TEST_F(TaskTest, TasksRunInSpawnOrderOnTheirExecutor) {
    auto log = makeLog();
    for (const char* name : {"a", "b", "c"}) {
        spawn(main_, record(log, name));
    }
    // Spawning only queues the task; nothing runs until the executor is driven.
    EXPECT_TRUE(log->empty());
    main_.runUntilIdle();
    EXPECT_EQ(*log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TaskTest, TaskSpawnedDuringATurnStartsAfterThatTurn) {
    auto log = makeLog();
    main_.post([&] {
        // The new task joins the back of the queue, behind "next turn", which was posted before
        // this job began to run.
        spawn(main_, record(log, "task"));
        log->push_back("rest of the turn");
    });
    main_.post([&] { log->push_back("next turn"); });
    main_.runUntilIdle();
    EXPECT_EQ(*log, (std::vector<std::string>{"rest of the turn", "next turn", "task"}));
}

TEST_F(TaskTest, ChildTasksReturnValuesAndRethrow) {
    auto sum = spawn(main_, sumOfChildren(20, 22));
    auto caught = spawn(main_, catchingChild("boom"));
    auto sums = std::make_shared<std::vector<int>>();
    auto texts = std::make_shared<std::vector<std::string>>();
    spawn(main_, join(sum, sums));
    spawn(main_, join(caught, texts));
    // The sum comes from two nested awaits, 20 + 22 = 42. "boom" is caught inside the child, so
    // that task ends with a value and its awaiter sees no exception.
    main_.runUntilIdle();
    EXPECT_EQ(*sums, std::vector<int>{42});
    EXPECT_EQ(*texts, std::vector<std::string>{"caught boom"});
}

TEST_F(TaskTest, SeveralAwaitersJoinTheSameResult) {
    auto slot = std::make_shared<std::optional<Continuation<int>>>();
    auto task = spawn(main_, parked(slot));
    auto results = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 3; ++i) {
        spawn(main_, join(task, results));
    }
    main_.runUntilIdle();
    // By now the task is parked and the three awaiters are suspended on it, so the one resume
    // below has to reach them all.
    ASSERT_TRUE(slot->has_value());
    EXPECT_TRUE(results->empty());
    EXPECT_FALSE(task.isFinished());

    (*slot)->resume(7);
    slot->reset();
    main_.runUntilIdle();
    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(*results, (std::vector<int>{7, 7, 7}));

    // A late awaiter gets the same result without waiting.
    spawn(main_, join(task, results));
    main_.runUntilIdle();
    EXPECT_EQ(results->size(), 4u);
}

TEST_F(TaskTest, EveryAwaiterSeesTheSameException) {
    auto task = spawn(main_, failing("bad input"));
    auto log = makeLog();
    spawn(main_, joinExpectingFailure(task, log));
    spawn(main_, joinExpectingFailure(task, log));
    // The first awaiter does not use the exception up; it stays with the task for the second.
    main_.runUntilIdle();
    EXPECT_EQ(*log, (std::vector<std::string>{"bad input", "bad input"}));
}

TEST_F(TaskTest, AnAwaitedExceptionReachesItsAwaiterAndNothingElse) {
    test_support::FaultCapture faults;
    auto log = makeLog();
    // The awaiter holds the only handle to the failing task. Once the exception is thrown there it
    // counts as awaited, and nothing is reported even after the handle is gone.
    spawn(main_, joinExpectingFailure(spawn(main_, failing("bad input")), log));
    main_.runUntilIdle();
    EXPECT_EQ(*log, std::vector<std::string>{"bad input"});
    EXPECT_TRUE(faults.messages().empty());
}

TEST_F(TaskTest, AnUnawaitedExceptionIsReportedWithWhereTheTaskWasSpawned) {
    test_support::FaultCapture faults;
    // This handle is dropped at once, so its exception is reported as the run goes on. The one in
    // held is kept back, which is why the first check finds a single message.
    spawn(main_, failing("fire and forget"));
    auto held = spawn(main_, failing("held but never awaited"));
    main_.runUntilIdle();
    EXPECT_THAT(faults.messages(), ::testing::ElementsAre(::testing::AllOf(
                                       ::testing::HasSubstr("AnUnawaitedExceptionIsReportedWithWhereTheTaskWasSpawned"),
                                       ::testing::HasSubstr("task_test.cpp:"),
                                       ::testing::HasSubstr("ended by an exception nobody awaited: fire and forget"))));

    // A handle still held may yet be awaited; its exception is reported once it is dropped.
    held = TaskHandle<int>();
    ASSERT_EQ(faults.messages().size(), 2u);
    EXPECT_THAT(faults.messages()[1], ::testing::HasSubstr("nobody awaited: held but never awaited"));
}

Task<int> stoppingWhenCancelled() {
    checkCancellation();
    co_return 1;
}

TEST_F(TaskTest, ACancelledUnawaitedTaskIsNoFault) {
    test_support::FaultCapture faults;
    // Cancelled before its first step, the task still starts, and checkCancellation ends it with
    // an exception nobody awaits. Since that is a cancellation, it is not reported.
    spawn(main_, stoppingWhenCancelled()).cancel();
    main_.runUntilIdle();
    EXPECT_TRUE(faults.messages().empty());
}

TEST(TaskOnAWorkerQueue, AnUnawaitedExceptionIsReported) {
    // The report comes from the queue's thread, so the test blocks on a future until it arrives. A
    // promise takes one value, so a second report would make set_value throw.
    std::promise<std::string> reported;
    const AsyncFaultReporter previous =
        setAsyncFaultReporter([&reported](const std::string& message) { reported.set_value(message); });
    {
        SerialQueue queue("co.orvento.Zelmar.test-worker");
        spawn(queue, failing("on a worker"));
        EXPECT_THAT(reported.get_future().get(), ::testing::HasSubstr("nobody awaited: on a worker"));
    }
    // The reporter installed above refers to a local promise, so it has to be replaced before the
    // test returns.
    setAsyncFaultReporter(previous);
}

Task<void> recordExecutor(ManualExecutor* expected, Log log, std::string label) {
    log->push_back(label + (expected->isCurrent() ? " on expected" : " elsewhere"));
    co_return;
}

Task<int> answerOn(ManualExecutor* other, int value) {
    // The child ends on the other executor, so its awaiter has to be sent back to its own in order
    // to go on.
    co_await resumeOn(*other);
    co_return value;
}

Task<void> hopAndReturn(ManualExecutor* home, ManualExecutor* other, Log log) {
    co_await recordExecutor(home, log, "start");
    const int value = co_await answerOn(other, 5);
    co_await recordExecutor(home, log, "after child " + std::to_string(value));
    // A hop in the task's own body moves the task itself, unlike the hop inside the child above,
    // so the next child starts on the other executor.
    co_await resumeOn(*other);
    co_await recordExecutor(other, log, "moved");
}

TEST_F(TaskTest, AwaitingResumesOnTheAwaitingExecutorUnlessMovedExplicitly) {
    ManualExecutor other("other");
    auto log = makeLog();
    spawn(main_, hopAndReturn(&main_, &other, log));
    // Goes as far as the child's hop, so only the first entry is there.
    main_.runUntilIdle();
    EXPECT_EQ(*log, std::vector<std::string>{"start on expected"});
    // The order of these three runs matters: the child finishes on the other executor and queues
    // its parent on main_, main_ runs the parent up to its own hop, and the last entry needs the
    // other executor again.
    other.runUntilIdle();
    main_.runUntilIdle();
    other.runUntilIdle();
    EXPECT_EQ(*log, (std::vector<std::string>{"start on expected", "after child 5 on expected", "moved on expected"}));
}

Task<void> awaitOnOwnExecutor(TaskHandle<int> handle, ManualExecutor* own, Log log) {
    const int value = co_await handle;
    log->push_back(std::to_string(value) + (own->isCurrent() ? " on own" : " elsewhere"));
}

TEST_F(TaskTest, EachAwaiterOfAHandleContinuesOnItsOwnExecutor) {
    ManualExecutor other("other");
    auto slot = std::make_shared<std::optional<Continuation<int>>>();
    auto task = spawn(main_, parked(slot));
    auto log = makeLog();
    spawn(main_, awaitOnOwnExecutor(task, &main_, log));
    spawn(other, awaitOnOwnExecutor(task, &other, log));
    // Brings both awaiters to their wait before the continuation is resumed, so each has to be
    // woken on its own executor.
    main_.runUntilIdle();
    other.runUntilIdle();
    (*slot)->resume(3);
    slot->reset();
    // Finishes the task and its awaiter on main_. The other awaiter is only queued on its
    // executor, hence one entry so far.
    main_.runUntilIdle();
    EXPECT_EQ(*log, std::vector<std::string>{"3 on own"});
    other.runUntilIdle();
    EXPECT_EQ(*log, (std::vector<std::string>{"3 on own", "3 on own"}));
}

// The first entry tells whether the task began cancelled; "not reached" would show that the check
// let it through.
Task<void> checkingCancellation(Log log) {
    log->push_back(Task<>::currentIsCancelled() ? "started cancelled" : "started");
    checkCancellation();
    log->push_back("not reached");
    co_return;
}

TEST_F(TaskTest, TaskCancelledBeforeItStartsStillRunsAndSeesCancellation) {
    auto log = makeLog();
    auto task = spawn(main_, checkingCancellation(log));
    // Does not take the task out of the queue: it starts, finds itself cancelled and throws, and
    // the awaiter below logs "cancelled".
    task.cancel();
    EXPECT_TRUE(task.isCancelled());
    spawn(main_, joinExpectingFailure(task, log));
    main_.runUntilIdle();
    EXPECT_EQ(*log, (std::vector<std::string>{"started cancelled", "cancelled"}));
    EXPECT_TRUE(task.isFinished());
}

TEST_F(TaskTest, DetachedTaskRunsToTheEnd) {
    auto log = makeLog();
    // The returned handle is dropped at once, and the queued task runs all the same.
    spawn(main_, record(log, "detached"));
    main_.runUntilIdle();
    EXPECT_EQ(*log, std::vector<std::string>{"detached"});
    // Asked outside a task, the answer is false.
    EXPECT_FALSE(Task<>::currentIsCancelled());
}

// Queues itself again on `executor` before it finishes.
Task<void> holdingAfterAHop(Executor* executor, std::shared_ptr<int> resource, Log log) {
    co_await resumeOn(*executor);
    co_await record(log, "holding " + std::to_string(*resource));
}

Task<void> joinHolding(TaskHandle<void> handle, std::shared_ptr<int> resource, Log log) {
    // While this waits, its resource lives in the suspended frame and is released only when the
    // frame goes.
    co_await joinExpectingFailure(handle, log);
    log->push_back("joined while holding " + std::to_string(*resource));
}

TEST_F(TaskTest, TaskOnAnExecutorThatGoesAwayIsDestroyedAndCountsAsCancelled) {
    auto resource = std::make_shared<int>(1);
    std::weak_ptr<int> watch = resource;
    auto awaiterResource = std::make_shared<int>(2);
    std::weak_ptr<int> watchAwaiter = awaiterResource;
    auto log = makeLog();
    TaskHandle<void> task;
    {
        ManualExecutor doomed("doomed");
        // The resources are moved into the coroutine frames, so the weak pointers expire only when
        // those frames are destroyed.
        task = spawn(doomed, holdingAfterAHop(&doomed, std::move(resource), log));
        // A task on the same executor that waits for it: the wake-up it gets is dropped as well.
        spawn(doomed, joinHolding(task, std::move(awaiterResource), log));
        // Two jobs are queued. The first runs the task up to its hop, which queues it again behind
        // the second; the second runs the awaiter up to its wait. That leaves 2 - 1 + 1 - 1 = 1
        // job, the hopped task.
        doomed.runOne();
        doomed.runOne();
        EXPECT_EQ(doomed.pendingCount(), 1u);
    }
    // The executor went away with that job unrun, and both frames went with it, the waiting one
    // included.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(watchAwaiter.expired());
    EXPECT_TRUE(task.isFinished());
    spawn(main_, joinExpectingFailure(task, log));
    main_.runUntilIdle();
    // The single entry comes from the awaiter on main_. Neither "holding" nor "joined while
    // holding" was logged, so neither destroyed task went on past its wait.
    EXPECT_EQ(*log, std::vector<std::string>{"cancelled"});
}

} // namespace
} // namespace zelmar
