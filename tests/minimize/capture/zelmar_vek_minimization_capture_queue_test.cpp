/*
 * Drives the capture queue with works that the test answers by hand. A request goes from the
 * fixture through a spawned coroutine into the queue, which starts the operation once a slot is
 * free; the work then parks its continuation in a shared list until the test resumes it. Slots
 * belong to works, not to callers: a caller is let go at its deadline or on cancellation, while
 * the slot stays taken until the work returns. After a spawn or an answer the executor has to run
 * before its effects can be seen, and advancing the clock runs it too.
 */
#include "minimize/capture/zelmar_vek_minimization_capture_queue.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/continuation.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/log_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using Queue = ZelmarVekMinimizationCaptureQueue<int>;

// Works that answer only when the test says so; one that is never told never returns.
struct Works {
    // Both lists grow together and share one index, the order in which the works started, not the
    // order in which captures were asked for.
    std::vector<Continuation<std::optional<int>>> waiting;
    std::vector<bool> answered;

    // A continuation may be resumed only once, which is what the flag guards. It is set before the
    // resume so that it already holds for any code the resume runs. An index whose work has not
    // started throws.
    void answer(std::size_t index, std::optional<int> value) {
        answered.at(index) = true;
        waiting.at(index).resume(value);
    }
    void answerTheRest() {
        // Goes by index and reads the size anew each time, so the loop stays valid if an answer
        // lets another work append itself.
        for (std::size_t index = 0; index < waiting.size(); ++index) {
            if (!answered[index]) {
                answer(index, std::nullopt);
            }
        }
    }
};

Task<std::optional<int>> awaitAnswer(std::shared_ptr<Works> works) {
    // Capturing by reference is enough, as the parameter lives in the coroutine's frame until the
    // work has its answer.
    const auto hold = [&works](Continuation<std::optional<int>> continuation) {
        works->waiting.push_back(std::move(continuation));
        works->answered.push_back(false);
    };
    co_return co_await withCheckedContinuation<std::optional<int>>(hold);
}

// An empty value is a real answer, so a separate flag tells it from no answer yet.
struct Answer {
    bool arrived = false;
    std::optional<int> value;
};

Task<void> ask(std::shared_ptr<Queue> queue, std::string context, std::shared_ptr<Works> works,
               std::shared_ptr<Answer> answer) {
    // The operation holds its own pointer to the works, so a work that outlives its caller still
    // has its list.
    const Queue::Operation operation = [works] { return awaitAnswer(works); };
    answer->value = co_await queue->capture(std::move(context), operation, {});
    answer->arrived = true;
}

// The lines of the queue with its random request identifiers blanked.
std::vector<std::string> lines(const LogCapture& log) {
    // An identifier is 36 characters long, 32 hex digits and 4 hyphens. It differs on every run,
    // so the exact comparisons below need it blanked.
    static const std::regex request("request=[0-9A-F-]{36}");
    std::vector<std::string> result;
    for (const std::string& message : log.messages("windows")) {
        result.push_back(std::regex_replace(message, request, "request=R"));
    }
    return result;
}

class CaptureQueueTest : public ::testing::Test {
protected:
    ~CaptureQueueTest() override {
        // Answer whatever is still waiting so that no work is left suspended for ever.
        queue->cancelAll();
        // Comes after cancelAll: the queued requests are gone by then, so the slots freed here
        // start no new works. The last run lets the resumed coroutines finish while the queue
        // still exists.
        works->answerTheRest();
        executor.runUntilIdle();
    }

    std::shared_ptr<Answer> capture(std::string context) {
        auto answer = std::make_shared<Answer>();
        // Spawning only schedules the coroutine; the queue sees the request when the executor next
        // runs. The handle is kept until the fixture ends.
        handles.push_back(spawn(executor, ask(queue, std::move(context), works, answer)));
        return answer;
    }

    ManualExecutor executor;
    ManualClock clock;
    std::shared_ptr<Queue> queue = Queue::create(executor, clock);
    std::shared_ptr<Works> works = std::make_shared<Works>();
    std::vector<TaskHandle<void>> handles;
};

