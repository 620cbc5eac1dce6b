#pragma once

// SystemClock: the real clocks (CLOCK_MONOTONIC for uptime, CLOCK_BOOTTIME for continuous time),
// with one timer thread of its own that posts due jobs to their executors. The thread starts with
// the first timer. Destroying the clock stops the thread and drops the jobs still pending.
// Thread-safe.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/timer_queue.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelmar {

class SystemClock final : public Clock {
public:
    SystemClock() = default;
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    Instant now() const override;
    ContinuousInstant continuousNow() const override;

    using Clock::schedule;
    Timer schedule(Instant deadline, Executor& executor, Job job) override;

private:
    void runTimers();

    std::mutex mutex_;
    std::condition_variable changed_;
    detail::TimerQueue timers_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace zelmar
