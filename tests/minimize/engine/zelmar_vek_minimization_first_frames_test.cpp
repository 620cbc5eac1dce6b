/*
 * Runs the first-frames wait over stub flights on a manual executor and clock, and checks the
 * result it gives and the clock time it took. One test walks a table: each case builds its
 * flights, spawns the wait through waitInto, may cancel it or touch the flights, then steps the
 * clock until an answer lands in a shared optional. At the end all the flights show their frames
 * and another second passes, so that a second resume or a dropped wait would turn up among the
 * captured faults.
 */
#include "minimize/engine/batches/zelmar_vek_minimization_first_frames.h"
#include "minimize/engine/zelmar_vek_minimized_windows.h"

#include "support/fault_capture.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"
#include "foundation/async/spawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

using namespace std::chrono_literals;
using FirstFrames = ZelmarVekMinimizationFirstFrames;
using Result = FirstFrames::Result;

// A flight whose panel shows its first frame when the test says so.
class PanelFlight final : public ZelmarVekMinimizedWindows::Flight {
public:
    Task<void> animate(double) override { co_return; }
    void update(Rect, std::optional<Rect>) override {}
    // Closing ends the wait for this flight as showing does: callbacks already registered run now,
    // and later ones run at once in whenFirstFrameShown.
    void close() override {
        closed_ = true;
        tell();
    }
    void whenFirstFrameShown(std::function<void()> shown) override {
        if (closed_ || shown_) {
            shown();
            return;
        }
        waiting_.push_back(std::move(shown));
    }
    void show() {
        shown_ = true;
        tell();
    }

private:
    void tell() {
        // The list is emptied before the first callback runs, so a callback that registers again
        // does not change the list being walked, and a second show or close finds nothing left to
        // call.
        for (std::function<void()>& shown : std::exchange(waiting_, {})) {
            shown();
        }
    }

    bool shown_ = false;
    bool closed_ = false;
    std::vector<std::function<void()>> waiting_;
};

// The answer is shared and taken by value, so the coroutine's frame keeps it alive even while the
// wait is still suspended. It stays empty until the wait returns.
Task<void> waitInto(Task<Result> waiting, std::shared_ptr<std::optional<Result>> answer) {
    *answer = co_await std::move(waiting);
}

struct Case {
    const char* name;
    std::size_t flights;
    // Given the flights and the waiting task, once the wait has begun.
    std::function<void(std::vector<std::shared_ptr<PanelFlight>>&, TaskHandle<void>&)> meanwhile;
    bool cancelledFirst;
    Result expected;
    // How long the wait took on the clock.
    Duration took;
};

TEST(FirstFramesTest, AWaitEndsOnceWhenEveryFlightShowedItsFrameAtTheDeadlineOrWhenCancelled) {
    using Flights = std::vector<std::shared_ptr<PanelFlight>>;
    const auto showAll = [](Flights& flights, TaskHandle<void>&) {
        for (const auto& flight : flights) {
            flight->show();
        }
    };
    const std::vector<Case> cases = {
        {"no flights", 0, nullptr, false, Result::shown, 0ms},
        {"every flight shows its frame", 2, showAll, false, Result::shown, 0ms},
        {"one closes, the other shows its frame", 2,
         [](Flights& flights, TaskHandle<void>&) {
             flights[0]->close();
             flights[1]->show();
         },
         false, Result::shown, 0ms},
        {"one flight never shows its frame", 2, [](Flights& flights, TaskHandle<void>&) { flights[0]->show(); }, false,
         Result::timedOut, FirstFrames::kDeadline},
        {"cancelled while waiting", 1, [](Flights&, TaskHandle<void>& task) { task.cancel(); }, false,
         Result::cancelled, 0ms},
        {"cancelled before it began", 1, nullptr, true, Result::cancelled, 0ms},
    };
    for (const Case& test : cases) {
        ManualExecutor executor;
        ManualClock clock;
        const test_support::FaultCapture faults;
        Flights flights;
        FirstFrames::Flights waited;
        for (std::size_t index = 0; index < test.flights; ++index) {
            flights.push_back(std::make_shared<PanelFlight>());
            waited.push_back(flights.back());
        }
        const Instant began = clock.now();
        const auto answer = std::make_shared<std::optional<Result>>();
        TaskHandle<void> task =
            spawn(executor, waitInto(FirstFrames::wait(std::move(waited), &executor, &clock), answer));
        if (test.cancelledFirst) {
            // The executor has not been run since the spawn, so this cancel comes before the wait
            // has had a turn.
            task.cancel();
        }
        executor.runUntilIdle();
        if (test.meanwhile) {
            test.meanwhile(flights, task);
            executor.runUntilIdle();
        }
        // Steps of one millisecond make the measured time exact to the millisecond, and the limit
        // of one second ends the loop if no answer comes. A case expected to take 0ms has its
        // answer already, so the clock does not move.
        while (!*answer && clock.now() - began < 1s) {
            EXPECT_FALSE(task.isFinished()) << test.name;
            clock.advance(1ms, executor);
        }
        ASSERT_TRUE(*answer) << test.name;
        EXPECT_EQ(**answer, test.expected) << test.name;
        EXPECT_EQ(clock.now() - began, test.took) << test.name;
        // In the timed-out case the second flight shows its frame only here, after the answer was
        // given, and that must not resume the wait again.
        for (const auto& flight : flights) {
            flight->show();
        }
        clock.advance(1s, executor);
        EXPECT_EQ(faults.messages(), std::vector<std::string>{}) << test.name << ": resumed once, never dropped";
    }
}

} // namespace
} // namespace zelmar
