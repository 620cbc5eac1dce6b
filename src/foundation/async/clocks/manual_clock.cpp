#include "foundation/async/clocks/manual_clock.h"

#include "foundation/async/executors/manual_executor.h"

#include <algorithm>

namespace zelmar {
namespace {

void fireAll(std::vector<std::shared_ptr<detail::TimerEntry>>& entries) {
    for (auto& entry : entries) {
        entry->fire();
    }
}

} // namespace

ManualClock::ManualClock(Instant start, ContinuousInstant continuousStart)
    : now_(start), continuousOffset_(continuousStart.time_since_epoch() - start.time_since_epoch()) {}

ManualClock::~ManualClock() {
    std::vector<std::shared_ptr<detail::TimerEntry>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = timers_.takeAll();
    }
    for (auto& entry : dropped) {
        entry->cancel();
    }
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
    std::vector<std::shared_ptr<detail::TimerEntry>> due;
    Timer timer;
    {
        std::lock_guard lock(mutex_);
        timer = timers_.add(deadline, executor, std::move(job));
        // A deadline already passed fires now, like a real clock's would; earlier timers still
        // come first.
        due = timers_.takeDue(now_);
    }
    fireAll(due);
    return timer;
}

void ManualClock::advance(Duration by) {
    advanceTo(now() + std::max(by, Duration::zero()));
}

void ManualClock::advanceTo(Instant time) {
    while (fireNext(time)) {
    }
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, time);
}

void ManualClock::advance(Duration by, ManualExecutor& executor) {
    const Instant target = now() + std::max(by, Duration::zero());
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

bool ManualClock::fireNext(Instant limit) {
    std::vector<std::shared_ptr<detail::TimerEntry>> due;
    {
        std::lock_guard lock(mutex_);
        const auto next = timers_.nextDeadline();
        if (!next || *next > limit) {
            return false;
        }
        now_ = std::max(now_, *next);
        due = timers_.takeDue(*next);
    }
    fireAll(due);
    return true;
}

std::size_t ManualClock::pendingTimerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.pendingCount();
}

std::optional<Instant> ManualClock::nextDeadline() const {
    std::lock_guard lock(mutex_);
    return timers_.nextDeadline();
}

} // namespace zelmar
