#pragma once

// SystemClock: the real clocks (CLOCK_MONOTONIC for uptime, CLOCK_BOOTTIME for continuous time),
// with one timer thread of its own that posts due jobs to their executors. The thread starts with
// the first timer. It waits on the continuous timeline (a timer descriptor on CLOCK_BOOTTIME), so
// continuous deadlines passed during a machine sleep fire at the wake; an uptime deadline, which
// lies no later on that timeline, is checked again when its wait ends. Destroying the clock stops
// the thread and drops the jobs still pending. A new timer only sets the descriptor sooner, when it
// is due first: scheduling never wakes the thread. Given a descriptor poller, the clock waits on
// the poller's thread instead of one of its own, the same way. Given a loop too (`waitInLoop`), the
// timers of the loop's executor get a descriptor of their own that the loop waits for: they wake
// the loop's thread alone, instead of the waiting thread and then the loop's. A queue that runs
// the jobs of its due timers where they fall due (`DueTimerJobs`) runs them on the waiting thread.
// Thread-safe.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/clocks/timer_queue.h"
#include "foundation/async/executors/descriptor_poller.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zelmar {

class SystemClock final : public Clock {
public:
    // A thread's own event loop that can wait for a descriptor, such as the main thread's.
    class Loop {
    public:
        virtual ~Loop() = default;
        virtual Executor& executor() = 0;
        // Calls `ready` on the loop's thread whenever `descriptor` is readable, until the returned
        // operation stops it (on that thread).
        virtual std::function<void()> watch(int descriptor, std::function<void()> ready) = 0;
    };

    explicit SystemClock(std::shared_ptr<DescriptorPoller> poller = nullptr);
    ~SystemClock() override;
    SystemClock(const SystemClock&) = delete;
    SystemClock& operator=(const SystemClock&) = delete;

    Instant now() const override;
    ContinuousInstant continuousNow() const override;

    Timer schedule(Instant deadline, Executor& executor, Job job) override;
    Timer schedule(ContinuousInstant deadline, Executor& executor, Job job) override;

    // From now on the timers of the loop's executor wait in the loop. Called once, on the loop's
    // thread, before any of them is scheduled; the loop outlives the clock.
    void waitInLoop(Loop& loop);

private:
    // Timers that wait on one descriptor, with what it is set to on the continuous timeline.
    struct Lane {
        detail::TimerQueue<Instant> timers;
        detail::TimerQueue<ContinuousInstant> continuousTimers;
        int descriptor = -1;
        std::optional<ContinuousInstant> armed;
    };

    template <typename TimePoint> Timer add(TimePoint deadline, Executor& executor, Job job);
    template <typename TimePoint> static detail::TimerQueue<TimePoint>& queueOf(Lane& lane);
    ContinuousInstant onContinuousTimeline(ContinuousInstant deadline) const;
    ContinuousInstant onContinuousTimeline(Instant deadline) const;
    // Sets the lane's descriptor; none disarms it. Called with the lock held.
    static void armLocked(Lane& lane, std::optional<ContinuousInstant> deadline);
    void runTimers();
    // Fires every due timer of the lane and sets its descriptor for the next one; the lock is held
    // on entry and on return.
    void fireDue(Lane& lane, std::unique_lock<std::mutex>& lock);
    // Wakes the timer thread to look at its queues again.
    void notify();

    std::mutex mutex_;
    Lane shared_;
    // The timers of the loop's executor, once there is a loop.
    Lane local_;
    Executor* localExecutor_ = nullptr;
    std::function<void()> stopLocalWatch_;
    std::uint64_t nextSequence_ = 0;
    bool stopping_ = false;
    // An event counter that wakes the thread.
    int wake_ = -1;
    std::thread thread_;
    std::shared_ptr<DescriptorPoller> poller_;
    DescriptorPoller::Watch watch_;
};

} // namespace zelmar
