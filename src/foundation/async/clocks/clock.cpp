/*
 * Hands a scheduled job over at most once: firing and cancelling both go through take(), which
 * empties the entry under its lock, so the first caller gets the job and later ones find null.
 */
#include "foundation/async/clocks/clock.h"

#include <utility>

namespace zelmar {

namespace detail {

Job TimerEntry::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(job_, nullptr);
}

void TimerEntry::fire() {
    if (Job job = take()) {
        executor_->post(std::move(job));
    }
}

void TimerEntry::fireHere() {
    if (Job job = take(); job && !executor_->runDueTimerJob(job)) {
        executor_->post(std::move(job));
    }
}

void TimerEntry::cancel() {
    // The returned job is destroyed here, after take() has released the lock.
    take();
}

bool TimerEntry::isPending() const {
    std::lock_guard lock(mutex_);
    return job_ != nullptr;
}

} // namespace detail

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        cancel();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void Timer::cancel() {
    if (entry_) {
        std::exchange(entry_, nullptr)->cancel();
    }
}

} // namespace zelmar
