/*
 * Runs at most one window monitor at a time, while a monitoring period is open, Accessibility is
 * trusted and tracking has been started. List changes, regained trust and a new period all lead to
 * `runningApplicationsChanged`, which refreshes the process records, starts the monitor if it may
 * and then feeds it. Reports from the monitor and its tap are posted to the main thread, where a
 * shared alive flag and, except for minimize gestures, a serial number decide whether they still
 * count. Interception settings, keyboard layout and own windows are kept here, so they outlast a
 * monitor and reach the next tap.
 */
#include "minimize/coordination/window_tracking.h"

#include "minimize/engine/zelmar_vek_minimization_window_list.h"
#include "minimize/tracking/zelmar_vek_minimization_refresh_pass.h"

#include "platform/windows/window_server.h"
#include "platform/windows/window_spaces.h"

#include "foundation/logging/loggers.h"

#include <unistd.h>

#include <utility>
#include <variant>

namespace zelmar {

namespace {

platform::Pid ownProcess(const platform::Host& host) {
    return host.windowRegistry ? host.windowRegistry->ownPid() : static_cast<platform::Pid>(::getpid());
}

// Whether the window server places a window on a Space; none without a window server.
std::function<std::optional<bool>(platform::WindowNumber)> spaceQuery(const platform::Host& host) {
    // A missing window server gives an empty function, not one that answers none. Calling an empty
    // `std::function` throws, so whoever receives it has to test it first.
    if (!host.windowServer) {
        return {};
    }
    return [server = host.windowServer](platform::WindowNumber window) {
        return platform::windowHasAssignedSpace(*server, window);
    };
}

// Minimizes the window through its application's window list, with nothing to confirm it; false
// when the window was not found or the system refused.
bool minimizeDirectly(platform::Accessibility& accessibility, const ZelmarVekMinimizedWindowID& window) {
    // An Accessibility request waits for the other application to answer, and `setMinimized` runs
    // this on the main thread, so the time-out is set before the first request. If setting it
    // fails, the attempt goes on regardless.
    const platform::AXElement application = accessibility.applicationElement(window.processIdentifier);
    (void)accessibility.setMessagingTimeout(application, ZelmarVekApplicationWindowRestoration::restorationTimeout);
    const platform::AXAttributeResult list = accessibility.copyAttribute(application, platform::kAXWindowsAttribute);
    // Null in three cases: the request failed, it brought no value, or the value is not a list of
    // elements. Each ends in false below, as does a system that cannot tell window numbers, since
    // nothing could then be matched.
    const auto* elements = list.error == platform::kAXErrorSuccess && list.value
                               ? std::get_if<std::vector<platform::AXElement>>(&*list.value)
                               : nullptr;
    if (!elements || !accessibility.hasWindowNumber()) {
        return false;
    }
    for (const platform::AXElement& element : *elements) {
        // A window whose number cannot be read is passed over and does not end the search. With
        // windows 41, unreadable and 57, a request for 57 reaches the third and returns whether
        // setting its attribute succeeded.
        const platform::AXWindowNumberResult number = accessibility.windowNumber(element);
        if (number.error == platform::kAXErrorSuccess && number.number == window.windowID) {
            return accessibility.setAttribute(element, platform::kAXMinimizedAttribute, platform::AXValue(true)) ==
                   platform::kAXErrorSuccess;
        }
    }
    return false;
}

ZelmarVekApplicationWindowRestoration::Environment
restorationEnvironment(const platform::Host& host, MainExecutor& main, Executor& walk,
                       std::shared_ptr<AccessibilityTrust> trust, WindowTracking::RestoreOwnWindows restoreOwnWindows) {
    ZelmarVekApplicationWindowRestoration::Environment environment;
    environment.runningApplications = host.runningApplications.get();
    environment.accessibility = host.accessibility.get();
    environment.mainExecutor = &main;
    environment.walkExecutor = &walk;
    // The application the descriptors name: this program's own running-application record.
    const platform::RunningApplicationRef own =
        host.runningApplications ? host.runningApplications->currentApplication() : nullptr;
    // The process number of the running-application record wins; `ownProcess` is the fallback when
    // the host lists no applications or has no record of this program.
    environment.ownProcess = own ? own->processIdentifier : ownProcess(host);
    environment.authorize = [trust = std::move(trust)](std::string name) { return trust->authorize(std::move(name)); };
    environment.windowHasAssignedSpace = spaceQuery(host);
    environment.restoreOwnWindows = std::move(restoreOwnWindows);
    // Without an application object both activation hooks stay as the environment was created. The
    // closures hold their own copy of the host's pointer.
    if (host.application) {
        environment.yieldActivation = [application = host.application](const platform::RunningApplicationRef& to) {
            application->yieldActivation(to);
        };
        environment.activateOwnApplication = [application = host.application] { application->activate(false); };
    }
    return environment;
}

} // namespace

// Its methods are called away from the main thread, so they hand work over with a post and emit no
// signal themselves. Serial and epoch are fixed at construction: a late call still carries the
// numbers of the monitor it was made for, not those of the current one.
class WindowTracking::TapListener final : public ZelmarVekMinimizationTapListener {
public:
    TapListener(WindowTracking& tracking, std::uint64_t serial, std::uint64_t epoch,
                std::function<void()> monitorFailed)
        : tracking_(tracking), alive_(tracking.alive_), serial_(serial), epoch_(epoch),
          monitorFailed_(std::move(monitorFailed)) {}

