#pragma once

// The watch one background stop keeps while it waits for the Dock's menu to exist.
//
// - DockMenuEvents: a stream of empty signals that keeps only the newest one: signalling while one
//   is pending leaves one pending, and a waiter (`next`) takes it. Closing ends the stream; a waiter
//   then hears false. Safe from any thread (cancellation closes it from the cancelling thread).
// - DockMenuWatch: what wakes the waiting stop: Accessibility observers on the Dock ("AXCreated",
//   "AXFocusedUIElementChanged") and on each of its menu helper processes ("AXMenuOpened"), the
//   running-applications list, each helper's finished launching and one retry 0.1 s after a helper
//   could not be observed. `begin` registers the Dock and makes the first helper pass; `end` stops
//   every observation and task and closes the stream. A helper that cannot be observed is logged
//   once, retried once, and tried again on every later pass; only cancellation and the deadline
//   fail a pass.
// - `waitForMenu` runs the helper pass and the probe, then sleeps until the next signal, until the
//   probe finds the menu, the deadline passes or the stream closes (`timedOut`).
// Main thread only, except `DockMenuEvents`.

#include "dock/permission/stop/dock_background_stop_failure.h"

#include "platform/apps/running_applications.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class DockMenuEvents {
public:
    void signal();
    void close();
    bool isClosed() const;
    // True for a signal (one already pending included), false once the stream has ended.
    static Task<bool> next(std::shared_ptr<DockMenuEvents> events);

private:
    mutable std::mutex mutex_;
    bool pending_ = false;
    bool closed_ = false;
    std::optional<Continuation<bool>> waiter_;
};

// What the watch and the stopper reach the system through.
struct DockMenuWatchEnvironment {
    platform::Accessibility* accessibility = nullptr;
    platform::RunningApplications* runningApplications = nullptr;
    MainExecutor* main = nullptr;
    Clock* clock = nullptr;
};

class DockMenuWatch {
public:
    static constexpr std::string_view helperBundleIdentifier = "com.apple.dock.helper";

    // Sets the 1.0 s messaging time-out on an element, failing when the stop is cancelled or its
    // deadline has passed.
    using TimeoutSetter = std::function<Expected<void, Error>(const platform::AXElement&)>;

    DockMenuWatch(DockMenuWatchEnvironment environment, ContinuousInstant deadline, TimeoutSetter setTimeout);
    ~DockMenuWatch();
    DockMenuWatch(const DockMenuWatch&) = delete;
    DockMenuWatch& operator=(const DockMenuWatch&) = delete;

    static Expected<std::shared_ptr<DockMenuWatch>, Error> begin(DockMenuWatchEnvironment environment,
                                                                 platform::Pid dock, ContinuousInstant deadline,
                                                                 TimeoutSetter setTimeout);
    void end();

    // One pass over the helper processes.
    Expected<void, Error> observeMenuHelpers();
    // Whether at least one notification was added; fails on observer errors.
    Expected<bool, Error> registerObserver(platform::Pid pid, const std::vector<std::string_view>& notifications);

    using Probe = std::function<Expected<std::optional<platform::AXElement>, Error>()>;
    static Task<Expected<platform::AXElement, Error>> waitForMenu(std::shared_ptr<DockMenuWatch> watch, Probe probe);

    const std::shared_ptr<DockMenuEvents>& events() const { return events_; }
    const std::set<platform::Pid>& observedHelpers() const { return observedPIDs_; }
    const std::set<platform::Pid>& retryScheduledHelpers() const { return retryScheduledPIDs_; }

private:
    Expected<bool, Error> registerMenuHelper(platform::Pid pid);
    void scheduleHelperRetry(platform::Pid pid);
    static Task<void> retryAfterDelay(std::shared_ptr<DockMenuEvents> events, Clock* clock);

    DockMenuWatchEnvironment environment_;
    ContinuousInstant deadline_;
    TimeoutSetter setTimeout_;
    std::shared_ptr<DockMenuEvents> events_ = std::make_shared<DockMenuEvents>();
    std::vector<std::shared_ptr<platform::AXObserver>> observers_;
    std::set<platform::Pid> observedPIDs_;
    std::set<platform::Pid> retryScheduledPIDs_;
    std::vector<TaskHandle<void>> retries_;
    std::map<platform::Pid, Connection> helperLaunches_;
    Connection workspace_;
    bool ended_ = false;
};

} // namespace zelmar
