#pragma once

// ManualClock: a clock that moves only when a test moves it. Both timelines start at fixed
// instants and advance together.
//
// - `advance(by)` / `advanceTo(t)` post every job due by the new time to its executor, in deadline
//   order (scheduling order for equal deadlines), and leave `now()` at the new time. The jobs run
//   when the test drives the executors, e.g. `executor.runUntilIdle()`.
// - `advance(by, executor)` steps through the deadlines one by one: it sets `now()` to each, posts
//   the jobs due then and runs `executor` until idle before looking again, so timers that the woken
//   work schedules inside the window fire too, each seeing its own deadline as `now()`. This is how
//   a loop of sleeps plays out in real time.
// - Thread-safe; scheduling from other threads is fine, advancing is for the test's thread.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/timer_queue.h"

#include <mutex>
#include <optional>

namespace zelmar {

class ManualExecutor;

class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant(std::chrono::seconds(1000)),
                         ContinuousInstant continuousStart = ContinuousInstant(std::chrono::seconds(1000)));
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    Instant now() const override;
    ContinuousInstant continuousNow() const override;

    using Clock::schedule;
    Timer schedule(Instant deadline, Executor& executor, Job job) override;

    void advance(Duration by);
    void advanceTo(Instant time);
    void advance(Duration by, ManualExecutor& executor);

    std::size_t pendingTimerCount() const;
    std::optional<Instant> nextDeadline() const;

private:
    // Posts the jobs due at the earliest deadline not after `limit`; false when there are none.
    bool fireNext(Instant limit);

    mutable std::mutex mutex_;
    Instant now_;
    Duration continuousOffset_;
    mutable detail::TimerQueue timers_;
};

} // namespace zelmar
