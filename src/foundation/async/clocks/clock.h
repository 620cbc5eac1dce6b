#pragma once

// Clock: the time source that deadlines and sleeps are measured on, injected so that tests run on
// a ManualClock and never wait for real time.
//
// - `now()` is uptime: monotonic, and it stands still while the machine sleeps (CLOCK_MONOTONIC).
//   `continuousNow()` keeps counting through sleep (CLOCK_BOOTTIME). The two are distinct types so
//   an uptime instant cannot be compared with a continuous one by mistake.
// - `schedule(deadline, executor, job)` posts `job` to `executor` once the deadline has passed; a
//   deadline already passed posts it at once (still never inline). Jobs fire in deadline order,
//   and in scheduling order for equal deadlines. A continuous deadline is kept on the continuous
//   timeline: when the machine sleeps past it, the job fires at the wake, while an uptime deadline
//   still lies as far ahead as it did before the sleep.
// - The returned Timer cancels the job when cancelled or destroyed; a fired or cancelled job is
//   destroyed right away, dropping what it captured. A clock that is destroyed drops every pending
//   job. Executors must outlive the timers aimed at them.

#include "foundation/async/executors/executor.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zelmar {

using Duration = std::chrono::nanoseconds;

// Time since an arbitrary origin, on one of the two timelines.
template <typename Tag> struct Timeline {
    using rep = Duration::rep;
    using period = Duration::period;
    using duration = Duration;
    using time_point = std::chrono::time_point<Timeline, Duration>;
    static constexpr bool is_steady = true;
};
struct UptimeTag {};
struct ContinuousTag {};
using Instant = Timeline<UptimeTag>::time_point;
using ContinuousInstant = Timeline<ContinuousTag>::time_point;

namespace detail {

// One scheduled job. Fired or cancelled at most once, from any thread.
class TimerEntry {
public:
    TimerEntry(Executor& executor, Job job) : executor_(&executor), job_(std::move(job)) {}

    // Posts the job unless it was cancelled.
    void fire();
    // Offers the job to its executor to run on the calling thread (`Executor::runDueTimerJob`),
    // and posts it when the executor declines.
    void fireHere();
    void cancel();
    bool isPending() const;

private:
    Job take();

    mutable std::mutex mutex_;
    Executor* executor_;
    Job job_;
};

} // namespace detail

// A scheduled job. Move-only; cancels the job when destroyed.
class [[nodiscard]] Timer {
public:
    Timer() = default;
    explicit Timer(std::shared_ptr<detail::TimerEntry> entry) : entry_(std::move(entry)) {}
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void cancel();
    // True until the job has been posted or cancelled.
    bool isPending() const { return entry_ && entry_->isPending(); }

private:
    std::shared_ptr<detail::TimerEntry> entry_;
};

class Clock {
public:
    virtual ~Clock() = default;

    virtual Instant now() const = 0;
    virtual ContinuousInstant continuousNow() const = 0;

    virtual Timer schedule(Instant deadline, Executor& executor, Job job) = 0;
    virtual Timer schedule(ContinuousInstant deadline, Executor& executor, Job job) = 0;
};

} // namespace zelmar