TEST_F(CaptureQueueTest, FourRunAtOnceAndTheFifthWaitsForASlot) {
    std::vector<std::shared_ptr<Answer>> answers;
    for (int index = 0; index < 5; ++index) {
        answers.push_back(capture("window=" + std::to_string(index)));
    }
    executor.runUntilIdle();
    EXPECT_EQ(works->waiting.size(), 4U);
    EXPECT_EQ(queue->activeCount(), 4U);
    EXPECT_EQ(queue->queuedCount(), 1U);

    // Capturing starts only now, so the lines of the first four starts stay out of the comparison.
    const LogCapture log;
    works->answer(0, 42);
    executor.runUntilIdle();
    EXPECT_TRUE(answers[0]->arrived);
    EXPECT_EQ(answers[0]->value, 42);
    EXPECT_EQ(works->waiting.size(), 5U);
    EXPECT_FALSE(answers[4]->arrived);
    // The order shows the handover: the finished work gives up its slot first (active=3,
    // queued=1), then the fifth takes it (active=4, queued=0). The durations are zero because the
    // clock never moved.
    EXPECT_EQ(lines(log), (std::vector<std::string>{
                              "Minimized-window capture completed, request=R, window=0, phase=capturing, "
                              "queueWaitMS=0.000, schedulingMS=0.000, captureMS=0.000, totalMS=0.000, active=3, "
                              "limit=4, queued=1, timeoutMS=3000.000",
                              "Minimized-window capture started, request=R, window=4, phase=capturing, "
                              "queueWaitMS=0.000, schedulingMS=0.000, captureMS=0.000, totalMS=0.000, active=4, "
                              "limit=4, queued=0, timeoutMS=3000.000",
                          }));
}

TEST_F(CaptureQueueTest, ALateWorkAnswersNothingAtTheDeadlineAndKeepsItsSlot) {
    auto late = capture("window=7");
    executor.runUntilIdle();
    const LogCapture log;
    // The limit is 3000 ms: 2999 is still in time and one more is not.
    clock.advance(2999ms, executor);
    EXPECT_FALSE(late->arrived);
    clock.advance(1ms, executor);
    EXPECT_TRUE(late->arrived);
    EXPECT_FALSE(late->value);
    // The caller has its empty answer, but the work has not returned and still counts as active.
    EXPECT_EQ(queue->activeCount(), 1U);

    clock.advance(500ms, executor);
    // The value 9 comes too late to reach the caller and shows only as hasValue=true. The log
    // counts 3000 + 500 = 3500 ms, and the slot is already free when the line is written.
    works->answer(0, 9);
    executor.runUntilIdle();
    EXPECT_EQ(queue->activeCount(), 0U);
    EXPECT_EQ(lines(log), (std::vector<std::string>{
                              "Minimized-window capture timed out, request=R, window=7, phase=capturing, "
                              "queueWaitMS=0.000, schedulingMS=0.000, captureMS=3000.000, totalMS=3000.000, "
                              "active=1, limit=4, queued=0, timeoutMS=3000.000",
                              "Minimized-window capture returned after caller finished, hasValue=true, request=R, "
                              "window=7, phase=capturing, queueWaitMS=0.000, schedulingMS=0.000, "
                              "captureMS=3500.000, totalMS=3500.000, active=0, limit=4, queued=0, "
                              "timeoutMS=3000.000",
                          }));
}

