/*
 * Fires timers in real time from two lanes, each with its own queues and a timerfd armed for its
 * earliest deadline. Timers for the executor of a loop given to waitInLoop go to the local lane,
 * which that loop watches; the others go to the shared lane, served by the poller if there is one
 * and otherwise by a thread started on first use. Whoever waits drains the descriptor and calls
 * fireDue, which fires what is due and arms the descriptor again. One mutex guards queues, arming
 * and shutdown, and is released while jobs fire.
 */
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

// Splits into whole seconds and the remaining nanoseconds: 2.5 s becomes {2, 500000000}.
timespec timespecOf(Duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// Reads what a descriptor has counted, so that it stops being readable.
void drain(int descriptor) {
    // Both eventfd and timerfd need an 8-byte buffer. The descriptors are non-blocking, so reading
    // one with nothing counted returns at once.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(descriptor, &count, sizeof count);
}

} // namespace

SystemClock::SystemClock(std::shared_ptr<DescriptorPoller> poller)
    : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), poller_(std::move(poller)) {
    shared_.descriptor = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (wake_ < 0 || shared_.descriptor < 0) {
        // Without them no timer could ever fire; a process that cannot make two descriptors is done.
        std::abort();
    }
}

SystemClock::~SystemClock() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The timer thread polls without a timeout, so without this write the join below could wait
    // forever. The flag is set first, so the woken thread sees it.
    notify();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Outside the lock: a pass of the poller's that runs now takes it.
    watch_.reset();
    if (stopLocalWatch_) {
        stopLocalWatch_();
    }
    // The thread has ended and the watches are stopped by now, so the queues can be emptied and
    // the descriptors closed.
    for (Lane* lane : {&shared_, &local_}) {
        detail::cancelAll(mutex_, lane->timers, lane->continuousTimers);
        if (lane->descriptor >= 0) {
            ::close(lane->descriptor);
        }
    }
    ::close(wake_);
}

void SystemClock::waitInLoop(Loop& loop) {
    const int descriptor = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (descriptor < 0) {
        // As when the clock's own descriptors cannot be made.
        std::abort();
    }
    std::function<void()> stop = loop.watch(descriptor, [this] {
        drain(local_.descriptor);
        std::unique_lock lock(mutex_);
        if (!stopping_) {
            fireDue(local_, lock);
        }
    });
    std::lock_guard lock(mutex_);
    local_.descriptor = descriptor;
    // From here on add() sends this executor's timers to the local lane; those scheduled earlier
    // stay in the shared one.
    localExecutor_ = &loop.executor();
    stopLocalWatch_ = std::move(stop);
}

Instant SystemClock::now() const {
    return Instant(readClock(CLOCK_MONOTONIC));
}

ContinuousInstant SystemClock::continuousNow() const {
    return ContinuousInstant(readClock(CLOCK_BOOTTIME));
}

Timer SystemClock::schedule(Instant deadline, Executor& executor, Job job) {
    return add(deadline, executor, std::move(job));
}

Timer SystemClock::schedule(ContinuousInstant deadline, Executor& executor, Job job) {
    return add(deadline, executor, std::move(job));
}

template <> detail::TimerQueue<Instant>& SystemClock::queueOf<Instant>(Lane& lane) {
    return lane.timers;
}

template <> detail::TimerQueue<ContinuousInstant>& SystemClock::queueOf<ContinuousInstant>(Lane& lane) {
    return lane.continuousTimers;
}

template <typename TimePoint> Timer SystemClock::add(TimePoint deadline, Executor& executor, Job job) {
    Timer timer;
    {
        std::lock_guard lock(mutex_);
        if (&executor == localExecutor_) {
            // The loop waits for it itself; only a sooner deadline sets the descriptor again.
            timer = queueOf<TimePoint>(local_).add(deadline, nextSequence_++, executor, std::move(job));
            // If the descriptor is set for 50 s, a timer for 40 s sets it again, while one for 60
            // s leaves it alone: the pass at 50 s finds it and arms for it.
            if (const ContinuousInstant due = onContinuousTimeline(deadline); !local_.armed || due < *local_.armed) {
                armLocked(local_, due);
            }
            return timer;
        }
        timer = queueOf<TimePoint>(shared_).add(deadline, nextSequence_++, executor, std::move(job));
        // The watch is made with the first shared timer and then kept for the clock's life.
        if (poller_ && !watch_ && !stopping_) {
            Expected<DescriptorPoller::Watch, Error> watch =
                poller_->watch(shared_.descriptor, EPOLLIN, [this](std::uint32_t) {
                    drain(shared_.descriptor);
                    std::unique_lock passLock(mutex_);
                    if (!stopping_) {
                        fireDue(shared_, passLock);
                    }
                });
            if (!watch) {
                // As when the descriptors cannot be made.
                std::abort();
            }
            watch_ = std::move(*watch);
        }
        if (poller_) {
            if (const ContinuousInstant due = onContinuousTimeline(deadline); !shared_.armed || due < *shared_.armed) {
                armLocked(shared_, due);
            }
        } else if (!thread_.joinable()) {
            if (!stopping_) {
                // No arming needed here: the new thread takes the mutex once this call releases
                // it, and its first fireDue arms the descriptor for this timer.
                thread_ = std::thread([this] { runTimers(); });
            }
        } else if (const ContinuousInstant due = onContinuousTimeline(deadline);
                   !shared_.armed || due < *shared_.armed) {
            // The thread waits on the descriptor: setting it sooner is enough, and a later timer
            // wakes nobody until the thread looks again anyway.
            armLocked(shared_, due);
        }
    }
    return timer;
}

