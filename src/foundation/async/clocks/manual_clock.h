#pragma once

// ManualClock: a clock that moves only when a test moves it. Both timelines start at fixed
// instants and advance together, except across a machine sleep.
//
// - `advance(by)` / `advanceTo(t)` post every job due by the new time to its executor, in deadline
//   order (scheduling order for equal deadlines), and leave `now()` at the new time. The jobs run
//   when the test drives the executors, e.g. `executor.runUntilIdle()`.
// - `advance(by, executor)` steps through the deadlines one by one: it sets `now()` to each, posts
//   the jobs due then and runs `executor` until idle before looking again, so timers that the woken
//   work schedules inside the window fire too, each seeing its own deadline as `now()`. This is how
//   a loop of sleeps plays out in real time.
// - `sleepMachine(by)` is a machine sleep of that length: the continuous timeline moves on by `by`
//   while uptime stands still; the continuous deadlines passed meanwhile fire (posted) at the wake,
//   uptime deadlines stay as far ahead as they were.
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

    Timer schedule(Instant deadline, Executor& executor, Job job) override;
    Timer schedule(ContinuousInstant deadline, Executor& executor, Job job) override;

    void advance(Duration by);
    void advanceTo(Instant time);
    void advance(Duration by, ManualExecutor& executor);
    void sleepMachine(Duration by);

    std::size_t pendingTimerCount() const;
    std::optional<Instant> nextDeadline() const;

private:
    template <typename TimePoint>
    Timer add(detail::TimerQueue<TimePoint>& queue, TimePoint deadline, Executor& executor, Job job);
    // Posts the jobs due at the earliest deadline not after `limit`; false when there are none.
    bool fireNext(Instant limit);
    // The earliest pending deadline of both timelines, on the uptime one. Under the lock.
    std::optional<Instant> nextDeadlineLocked() const;
    // Takes out what both timelines have due by `now_`. Under the lock.
    std::pair<std::vector<detail::DueTimer>, std::vector<detail::DueTimer>> takeDueLocked();

    mutable std::mutex mutex_;
    Instant now_;
    // Continuous time minus uptime; grows with every machine sleep.
    Duration continuousOffset_;
    std::uint64_t nextSequence_ = 0;
    mutable detail::TimerQueue<Instant> timers_;
    mutable detail::TimerQueue<ContinuousInstant> continuousTimers_;
};

} // namespace zelmar
