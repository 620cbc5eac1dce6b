#pragma once

// SystemClock: the real clocks (CLOCK_MONOTONIC for uptime, CLOCK_BOOTTIME for continuous time),
// with one timer thread of its own that posts due jobs to their executors. The thread starts with
// the first timer. It waits on the continuous timeline (a timer descriptor on CLOCK_BOOTTIME), so
// continuous deadlines passed during a machine sleep fire at the wake; an uptime deadline, which
// lies no later on that timeline, is checked again when its wait ends. Destroying the clock stops
// the thread and drops the jobs still pending. A new timer only sets the descriptor sooner, when it
// is due first: scheduling never wakes the thread. Given a descriptor poller, the clock waits on
// the poller's thread instead of one of its own, the same way. Thread-safe.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/timer_queue.h"
#include "foundation/async/executors/descriptor_poller.h"

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zelmar {

class SystemClock final : public Clock {
public:
    explicit SystemClock(std::shared_ptr<DescriptorPoller> poller = nullptr);
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    Instant now() const override;
    ContinuousInstant continuousNow() const override;

    Timer schedule(Instant deadline, Executor& executor, Job job) override;
    Timer schedule(ContinuousInstant deadline, Executor& executor, Job job) override;

private:
    template <typename TimePoint>
    Timer add(detail::TimerQueue<TimePoint>& queue, TimePoint deadline, Executor& executor, Job job);
    ContinuousInstant onContinuousTimeline(ContinuousInstant deadline) const;
    ContinuousInstant onContinuousTimeline(Instant deadline) const;
    // Sets the descriptor the thread waits on; none disarms it. Called with the lock held.
    void armLocked(std::optional<ContinuousInstant> deadline);
    void runTimers();
    // Fires every due timer and sets the descriptor for the next one; the lock is held on entry
    // and on return.
    void fireDue(std::unique_lock<std::mutex>& lock);
    // Wakes the timer thread to look at its queues again.
    void notify();

    std::mutex mutex_;
    detail::TimerQueue<Instant> timers_;
    detail::TimerQueue<ContinuousInstant> continuousTimers_;
    std::uint64_t nextSequence_ = 0;
    bool stopping_ = false;
    // An event counter that wakes the thread, and the timer descriptor it waits on.
    int wake_ = -1;
    int timer_ = -1;
    // What the descriptor is set to, on the continuous timeline.
    std::optional<ContinuousInstant> armed_;
    std::thread thread_;
    std::shared_ptr<DescriptorPoller> poller_;
    DescriptorPoller::Watch watch_;
};

} // namespace zelmar