ContinuousInstant SystemClock::onContinuousTimeline(ContinuousInstant deadline) const {
    return deadline;
}

ContinuousInstant SystemClock::onContinuousTimeline(Instant deadline) const {
    // Adds the current gap between the timelines: with uptime at 100 s and continuous time at 130
    // s, a deadline of 105 s becomes 135 s. The result holds only until the next machine sleep
    // widens the gap.
    return ContinuousInstant(deadline.time_since_epoch() + continuousNow().time_since_epoch() -
                             now().time_since_epoch());
}

void SystemClock::armLocked(Lane& lane, std::optional<ContinuousInstant> deadline) {
    // Left at zero when there is no deadline, which disarms the descriptor.
    itimerspec arm{};
    if (deadline) {
        arm.it_value = timespecOf(deadline->time_since_epoch());
        if (arm.it_value.tv_sec == 0 && arm.it_value.tv_nsec == 0) {
            // Zero would disarm the descriptor.
            arm.it_value.tv_nsec = 1;
        }
    }
    ::timerfd_settime(lane.descriptor, TFD_TIMER_ABSTIME, &arm, nullptr);
    // After the descriptor goes off this keeps the old deadline until the next pass, which also
    // picks up later timers added in between.
    lane.armed = deadline;
}

void SystemClock::notify() {
    // The eventfd stays readable until drained, so a write that comes before the thread reaches
    // poll is not lost.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void SystemClock::runTimers() {
    pthread_setname_np(pthread_self(), "zelmar timers");
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        fireDue(shared_, lock);
        // Released while waiting so that add() can get in. A descriptor armed between here and
        // poll still wakes it, since the expiry stays readable until read.
        lock.unlock();
        std::array<pollfd, 2> events{pollfd{wake_, POLLIN, 0}, pollfd{shared_.descriptor, POLLIN, 0}};
        ::poll(events.data(), events.size(), -1);
        drain(wake_);
        drain(shared_.descriptor);
        lock.lock();
    }
}

void SystemClock::fireDue(Lane& lane, std::unique_lock<std::mutex>& lock) {
    // Firing takes time, and jobs may schedule more timers, so the queues are checked again until
    // nothing is due; only then is the descriptor armed.
    for (;;) {
        const Instant uptime = now();
        const ContinuousInstant continuous = continuousNow();
        const Duration toUptime = continuous.time_since_epoch() - uptime.time_since_epoch();
        std::vector<detail::DueTimer> due = lane.timers.takeDue(uptime);
        std::vector<detail::DueTimer> continuousDue = lane.continuousTimers.takeDue(continuous, toUptime);
        if (!due.empty() || !continuousDue.empty()) {
            // offerHere may run jobs on this very thread, and a job that schedules a timer needs
            // the mutex.
            lock.unlock();
            detail::fireInOrder(std::move(due), std::move(continuousDue), detail::Firing::offerHere);
            lock.lock();
            // The destructor may have begun while the mutex was free.
            if (stopping_) {
                return;
            }
            continue;
        }
        // The earliest deadline as a continuous instant: an uptime one is reached on that timeline
        // no later than on its own.
        std::optional<ContinuousInstant> next = lane.continuousTimers.nextDeadline();
        if (const std::optional<Instant> uptimeNext = lane.timers.nextDeadline()) {
            // If the machine sleeps 10 s before this instant, the descriptor goes off 10 s of
            // uptime too early; that pass finds nothing due and arms again with the wider gap.
            const ContinuousInstant onContinuous(uptimeNext->time_since_epoch() + toUptime);
            next = next ? std::min(*next, onContinuous) : onContinuous;
        }
        armLocked(lane, next);
        return;
    }
}

} // namespace zelmar
