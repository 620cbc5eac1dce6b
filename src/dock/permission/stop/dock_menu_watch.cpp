#include "dock/permission/stop/dock_menu_watch.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <chrono>

namespace zelmar {

using platform::AXElement;
using platform::Pid;

namespace {

constexpr auto kHelperRetryDelay = std::chrono::milliseconds(100);

const std::vector<std::string_view>& dockNotifications() {
    static const std::vector<std::string_view> names{platform::kAXCreatedNotification,
                                                     platform::kAXFocusedUIElementChangedNotification};
    return names;
}

const std::vector<std::string_view>& helperNotifications() {
    static const std::vector<std::string_view> names{platform::kAXMenuOpenedNotification};
    return names;
}

bool isCancellationOrTimeout(const Error& error) {
    return isCancellation(error) || error.is(DockBackgroundStopFailure::domain, DockBackgroundStopFailure::timedOut);
}

} // namespace

void DockMenuEvents::signal() {
    std::optional<Continuation<bool>> waiter;
    {
        const std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        if (!waiter_) {
            pending_ = true;
            return;
        }
        waiter = std::move(waiter_);
        waiter_.reset();
    }
    waiter->resume(true);
}

void DockMenuEvents::close() {
    std::optional<Continuation<bool>> waiter;
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        pending_ = false;
        waiter = std::move(waiter_);
        waiter_.reset();
    }
    if (waiter) {
        waiter->resume(false);
    }
}

bool DockMenuEvents::isClosed() const {
    const std::lock_guard lock(mutex_);
    return closed_;
}

Task<bool> DockMenuEvents::next(std::shared_ptr<DockMenuEvents> events) {
    const auto wait = [events](Continuation<bool> continuation) {
        bool answer = false;
        {
            const std::lock_guard lock(events->mutex_);
            if (!events->pending_ && !events->closed_) {
                events->waiter_.emplace(std::move(continuation));
                return;
            }
            answer = events->pending_;
            events->pending_ = false;
        }
        continuation.resume(answer);
    };
    co_return co_await withCheckedContinuation<bool>(wait);
}

DockMenuWatch::DockMenuWatch(DockMenuWatchEnvironment environment, ContinuousInstant deadline, TimeoutSetter setTimeout)
    : environment_(environment), deadline_(deadline), setTimeout_(std::move(setTimeout)) {}

DockMenuWatch::~DockMenuWatch() {
    end();
}

Expected<std::shared_ptr<DockMenuWatch>, Error> DockMenuWatch::begin(DockMenuWatchEnvironment environment, Pid dock,
                                                                     ContinuousInstant deadline,
                                                                     TimeoutSetter setTimeout) {
    auto watch = std::make_shared<DockMenuWatch>(environment, deadline, std::move(setTimeout));
    watch->workspace_ = environment.runningApplications->runningApplicationsChanged().connect(
        [events = std::weak_ptr<DockMenuEvents>(watch->events_)] {
            if (const auto alive = events.lock()) {
                alive->signal();
            }
        });
    // A Dock that supports neither notification still gets a watch; the other wake-ups serve it.
    if (Expected<bool, Error> registered = watch->registerObserver(dock, dockNotifications()); !registered) {
        watch->end();
        return unexpected(std::move(registered).error());
    }
    if (Expected<void, Error> pass = watch->observeMenuHelpers(); !pass) {
        watch->end();
        return unexpected(std::move(pass).error());
    }
    return watch;
}

void DockMenuWatch::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    workspace_.disconnect();
    for (TaskHandle<void>& retry : retries_) {
        retry.cancel();
    }
    retries_.clear();
    helperLaunches_.clear();
    for (const std::shared_ptr<platform::AXObserver>& observer : observers_) {
        environment_.accessibility->invalidate(observer);
    }
    observers_.clear();
    events_->close();
}

Expected<bool, Error> DockMenuWatch::registerObserver(Pid pid, const std::vector<std::string_view>& notifications) {
    platform::Accessibility& accessibility = *environment_.accessibility;
    const AXElement application = accessibility.applicationElement(pid);
    if (Expected<void, Error> set = setTimeout_(application); !set) {
        return unexpected(std::move(set).error());
    }
    const platform::AXObserverResult created = accessibility.createObserver(
        pid, [events = std::weak_ptr<DockMenuEvents>(events_)](const AXElement&, std::string_view) {
            if (const auto alive = events.lock()) {
                alive->signal();
            }
        });
    if (created.error != platform::kAXErrorSuccess) {
        return unexpected(DockBackgroundStopFailure::accessibilityError("Create Dock menu observer", created.error));
    }
    if (!created.observer) {
        return unexpected(DockBackgroundStopFailure::error(DockBackgroundStopFailure::dockUnavailable));
    }
    if (notifications.empty()) {
        return false;
    }
    int added = 0;
    for (const std::string_view name : notifications) {
        const platform::AXError result = accessibility.addNotification(created.observer, application, name);
        if (result == platform::kAXErrorNotificationUnsupported) {
            Loggers::items.debug("Dock process %{public}d does not support %{public}s", pid, std::string(name));
            continue;
        }
        if (result != platform::kAXErrorSuccess) {
            accessibility.invalidate(created.observer);
            return unexpected(DockBackgroundStopFailure::accessibilityError(
                "Observe " + std::string(name) + " in process " + std::to_string(pid), result));
        }
        ++added;
    }
    if (added == 0) {
        accessibility.invalidate(created.observer);
        return false;
    }
    accessibility.addToRunLoop(created.observer, nullptr);
    observers_.push_back(created.observer);
    return true;
}

