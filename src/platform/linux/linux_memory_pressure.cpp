#include "platform/linux/linux_memory_pressure.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/logging/loggers.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {

namespace {

// A trigger descriptor on the pressure file, or the errno that refused it.
Expected<int, int> openTrigger(const std::filesystem::path& file, const std::string& trigger) {
    const int descriptor = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return unexpected(errno);
    }
    // The kernel reads the trigger with its terminating zero.
    if (::write(descriptor, trigger.c_str(), trigger.size() + 1) < 0) {
        const int error = errno;
        ::close(descriptor);
        return unexpected(error);
    }
    return descriptor;
}

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

} // namespace

std::optional<MemoryPressureLevels> MemoryPressureLevelTracker::events(bool warning, bool critical) {
    if (critical) {
        return become(MemoryPressureLevel::critical);
    }
    return warning ? become(MemoryPressureLevel::warning) : std::nullopt;
}

std::optional<MemoryPressureLevels> MemoryPressureLevelTracker::quiet() {
    return become(MemoryPressureLevel::normal);
}

std::optional<MemoryPressureLevels> MemoryPressureLevelTracker::become(MemoryPressureLevel level) {
    if (level == level_) {
        return std::nullopt;
    }
    level_ = level;
    return MemoryPressureLevels{level};
}

LinuxMemoryPressure::LinuxMemoryPressure(MainExecutor& mainExecutor, LinuxMemoryPressureOptions options)
    : mainExecutor_(mainExecutor), options_(std::move(options)) {
    Expected<int, int> warning = openTrigger(options_.file, options_.warningTrigger);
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
    stopEvent_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopEvent_ < 0) {
        Loggers::app.error("Memory pressure is not reported: no stop event for its thread: %{public}s",
                           std::string(std::strerror(errno)));
        closeDescriptor(warning_);
        closeDescriptor(critical_);
        return;
    }
    watcher_ = std::thread([this] { watch(); });
    // Named here rather than by the thread itself, so that it carries its name once it exists.
    pthread_setname_np(watcher_.native_handle(), "zelmar pressure");
}

LinuxMemoryPressure::~LinuxMemoryPressure() {
    stop();
    closeDescriptor(stopEvent_);
    closeDescriptor(warning_);
    closeDescriptor(critical_);
}

void LinuxMemoryPressure::stop() {
    ZELMAR_ASSERT_MAIN();
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        static_cast<void>(::write(stopEvent_, &one, sizeof one));
        watcher_.join();
    }
    // Only after the join: the thread reads `alive_` for every report it posts. Reports already
    // posted run on this thread too, so they find it gone, not going.
    alive_.reset();
}

void LinuxMemoryPressure::watch() {
    MemoryPressureLevelTracker tracker;
    while (true) {
        std::array<pollfd, 3> waits = {pollfd{warning_, POLLPRI, 0}, pollfd{critical_, POLLPRI, 0},
                                       pollfd{stopEvent_, POLLIN, 0}};
        const int timeout = tracker.isRaised() ? static_cast<int>(options_.quietStretch.count()) : -1;
        const int ready = ::poll(waits.data(), waits.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((waits[2].revents & POLLIN) != 0) {
            break;
        }
        // POLLERR: the pressure file went away with its cgroup; no more events will come.
        if (((waits[0].revents | waits[1].revents) & (POLLERR | POLLNVAL)) != 0) {
            Loggers::app.error("Memory pressure is no longer reported: %{public}s closed its triggers",
                               options_.file.string());
            break;
        }
        const std::optional<MemoryPressureLevels> levels =
            ready == 0 ? tracker.quiet()
                       : tracker.events((waits[0].revents & POLLPRI) != 0, (waits[1].revents & POLLPRI) != 0);
        if (levels) {
            report(*levels);
        }
    }
}

void LinuxMemoryPressure::report(MemoryPressureLevels levels) {
    mainExecutor_.post([this, alive = std::weak_ptr<bool>(alive_), levels] {
        if (const std::shared_ptr<bool> live = alive.lock()) {
            reports_.emit(levels);
        }
    });
}

} // namespace zelmar::platform::linux_host
