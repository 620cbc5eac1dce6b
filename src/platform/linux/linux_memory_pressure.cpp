/*
 * Watches the kernel's memory pressure file through two triggers, warning and critical, and
 * reports changes of level on the main executor. The poller waits on both triggers and a timer and
 * hands their events to `heard`, which has the tracker turn them into a level. The kernel signals
 * only pressure, not its end, so a stretch without events, measured by the timer, counts as the
 * return to normal. Setup that fails is logged and leaves the object without a watch. `stop` must
 * run on main and ends the watch before the descriptors are closed.
 */
#include "platform/linux/linux_memory_pressure.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {

namespace {

// A trigger descriptor on the pressure file, or the errno that refused it.
Expected<int, int> openTrigger(const std::filesystem::path& file, const std::string& trigger) {
    // The trigger lasts as long as this descriptor, so the caller keeps it open while it wants
    // events. Writing the trigger needs write access.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return unexpected(errno);
    }
    // The kernel reads the trigger with its terminating zero.
    if (::write(descriptor, trigger.c_str(), trigger.size() + 1) < 0) {
        // Saved first, because `close` may overwrite `errno`.
        const int error = errno;
        ::close(descriptor);
        return unexpected(error);
    }
    return descriptor;
}

// Setting -1 makes a second call do nothing. The destructor closes the same members after a
// constructor that gave up, and without this it could close a number since reused.
void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

} // namespace

// Critical wins when both fire. The level can also step down without a quiet stretch: from normal,
// both events give critical, a warning alone then gives warning, and a second warning gives
// nothing.
std::optional<MemoryPressureLevels> MemoryPressureLevelTracker::events(bool warning, bool critical) {
    if (critical) {
        return become(MemoryPressureLevel::critical);
    }
    return warning ? become(MemoryPressureLevel::warning) : std::nullopt;
}

std::optional<MemoryPressureLevels> MemoryPressureLevelTracker::quiet() {
    return become(MemoryPressureLevel::normal);
}

// Answers only when the level changes, so repeated events at one level cause one report.
std::optional<MemoryPressureLevels> MemoryPressureLevelTracker::become(MemoryPressureLevel level) {
    if (level == level_) {
        return std::nullopt;
    }
    level_ = level;
    return MemoryPressureLevels{level};
}

LinuxMemoryPressure::LinuxMemoryPressure(MainExecutor& mainExecutor, LinuxMemoryPressureOptions options,
                                         std::shared_ptr<DescriptorPoller> poller)
    : mainExecutor_(mainExecutor), options_(std::move(options)) {
    Expected<int, int> warning = openTrigger(options_.file, options_.warningTrigger);
    // Tried only when the first trigger opened; otherwise it repeats the first error and there is
    // no second descriptor to close.
    Expected<int, int> critical = warning ? openTrigger(options_.file, options_.criticalTrigger) : warning;
    if (!warning || !critical) {
        const int error = !warning ? warning.error() : critical.error();
        Loggers::app.error("Memory pressure is not reported: %{public}s takes no trigger: %{public}s",
                           options_.file.string(), std::string(std::strerror(error)));
        if (warning) {
            ::close(*warning);
        }
        return;
    }
    warning_ = *warning;
    critical_ = *critical;
    quietTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (quietTimer_ < 0) {
        Loggers::app.error("Memory pressure is not reported: no timer for its quiet stretch: %{public}s",
                           std::string(std::strerror(errno)));
        closeDescriptor(warning_);
        closeDescriptor(critical_);
        return;
    }
    poller_ = poller ? std::move(poller) : std::make_shared<DescriptorPoller>();
    // The order of this list fixes the indexes in `heard`: 0 is warning, 1 critical, 2 the timer.
    Expected<DescriptorPoller::Watch, Error> watch =
        poller_->watch({{warning_, EPOLLPRI}, {critical_, EPOLLPRI}, {quietTimer_, EPOLLIN}},
                       [this](const std::vector<std::uint32_t>& events) { heard(events); });
    if (!watch) {
        Loggers::app.error("Memory pressure is not reported: its triggers cannot be waited on: %{public}@",
                           watch.error());
        closeDescriptor(warning_);
        closeDescriptor(critical_);
        closeDescriptor(quietTimer_);
        return;
    }
    const std::lock_guard lock(watchMutex_);
    watch_ = std::move(*watch);
}