Expected<void, Error> DockMenuWatch::observeMenuHelpers() {
    platform::RunningApplications& applications = *environment_.runningApplications;
    for (const platform::RunningApplicationRef& helper : applications.runningApplications(helperBundleIdentifier)) {
        const Pid pid = helper->processIdentifier;
        if (observedPIDs_.contains(pid)) {
            continue;
        }
        if (!helperLaunches_.contains(pid)) {
            helperLaunches_.emplace(pid, applications.observe(helper,
                                                              platform::RunningApplicationProperty::isFinishedLaunching,
                                                              [events = std::weak_ptr<DockMenuEvents>(events_)] {
                                                                  if (const auto alive = events.lock()) {
                                                                      alive->signal();
                                                                  }
                                                              }));
        }
        if (!helper->isFinishedLaunching) {
            Loggers::items.debug("Waiting for Dock menu helper PID %{public}d to finish launching", pid);
            continue;
        }
        Expected<bool, Error> observed = registerMenuHelper(pid);
        if (!observed) {
            return unexpected(std::move(observed).error());
        }
        if (*observed) {
            helperLaunches_.erase(pid);
            Loggers::items.debug("Observing Dock menu helper PID %{public}d", pid);
        }
    }
    return {};
}

Expected<bool, Error> DockMenuWatch::registerMenuHelper(Pid pid) {
    if (observedPIDs_.contains(pid)) {
        return true;
    }
    Expected<bool, Error> registered = registerObserver(pid, helperNotifications());
    Error failure;
    if (registered && *registered) {
        observedPIDs_.insert(pid);
        return true;
    }
    if (registered) {
        failure = DockBackgroundStopFailure::accessibilityError("No supported notifications for Dock menu helper PID " +
                                                                    std::to_string(pid),
                                                                platform::kAXErrorNotificationUnsupported);
    } else {
        failure = std::move(registered).error();
        if (isCancellationOrTimeout(failure)) {
            return unexpected(std::move(failure));
        }
    }
    if (retryScheduledPIDs_.insert(pid).second) {
        Loggers::items.error("Could not observe Dock menu helper PID %{public}d: %{public}@", pid, failure);
        scheduleHelperRetry(pid);
    } else {
        Loggers::items.debug("Still could not observe Dock menu helper PID %{public}d: %{public}@", pid, failure);
    }
    return false;
}

void DockMenuWatch::scheduleHelperRetry(Pid) {
    retries_.push_back(spawn(*environment_.main, retryAfterDelay(events_, environment_.clock)));
}

Task<void> DockMenuWatch::retryAfterDelay(std::shared_ptr<DockMenuEvents> events, Clock* clock) {
    try {
        co_await sleepUntil(*clock, clock->continuousNow() + kHelperRetryDelay);
    } catch (const CancellationError&) {
        co_return;
    }
    events->signal();
}

Task<Expected<AXElement, Error>> DockMenuWatch::waitForMenu(std::shared_ptr<DockMenuWatch> watch, Probe probe) {
    const std::shared_ptr<DockMenuEvents> events = watch->events_;
    while (true) {
        if (currentTaskIsCancelled()) {
            co_return unexpected(Error::cancelled());
        }
        if (watch->environment_.clock->continuousNow() >= watch->deadline_) {
            co_return unexpected(DockBackgroundStopFailure::error(DockBackgroundStopFailure::timedOut));
        }
        if (Expected<void, Error> pass = watch->observeMenuHelpers(); !pass) {
            co_return unexpected(std::move(pass).error());
        }
        Expected<std::optional<AXElement>, Error> menu = probe();
        if (!menu) {
            co_return unexpected(std::move(menu).error());
        }
        if (*menu) {
            co_return **menu;
        }
        if (!co_await DockMenuEvents::next(events)) {
            if (currentTaskIsCancelled()) {
                co_return unexpected(Error::cancelled());
            }
            co_return unexpected(DockBackgroundStopFailure::error(DockBackgroundStopFailure::timedOut));
        }
    }
}

} // namespace zelmar
