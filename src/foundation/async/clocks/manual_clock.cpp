/*
 * Keeps time as one stored uptime instant plus an offset to the continuous timeline, and moves it
 * only by explicit calls. Scheduling, advancing and a simulated machine sleep share one pattern:
 * due timers are taken out of both queues under the mutex, then fired once it is released.
 * Advancing repeats this through fireNext, so the clock stops at each deadline on the way to its
 * target.
 */
#include "foundation/async/clocks/manual_clock.h"

#include "foundation/async/executors/manual_executor.h"

#include <algorithm>

namespace zelmar {

ManualClock::ManualClock(Instant start, ContinuousInstant continuousStart)
    : now_(start), continuousOffset_(continuousStart.time_since_epoch() - start.time_since_epoch()) {}

ManualClock::~ManualClock() {
    detail::cancelAll(mutex_, timers_, continuousTimers_);
}

Instant ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

ContinuousInstant ManualClock::continuousNow() const {
    std::lock_guard lock(mutex_);
    return ContinuousInstant(now_.time_since_epoch() + continuousOffset_);
}

Timer ManualClock::schedule(Instant deadline, Executor& executor, Job job) {
    return add(timers_, deadline, executor, std::move(job));
}

Timer ManualClock::schedule(ContinuousInstant deadline, Executor& executor, Job job) {
    return add(continuousTimers_, deadline, executor, std::move(job));
}

template <typename TimePoint>
Timer ManualClock::add(detail::TimerQueue<TimePoint>& queue, TimePoint deadline, Executor& executor, Job job) {
    std::pair<std::vector<detail::DueTimer>, std::vector<detail::DueTimer>> due;
    Timer timer;
    {
        std::lock_guard lock(mutex_);
        timer = queue.add(deadline, nextSequence_++, executor, std::move(job));
        // A deadline already passed fires now, like a real clock's would; earlier timers still
        // come first.
        due = takeDueLocked();
    }
    // Fired after unlocking: the mutex is not recursive, so anything that posting leads to could
    // not call this clock while it was held.
    detail::fireInOrder(std::move(due.first), std::move(due.second));
    return timer;
}

void ManualClock::advance(Duration by) {
    advanceTo(now() + std::max(by, Duration::zero()));
}

void ManualClock::advanceTo(Instant time) {
    while (fireNext(time)) {
    }
    std::lock_guard lock(mutex_);
    // A time before now_ changes nothing; uptime does not run backwards.
    now_ = std::max(now_, time);
}

void ManualClock::advance(Duration by, ManualExecutor& executor) {
    // Fixed before the loop, because fireNext moves now_ along.
    const Instant target = now() + std::max(by, Duration::zero());
    // Work already queued runs first, so the sleeps it starts are measured from the old time and
    // can still fall inside the window.
    executor.runUntilIdle();
    while (fireNext(target)) {
        executor.runUntilIdle();
    }
    {
        std::lock_guard lock(mutex_);
        now_ = std::max(now_, target);
    }
    executor.runUntilIdle();
}

void ManualClock::sleepMachine(Duration by) {
    std::pair<std::vector<detail::DueTimer>, std::vector<detail::DueTimer>> due;
    {
        std::lock_guard lock(mutex_);
        // Only the offset grows. With both timelines at 1000 s, a sleep of 60 s leaves uptime at
        // 1000 s, and continuous deadlines up to 1060 s become due.
        continuousOffset_ += std::max(by, Duration::zero());
        due = takeDueLocked();
    }
    detail::fireInOrder(std::move(due.first), std::move(due.second));
}

bool ManualClock::fireNext(Instant limit) {
    std::pair<std::vector<detail::DueTimer>, std::vector<detail::DueTimer>> due;
    {
        std::lock_guard lock(mutex_);
        const std::optional<Instant> next = nextDeadlineLocked();
        if (!next || *next > limit) {
            return false;
        }
        // Moving to the deadline before taking makes its timers due, so each pass removes some and
        // the callers' loops come to an end.
        now_ = std::max(now_, *next);
        due = takeDueLocked();
    }
    detail::fireInOrder(std::move(due.first), std::move(due.second));
    return true;
}

std::optional<Instant> ManualClock::nextDeadlineLocked() const {
    std::optional<Instant> next = timers_.nextDeadline();
    if (const std::optional<ContinuousInstant> continuous = continuousTimers_.nextDeadline()) {
        // With an offset of 60 s, a continuous deadline of 1090 s is reached at uptime 1030 s,
        // which can be compared with the uptime queue.
        const Instant onUptime(continuous->time_since_epoch() - continuousOffset_);
        next = next ? std::min(*next, onUptime) : onUptime;
    }
    return next;
}

std::pair<std::vector<detail::DueTimer>, std::vector<detail::DueTimer>> ManualClock::takeDueLocked() {
    return {
        timers_.takeDue(now_),
        continuousTimers_.takeDue(ContinuousInstant(now_.time_since_epoch() + continuousOffset_), continuousOffset_)};
}

std::size_t ManualClock::pendingTimerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.pendingCount() + continuousTimers_.pendingCount();
}

std::optional<Instant> ManualClock::nextDeadline() const {
    std::lock_guard lock(mutex_);
    return nextDeadlineLocked();
}

} // namespace zelmar