TEST_F(CaptureQueueTest, EverySlotHeldByLateWorkIsLoggedOnceAndNewerCapturesStillAnswer) {
    for (int index = 0; index < 4; ++index) {
        capture("window=" + std::to_string(index));
    }
    executor.runUntilIdle();
    clock.advance(1s, executor);
    // Asked for at 1 s, so its own deadline is at 4 s, while the four running works time out at 3
    // s.
    auto waiting = capture("window=4");
    executor.runUntilIdle();

    const LogCapture log;
    clock.advance(2s, executor);
    const std::string held =
        "Every minimized-window capture slot is held by work that outlived its caller, active=4, limit=4, queued=1";
    // At 3 s the last slot passes to late work while a request waits; that moment is logged, not
    // each timeout.
    EXPECT_EQ(std::ranges::count(lines(log), held), 1);
    // Now at 4 s: the request times out in the queue without its work ever having started.
    clock.advance(1s, executor);
    ASSERT_TRUE(waiting->arrived);
    EXPECT_FALSE(waiting->value);
    EXPECT_TRUE(std::ranges::any_of(lines(log), [](const std::string& line) {
        return line.starts_with("Minimized-window capture timed out, request=R, window=4, phase=queued");
    }));
    // More captures meet the same stall without another line.
    capture("window=5");
    executor.runUntilIdle();
    clock.advance(3s, executor);
    EXPECT_EQ(std::ranges::count(lines(log), held), 1);
    // Still the first four: windows 4 and 5 gave up before a slot came free.
    EXPECT_EQ(works->waiting.size(), 4U);

    // A late work that returns frees its slot for the next capture.
    works->answer(2, std::nullopt);
    auto next = capture("window=6");
    executor.runUntilIdle();
    EXPECT_EQ(works->waiting.size(), 5U);
    // Index 4 is the fifth work to start, which belongs to window 6.
    works->answer(4, 3);
    executor.runUntilIdle();
    EXPECT_EQ(next->value, 3);
}

TEST_F(CaptureQueueTest, ACaptureAskedFromACancelledTaskAnswersNothingWithoutTrace) {
    const LogCapture log;
    auto answer = std::make_shared<Answer>();
    auto handle = spawn(executor, ask(queue, "window=1", works, answer));
    // Cancelled before the executor has run, so the coroutine enters the queue already cancelled:
    // no work starts and no line is logged, yet the caller does get an answer.
    handle.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(answer->arrived);
    EXPECT_FALSE(answer->value);
    EXPECT_TRUE(works->waiting.empty());
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(CaptureQueueTest, CancelAllAnswersEveryCallerAndLateWorksStillReturn) {
    std::vector<std::shared_ptr<Answer>> answers;
    // Six requests make four running works and two queued ones, so both kinds are cancelled.
    for (int index = 0; index < 6; ++index) {
        answers.push_back(capture("window=" + std::to_string(index)));
    }
    executor.runUntilIdle();
    const LogCapture log;
    queue->cancelAll();
    executor.runUntilIdle();
    for (const auto& answer : answers) {
        EXPECT_TRUE(answer->arrived);
        EXPECT_FALSE(answer->value);
    }
    // The two queued requests never start, and the four works are not stopped.
    EXPECT_EQ(works->waiting.size(), 4U);
    const auto cancelled = lines(log);
    EXPECT_EQ(
        std::count_if(cancelled.begin(), cancelled.end(),
                      [](const std::string& line) { return line.starts_with("Minimized-window capture cancelled"); }),
        6);
    works->answer(1, 5);
    executor.runUntilIdle();
    EXPECT_TRUE(lines(log).back().starts_with(
        "Minimized-window capture returned after caller finished, hasValue=true, request=R, window=1"));
    // Cancelling frees no slot by itself; only the one work that returned gave its slot back.
    EXPECT_EQ(queue->activeCount(), 3U);
}

TEST_F(CaptureQueueTest, AWorkThatFinishesFirstEndsItsDeadlineSilently) {
    auto answer = capture("window=1");
    executor.runUntilIdle();
    works->answer(0, 1);
    executor.runUntilIdle();
    const LogCapture log;
    // Goes well past the 3 s limit. The deadline's timer must have been dropped with the answer,
    // or it would log a timeout or stay pending.
    clock.advance(5s, executor);
    EXPECT_EQ(answer->value, 1);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(clock.pendingTimerCount(), 0U);
}

} // namespace
} // namespace zelmar