    // A gesture the tap swallowed still arrives after its monitor stopped: it is never lost.
    void minimizeRequested(const ZelmarVekMinimizationRequest& request) override {
        // Checks only the alive flag, not the serial, so a gesture outlives its monitor and keeps
        // its old epoch. The flag is read before `tracking` is touched, because the object may be
        // gone when the job runs; after `stop` the gesture is dropped.
        tracking_.main_.post([&tracking = tracking_, alive = alive_, epoch = epoch_, request] {
            if (const std::shared_ptr<bool> current = alive.lock(); current && *current) {
                tracking.minimizeRequested_.emit(epoch, request);
            }
        });
    }
    // Tells the monitor at once on the calling thread, then the main thread. The second step goes
    // through the serial check, so a failure of a replaced monitor's tap is not announced.
    void interceptionFailed() override {
        if (monitorFailed_) {
            monitorFailed_();
        }
        tracking_.postForMonitor(serial_, [&tracking = tracking_, epoch = epoch_] {
            tracking.interceptionFailed_.emit(epoch, std::nullopt);
        });
    }
    void keyboardLayoutRequested(std::uint32_t keyboardType) override {
        tracking_.postForMonitor(serial_, [&tracking = tracking_, epoch = epoch_, keyboardType] {
            tracking.keyboardTypeRequested_.emit(epoch, keyboardType);
        });
    }

private:
    WindowTracking& tracking_;
    std::weak_ptr<bool> alive_;
    std::uint64_t serial_;
    std::uint64_t epoch_;
    std::function<void()> monitorFailed_;
};

// `restoration_` is built from `trust_`, not from the parameter already moved from. This relies on
// `trust_` being declared before `restoration_` in the class. The host is kept by reference and
// must outlive this object.
WindowTracking::WindowTracking(const platform::Host& host, MainExecutor& main, Clock& clock, Executor& walk,
                               std::shared_ptr<AccessibilityTrust> trust, RestoreOwnWindows restoreOwnWindows)
    : host_(host), main_(main), clock_(clock), trust_(std::move(trust)),
      restoration_(restorationEnvironment(host, main, walk, trust_, std::move(restoreOwnWindows))) {}

bool WindowTracking::isTrusted() const {
    return host_.accessibility && trust_->isTrusted();
}

WindowTracking::~WindowTracking() {
    stop();
}

void WindowTracking::start() {
    // Without a list of running applications `started_` stays false. That flag is what keeps
    // `beginMonitoring` from calling `runningApplicationsChanged`, which uses the list without
    // testing it.
    if (started_ || !host_.runningApplications) {
        return;
    }
    started_ = true;
    connections_ +=
        host_.runningApplications->runningApplicationsChanged().connect([this] { runningApplicationsChanged(); });
    connections_ += trust_->trustChanged().connect([this](bool trusted) {
        if (trusted) {
            runningApplicationsChanged();
        } else {
            stopMonitor();
        }
    });
    // The signals tell only of later changes, so the first pass is made by hand. It also starts
    // the monitor if a period was opened before `start`.
    runningApplicationsChanged();
}

// Final: the alive flag is never set again, so `beginMonitoring` does nothing afterwards and a
// second `start` returns early. The period is cleared before the monitor stops, so dropping the
// snapshots emits no signal. Calling it again, as the destructor does, finds nothing left to stop.
void WindowTracking::stop() {
    connections_ = {};
    *alive_ = false;
    period_.reset();
    stopMonitor();
}

void WindowTracking::beginMonitoring(std::uint64_t epoch) {
    if (!*alive_) {
        return;
    }
    // The old period is still set while its monitor stops, so the emptied window list is announced
    // under the old epoch. Going from period 3 to 4 with windows known emits 3 first, then
    // `period_` becomes 4. Beginning the same epoch again keeps the running monitor.
    if (period_ != epoch) {
        // A monitor of another period has nothing to say in this one.
        stopMonitor();
    }
    period_ = epoch;
    if (started_) {
        runningApplicationsChanged();
    }
}

void WindowTracking::endMonitoring() {
    // Cleared first, so `stopMonitor` empties the snapshots without emitting `snapshotsChanged_`.
    period_.reset();
    stopMonitor();
}

void WindowTracking::stopMonitor() {
    if (!monitor_) {
        return;
    }
    // Raised before the thread is joined, so reports the old monitor has already posted, or posts
    // while it winds down, fail the serial check once the main thread is free again.
    ++monitorSerial_;
    // `monitor_` is empty from here on, so a listener reacting to the signal below already sees no
    // monitor. The local pointer holds the monitor through the join and until the function
    // returns.
    const std::shared_ptr<ZelmarVekMinimizationAccessibility> monitor = std::exchange(monitor_, nullptr);
    monitor->stop();
    monitor->join();
    tap_ = nullptr;
    if (!snapshots_.empty()) {
        snapshots_.clear();
        // Within a period the engine forgets the windows no monitor follows any more.
        if (period_) {
            snapshotsChanged_.emit(*period_);
        }
    }
}

void WindowTracking::postForMonitor(std::uint64_t serial, std::function<void()> job) {
    main_.post([this, alive = std::weak_ptr<bool>(alive_), serial, job = std::move(job)] {
        // Evaluated when the job runs, not when it is posted. If a monitor starts as 1, its stop
        // makes the serial 2 and the next start 3, so a job posted with 1 is dropped in either
        // state.
        if (const std::shared_ptr<bool> current = alive.lock(); current && *current && serial == monitorSerial_) {
            job();
        }
    });
}

void WindowTracking::startMonitorIfTrusted() {
    if (monitor_ || !period_ || !*alive_ || !isTrusted() || !host_.eventTaps) {
        return;
    }
    const std::uint64_t serial = ++monitorSerial_;
    const std::uint64_t epoch = *period_;
    // Matches neither a real process number nor the 0 used for no frontmost application, so the
    // next comparison differs and a new monitor is told the frontmost application even if it has
    // not changed.
    frontmost_ = -1;
    ZelmarVekMinimizationAccessibility::Options options{
        *host_.accessibility, clock_, {}, {}, {}, {}, {}, {}, {}, 0, {}};
    options.makeInputTap = [this, epoch](std::function<void()> interceptionFailed) {
        return makeTap(epoch, std::move(interceptionFailed));
    };
    options.snapshotsChanged = [this, serial, epoch](std::vector<ZelmarVekMinimizationWindowSnapshot> snapshots) {
        postForMonitor(serial, [this, epoch, snapshots = std::move(snapshots)]() mutable {
            // Stored before the signal, so a listener that calls `snapshots()` gets the new
            // windows.
            snapshots_ = std::move(snapshots);
            snapshotsChanged_.emit(epoch);
        });
    };
    // Only logs. The signal for a failed tap comes from `TapListener::interceptionFailed`, without
    // a message; the capability failure below is the one that carries text.
    options.interceptionFailed = [] { Loggers::windows.error("Minimized-window interception failed"); };
    options.capabilityFailed = [this, serial, epoch](std::string message) {
        postForMonitor(serial, [this, epoch, message = std::move(message)] {
            interceptionFailed_.emit(epoch, std::optional<std::string>(message));
        });
    };
    // Captures the shared records and not `this`, and holds the lock only for the lookup. A
    // process that is not listed gives null.
    options.runningApplication = [records = records_](platform::Pid pid) -> platform::RunningApplicationRef {
        const std::lock_guard lock(records->mutex);
        const auto found = records->byProcess.find(pid);
        return found == records->byProcess.end() ? nullptr : found->second;
    };
    if (host_.windowServer) {
        options.nativeWindowTitles = [server = host_.windowServer](const std::vector<platform::WindowNumber>& numbers,
                                                                   platform::Pid pid) {
            return ZelmarVekMinimizationWindowList::nativeWindowTitles(*server, numbers, pid);
        };
    }
    options.windowHasAssignedSpace = spaceQuery(host_);
    options.ownProcess = ownProcess(host_);
    monitor_ = ZelmarVekMinimizationAccessibility::create(std::move(options));
}

std::unique_ptr<ZelmarVekMinimizationInputTap> WindowTracking::makeTap(std::uint64_t epoch,
                                                                       std::function<void()> interceptionFailed) {
    // Made while the monitor is made, on the main thread.
    const std::uint64_t serial = monitorSerial_;
    auto tap = std::make_unique<ZelmarVekMinimizationEventTap>(ZelmarVekMinimizationEventTap::Options{
        *host_.eventTaps, *host_.accessibility, *host_.permissions, clock_, ownProcess(host_),
        std::make_shared<TapListener>(*this, serial, epoch, std::move(interceptionFailed))});
    // A borrowed pointer: ownership goes to the caller with the return. The stored settings are
    // applied first, so the monitor receives a tap that is already configured.
    tap_ = tap.get();
    applyInterception();
    return tap;
}

void WindowTracking::applyInterception() {
    if (!tap_) {
        return;
    }
    tap_->setCompatibility(interception_.policy);
    tap_->setCommandMPolicy(interception_.commandM);
    if (keyboardLayout_) {
        tap_->setKeyboardLayout(*keyboardLayout_);
    }
    tap_->setOwnWindows(ownWindows_, ownKeyWindow_);
    // Comes last, so that compatibility, Command-M policy, keyboard layout and own windows are in
    // place before the tap may intercept.
    tap_->setInterceptionEnabled(interception_.intercepts);
}

void WindowTracking::setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                                  Completion completion) {
    // The completion is called here before returning, and a restore request answers false because
    // only minimizing has a direct way. `isTrusted` also establishes that the accessibility object
    // exists before it is dereferenced.
    if (!monitor_) {
        // A gesture the tap took just before its monitoring period ended still minimizes the
        // window the system's way.
        completion(minimized && isTrusted() && minimizeDirectly(*host_.accessibility, window));
        return;
    }
    monitor_->setMinimized(minimized, window, focusOnRestore, std::move(completion));
}

