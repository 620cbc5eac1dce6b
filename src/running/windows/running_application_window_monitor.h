#pragma once

// RunningApplicationWindowMonitor: which processes show a window on which display, for every
// attached display at once. Lives on the main thread.
//
// - `updatePolling(configuration)` starts polling the source for that configuration (its interval
//   normalized first, repairs logged); an equal configuration leaves the running poll alone, none
//   stops. The first poll runs at once, three more follow a second apart, later ones every
//   interval.
// - `snapshot` is published only when it changed; absent before the first poll and after a stop.
//   `isPolling` is true from the moment a configuration is applied until polling stops.
// - `requestRefresh` cuts the current wait short; several requests before that poll give one.
// - The memory of windows seen on screen outlives stops and restarts (see the presence rule in
//   running_application_window.h).
// - Waits run on the wait executor through the injected sleep, never on a real clock in tests.
//   Releasing the monitor cancels its tasks; a poll in flight ends at its next check.

#include "running/windows/running_application_window.h"
#include "running/windows/running_application_window_source.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/observation/observed.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace zelmar {

class RunningApplicationWindowMonitoring {
public:
    virtual ~RunningApplicationWindowMonitoring() = default;

    virtual const std::optional<RunningApplicationWindowSnapshot>& snapshot() const = 0;
    virtual bool isPolling() const = 0;
    virtual void updatePolling(std::optional<RunningApplicationWindowPollingConfiguration> configuration) = 0;
    virtual void requestRefresh() = 0;
};

class RunningApplicationWindowMonitor final : public RunningApplicationWindowMonitoring,
                                              public std::enable_shared_from_this<RunningApplicationWindowMonitor> {
public:
    // Suspends for the duration; throws CancellationError when its task is cancelled.
    using Sleep = std::function<Task<void>(Duration)>;

    // The executors, and the clock behind `sleep`, outlive the monitor and its tasks.
    static std::shared_ptr<RunningApplicationWindowMonitor>
    create(MainExecutor& main, Executor& waitExecutor, std::shared_ptr<RunningApplicationWindowSourcing> source,
           Sleep sleep);
    // A sleep on the clock's continuous timeline, which keeps counting while the machine sleeps.
    static Sleep continuousSleep(Clock& clock);

    ~RunningApplicationWindowMonitor() override;
    RunningApplicationWindowMonitor(const RunningApplicationWindowMonitor&) = delete;
    RunningApplicationWindowMonitor& operator=(const RunningApplicationWindowMonitor&) = delete;

    const std::optional<RunningApplicationWindowSnapshot>& snapshot() const override { return snapshot_.get(); }
    bool isPolling() const override { return isPolling_.get(); }
    void updatePolling(std::optional<RunningApplicationWindowPollingConfiguration> configuration) override;
    void requestRefresh() override;
    void stopPolling();

    const std::optional<RunningApplicationWindowPollingConfiguration>& configuration() const { return configuration_; }
    const std::set<std::uint32_t>& windowIDsObservedVisible() const { return windowIDsObservedVisible_; }

private:
    RunningApplicationWindowMonitor(MainExecutor& main, Executor& waitExecutor,
                                    std::shared_ptr<RunningApplicationWindowSourcing> source, Sleep sleep);

    void cancelTasks();
    // True when the loop started with `configuration` should go on.
    bool isCurrent(const RunningApplicationWindowPollingConfiguration& configuration) const;

    static Task<void> pollingLoop(std::weak_ptr<RunningApplicationWindowMonitor> weak,
                                  std::shared_ptr<RunningApplicationWindowSourcing> source, Sleep sleep,
                                  RunningApplicationWindowPollingConfiguration configuration, Executor* waitExecutor);
    static Task<bool> wait(Sleep sleep, Duration delay);

    MainExecutor& main_;
    Executor& waitExecutor_;
    std::shared_ptr<RunningApplicationWindowSourcing> source_;
    Sleep sleep_;

    Observed<std::optional<RunningApplicationWindowSnapshot>> snapshot_;
    Observed<bool> isPolling_{false};
    std::optional<RunningApplicationWindowPollingConfiguration> configuration_;
    TaskHandle<void> pollingTask_;
    TaskHandle<bool> sleepTask_;
    bool refreshIsPending_ = false;
    std::set<std::uint32_t> windowIDsObservedVisible_;
};

} // namespace zelmar
