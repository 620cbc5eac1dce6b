#include "foundation/async/clocks/system_clock.h"

#include <pthread.h>
#include <time.h>

namespace zelmar {
namespace {

Duration readClock(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// std::chrono::steady_clock reads CLOCK_MONOTONIC on Linux, so uptime instants convert directly.
std::chrono::steady_clock::time_point toSteady(Instant instant) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(instant.time_since_epoch()));
}

} // namespace

SystemClock::~SystemClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    std::vector<std::shared_ptr<detail::TimerEntry>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = timers_.takeAll();
    }
    for (auto& entry : dropped) {
        entry->cancel();
    }
}

Instant SystemClock::now() const {
    return Instant(readClock(CLOCK_MONOTONIC));
}

ContinuousInstant SystemClock::continuousNow() const {
    return ContinuousInstant(readClock(CLOCK_BOOTTIME));
}

Timer SystemClock::schedule(Instant deadline, Executor& executor, Job job) {
    Timer timer;
    {
        std::lock_guard lock(mutex_);
        timer = timers_.add(deadline, executor, std::move(job));
        if (!thread_.joinable() && !stopping_) {
            thread_ = std::thread([this] { runTimers(); });
        }
    }
    changed_.notify_all();
    return timer;
}

void SystemClock::runTimers() {
    pthread_setname_np(pthread_self(), "zelmar timers");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto next = timers_.nextDeadline();
        if (!next) {
            changed_.wait(lock);
            continue;
        }
        if (now() < *next) {
            changed_.wait_until(lock, toSteady(*next));
            continue;
        }
        auto due = timers_.takeDue(now());
        lock.unlock();
        for (auto& entry : due) {
            entry->fire();
        }
        due.clear();
        lock.lock();
    }
}

} // namespace zelmar