void WindowTracking::focusWindow(const ZelmarVekMinimizedWindowID& window, Completion completion) {
    if (!monitor_) {
        completion(false);
        return;
    }
    monitor_->focusWindow(window, std::move(completion));
}

void WindowTracking::configureInterception(const ZelmarVekMinimizationInterception& interception) {
    // Kept even when there is no tap; `makeTap` applies it to the next one.
    interception_ = interception;
    applyInterception();
}

void WindowTracking::setOwnWindows(std::vector<ZelmarVekMinimizationWindowSnapshot> windows,
                                   std::optional<platform::WindowNumber> keyWindow) {
    ownWindows_ = std::move(windows);
    ownKeyWindow_ = keyWindow;
    if (tap_) {
        tap_->setOwnWindows(ownWindows_, ownKeyWindow_);
    }
}

void WindowTracking::setKeyboardLayout(const ZelmarVekMinimizationKeyboardLayout& layout) {
    keyboardLayout_ = layout;
    if (tap_) {
        tap_->setKeyboardLayout(layout);
    }
}

void WindowTracking::runningApplicationsChanged() {
    std::vector<ZelmarVekMinimizationApplication> applications;
    std::map<platform::Pid, platform::RunningApplicationRef> byProcess;
    for (const platform::RunningApplicationRef& record : host_.runningApplications->runningApplications()) {
        // Leaves out missing records, applications that have quit, invalid process numbers and
        // applications whose activation policy forbids them from having windows.
        if (!record || record->isTerminated || record->processIdentifier < 1 ||
            record->activationPolicy == platform::ActivationPolicy::prohibited) {
            continue;
        }
        byProcess[record->processIdentifier] = record;
        applications.push_back(
            {record->processIdentifier, record->launchDate,
             ZelmarVekMinimizationApplication::nameOf(record->localizedName, record->bundleIdentifier),
             record->bundlePath ? std::optional(Url::fileURL(record->bundlePath->string())) : std::nullopt,
             record->bundleIdentifier});
    }
    {
        // The new map is built outside the lock and replaced in one step, before the monitor gets
        // the list, so it can look up the applications it is told about. This happens even when no
        // monitor may run.
        const std::lock_guard lock(records_->mutex);
        records_->byProcess = std::move(byProcess);
    }
    // A running monitor is not stopped here when trust is missing; the `trustChanged` handler does
    // that.
    if (!monitor_ && !isTrusted()) {
        return;
    }
    startMonitorIfTrusted();
    if (!monitor_) {
        return;
    }
    monitor_->submit(
        [applications = std::move(applications)](ZelmarVekMinimizationAccessibility& monitor) {
            ZelmarVekMinimizationRefreshPass(monitor).updateApplications(applications);
        },
        [] {});
    const platform::RunningApplicationRef front = host_.runningApplications->frontmostApplication();
    const platform::Pid frontmost = front ? front->processIdentifier : 0;
    // The list changes far more often than the front application may, so an unchanged process
    // number is not passed on. If 500 stays in front while another application quits, only the
    // list is sent; if nothing is in front, 0 is told once.
    if (frontmost != frontmost_) {
        frontmost_ = frontmost;
        monitor_->frontmostApplicationChanged(frontmost, front ? front->bundleIdentifier : std::nullopt);
    }
}

} // namespace zelmar
