#include "foundation/async/clocks/system_clock.h"

#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace zelmar {
namespace {

Duration readClock(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

timespec timespecOf(Duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// Reads what a descriptor has counted, so that it stops being readable.
void drain(int descriptor) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(descriptor, &count, sizeof count);
}

} // namespace

SystemClock::SystemClock(std::shared_ptr<DescriptorPoller> poller)
    : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      timer_(::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK)), poller_(std::move(poller)) {
    if (wake_ < 0 || timer_ < 0) {
        // Without them no timer could ever fire; a process that cannot make two descriptors is done.
        std::abort();
    }
}

SystemClock::~SystemClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    notify();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Outside the lock: a pass of the poller's that runs now takes it.
    watch_.reset();
    detail::cancelAll(mutex_, timers_, continuousTimers_);
    ::close(timer_);
    ::close(wake_);
}

Instant SystemClock::now() const {
    return Instant(readClock(CLOCK_MONOTONIC));
}

ContinuousInstant SystemClock::continuousNow() const {
    return ContinuousInstant(readClock(CLOCK_BOOTTIME));
}

Timer SystemClock::schedule(Instant deadline, Executor& executor, Job job) {
    return add(timers_, deadline, executor, std::move(job));
}

Timer SystemClock::schedule(ContinuousInstant deadline, Executor& executor, Job job) {
    return add(continuousTimers_, deadline, executor, std::move(job));
}

template <typename TimePoint>
Timer SystemClock::add(detail::TimerQueue<TimePoint>& queue, TimePoint deadline, Executor& executor, Job job) {
    Timer timer;
    {
        std::lock_guard lock(mutex_);
        timer = queue.add(deadline, nextSequence_++, executor, std::move(job));
        if (poller_ && !watch_ && !stopping_) {
            Expected<DescriptorPoller::Watch, Error> watch = poller_->watch(timer_, EPOLLIN, [this](std::uint32_t) {
                drain(timer_);
                std::unique_lock passLock(mutex_);
                if (!stopping_) {
                    fireDue(passLock);
                }
            });
            if (!watch) {
                // As when the descriptors cannot be made.
                std::abort();
            }
            watch_ = std::move(*watch);
        }
        if (poller_) {
            if (const ContinuousInstant due = onContinuousTimeline(deadline); !armed_ || due < *armed_) {
                armLocked(due);
            }
        } else if (!thread_.joinable()) {
            if (!stopping_) {
                thread_ = std::thread([this] { runTimers(); });
            }
        } else if (const ContinuousInstant due = onContinuousTimeline(deadline); !armed_ || due < *armed_) {
            // The thread waits on the descriptor: setting it sooner is enough, and a later timer
            // wakes nobody until the thread looks again anyway.
            armLocked(due);
        }
    }
    return timer;
}

ContinuousInstant SystemClock::onContinuousTimeline(ContinuousInstant deadline) const {
    return deadline;
}

ContinuousInstant SystemClock::onContinuousTimeline(Instant deadline) const {
    return ContinuousInstant(deadline.time_since_epoch() + continuousNow().time_since_epoch() -
                             now().time_since_epoch());
}

void SystemClock::armLocked(std::optional<ContinuousInstant> deadline) {
    itimerspec arm{};
    if (deadline) {
        arm.it_value = timespecOf(deadline->time_since_epoch());
        if (arm.it_value.tv_sec == 0 && arm.it_value.tv_nsec == 0) {
            // Zero would disarm the descriptor.
            arm.it_value.tv_nsec = 1;
        }
    }
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &arm, nullptr);
    armed_ = deadline;
}

void SystemClock::notify() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void SystemClock::runTimers() {
    pthread_setname_np(pthread_self(), "zelmar timers");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        fireDue(lock);
        lock.unlock();
        std::array<pollfd, 2> events{pollfd{wake_, POLLIN, 0}, pollfd{timer_, POLLIN, 0}};
        ::poll(events.data(), events.size(), -1);
        drain(wake_);
        drain(timer_);
        lock.lock();
    }
}

void SystemClock::fireDue(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        const Instant uptime = now();
        const ContinuousInstant continuous = continuousNow();
        const Duration toUptime = continuous.time_since_epoch() - uptime.time_since_epoch();
        std::vector<detail::DueTimer> due = timers_.takeDue(uptime);
        std::vector<detail::DueTimer> continuousDue = continuousTimers_.takeDue(continuous, toUptime);
        if (!due.empty() || !continuousDue.empty()) {
            lock.unlock();
            detail::fireInOrder(std::move(due), std::move(continuousDue));
            lock.lock();
            if (stopping_) {
                return;
            }
            continue;
        }
        // The earliest deadline as a continuous instant: an uptime one is reached on that timeline
        // no later than on its own.
        std::optional<ContinuousInstant> next = continuousTimers_.nextDeadline();
        if (const std::optional<Instant> uptimeNext = timers_.nextDeadline()) {
            const ContinuousInstant onContinuous(uptimeNext->time_since_epoch() + toUptime);
            next = next ? std::min(*next, onContinuous) : onContinuous;
        }
        armLocked(next);
        return;
    }
}

} // namespace zelmar