LinuxMemoryPressure::~LinuxMemoryPressure() {
    // Has to come before the closes, so that no pass still uses a descriptor that is closed or
    // reused. It also binds destruction to the main thread.
    stop();
    closeDescriptor(quietTimer_);
    closeDescriptor(warning_);
    closeDescriptor(critical_);
}

bool LinuxMemoryPressure::isWatching() const {
    const std::lock_guard lock(watchMutex_);
    return static_cast<bool>(watch_);
}

void LinuxMemoryPressure::endWatch() {
    DescriptorPoller::Watch ending;
    {
        const std::lock_guard lock(watchMutex_);
        // Moved out so that the lock is free while the watch ends. If main held it while waiting
        // for a pass, and that pass called `endWatch` itself, both would wait forever.
        ending = std::move(watch_);
    }
    // Outside the lock: on main this waits for a pass that runs, which may end the watch itself.
    ending.reset();
}

void LinuxMemoryPressure::stop() {
    ZELMAR_ASSERT_MAIN();
    endWatch();
    // A poller of its own ends its thread here.
    poller_.reset();
    // Only after the watch ends: a pass reads `alive_` for every report it posts. Reports already
    // posted run on this thread too, so they find it gone, not going.
    alive_.reset();
}

void LinuxMemoryPressure::heard(const std::vector<std::uint32_t>& events) {
    // POLLERR: the pressure file went away with its cgroup; no more events will come.
    if (((events[0] | events[1]) & EPOLLERR) != 0) {
        Loggers::app.error("Memory pressure is no longer reported: %{public}s closed its triggers",
                           options_.file.string());
        endWatch();
        return;
    }
    const bool warning = (events[0] & EPOLLPRI) != 0;
    const bool critical = (events[1] & EPOLLPRI) != 0;
    std::optional<MemoryPressureLevels> levels;
    // Pressure outranks the timer: if both arrive in one pass, the expiry is ignored, and setting
    // the timer again below clears it.
    if (warning || critical) {
        levels = tracker_.events(warning, critical);
    } else if ((events[2] & EPOLLIN) != 0) {
        std::uint64_t expirations = 0;
        // Reading clears the timer's readable state. The count itself is not needed.
        [[maybe_unused]] const ssize_t read = ::read(quietTimer_, &expirations, sizeof expirations);
        levels = tracker_.quiet();
    }
    // Every event starts the quiet stretch again, as long as the level stays raised.
    armQuietStretch(tracker_.isRaised());
    if (levels) {
        report(*levels);
    }
}

// Arms a single expiry, as `it_interval` stays zero. A zero `it_value` disarms the timer, which is
// how `raised` false stops it, so `quietStretch` must be above zero.
void LinuxMemoryPressure::armQuietStretch(bool raised) {
    itimerspec arm{};
    if (raised) {
        // Split because the kernel refuses a `tv_nsec` of a full second or more: 2500 ms becomes 2
        // s and 500,000,000 ns.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options_.quietStretch);
        arm.it_value.tv_sec = static_cast<time_t>(seconds.count());
        arm.it_value.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(options_.quietStretch - seconds).count());
    }
    ::timerfd_settime(quietTimer_, 0, &arm, nullptr);
}

void LinuxMemoryPressure::report(MemoryPressureLevels levels) {
    // The task may run after `stop` or even after destruction. It holds `alive_` weakly and
    // touches `this` only if the lock succeeds, so a late report is dropped.
    mainExecutor_.post([this, alive = std::weak_ptr<bool>(alive_), levels] {
        if (const std::shared_ptr<bool> live = alive.lock()) {
            reports_.emit(levels);
        }
    });
}

} // namespace zelmar::platform::linux_host
