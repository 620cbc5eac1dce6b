#include "running/windows/running_application_window_monitor.h"

#include "model/palettes/global_settings.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <chrono>

namespace zelmar {

namespace {

// Polls this many times a second apart before settling into the interval, so windows of
// applications that just started show up quickly.
constexpr int kWarmUpPolls = 3;
constexpr Duration kWarmUpDelay = std::chrono::seconds(1);

Duration durationOf(double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

} // namespace

std::shared_ptr<RunningApplicationWindowMonitor>
RunningApplicationWindowMonitor::create(MainExecutor& main, Executor& waitExecutor,
                                        std::shared_ptr<RunningApplicationWindowSourcing> source, Sleep sleep) {
    return std::shared_ptr<RunningApplicationWindowMonitor>(
        new RunningApplicationWindowMonitor(main, waitExecutor, std::move(source), std::move(sleep)));
}

RunningApplicationWindowMonitor::Sleep RunningApplicationWindowMonitor::continuousSleep(Clock& clock) {
    Clock* const timeline = &clock;
    return [timeline](Duration duration) { return sleepUntil(*timeline, timeline->continuousNow() + duration); };
}

RunningApplicationWindowMonitor::RunningApplicationWindowMonitor(
    MainExecutor& main, Executor& waitExecutor, std::shared_ptr<RunningApplicationWindowSourcing> source, Sleep sleep)
    : main_(main), waitExecutor_(waitExecutor), source_(std::move(source)), sleep_(std::move(sleep)) {}

RunningApplicationWindowMonitor::~RunningApplicationWindowMonitor() {
    cancelTasks();
}

void RunningApplicationWindowMonitor::updatePolling(
    std::optional<RunningApplicationWindowPollingConfiguration> configuration) {
    if (!configuration) {
        stopPolling();
        return;
    }
    configuration->interval =
        GlobalSettings::normalizedRunningApplicationWindowPollingInterval(Loggers::windows, configuration->interval);
    if (configuration_ == configuration && pollingTask_) {
        return;
    }
    cancelTasks();
    configuration_ = std::move(configuration);
    isPolling_.set(true);
    pollingTask_ = spawn(main_, pollingLoop(weak_from_this(), source_, sleep_, *configuration_, &waitExecutor_));
}

void RunningApplicationWindowMonitor::stopPolling() {
    if (!isPolling_.get() && !snapshot_.get()) {
        return;
    }
    cancelTasks();
    configuration_.reset();
    isPolling_.set(false);
    refreshIsPending_ = false;
    snapshot_.set(std::nullopt);
}

void RunningApplicationWindowMonitor::requestRefresh() {
    if (!configuration_ || !pollingTask_) {
        return;
    }
    refreshIsPending_ = true;
    if (sleepTask_) {
        sleepTask_.cancel();
    }
}

void RunningApplicationWindowMonitor::cancelTasks() {
    std::exchange(pollingTask_, {}).cancel();
    std::exchange(sleepTask_, {}).cancel();
}

bool RunningApplicationWindowMonitor::isCurrent(
    const RunningApplicationWindowPollingConfiguration& configuration) const {
    return configuration_ == configuration;
}

Task<void> RunningApplicationWindowMonitor::pollingLoop(std::weak_ptr<RunningApplicationWindowMonitor> weak,
                                                        std::shared_ptr<RunningApplicationWindowSourcing> source,
                                                        Sleep sleep,
                                                        RunningApplicationWindowPollingConfiguration configuration,
                                                        Executor* waitExecutor) {
    int warmUp = kWarmUpPolls;
    while (!currentTaskIsCancelled()) {
        if (const auto self = weak.lock()) {
            self->refreshIsPending_ = false;
        }
        std::vector<RunningApplicationWindow> windows;
        try {
            windows = co_await source->windows();
        } catch (const CancellationError&) {
            co_return;
        }
        auto self = weak.lock();
        if (currentTaskIsCancelled() || !self || !self->isCurrent(configuration)) {
            co_return;
        }
        self->snapshot_.set(
            makeRunningApplicationWindowSnapshot(windows, configuration.displays, self->windowIDsObservedVisible_));
        if (self->refreshIsPending_) {
            continue;
        }
        const Duration delay = warmUp > 0 ? kWarmUpDelay : durationOf(configuration.interval);
        const TaskHandle<bool> waiting = spawn(*waitExecutor, wait(sleep, delay));
        self->sleepTask_ = waiting;
        self.reset();
        try {
            co_await waiting;
        } catch (const CancellationError&) {
            co_return;
        }
        self = weak.lock();
        if (currentTaskIsCancelled() || !self || !self->isCurrent(configuration)) {
            co_return;
        }
        self->sleepTask_ = {};
        if (warmUp > 0) {
            --warmUp;
        }
    }
}

Task<bool> RunningApplicationWindowMonitor::wait(Sleep sleep, Duration delay) {
    try {
        co_await sleep(delay);
    } catch (const CancellationError&) {
        co_return false;
    }
    co_return true;
}

} // namespace zelmar
