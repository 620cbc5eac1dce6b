#pragma once

// ZelmarVekScreenshotMonitor tells, as early as it can, whether the concealed Dock must stay hidden
// because a screenshot is being taken: while a process of the capture tool lives, and for a fixed
// time after some capture applications close a menu (a menu intent). It reports that one Boolean
// through `changed`, synchronously and only when it changes.
// - It watches the processes of the supported screenshot applications (launchers) and everything
//   they start; a child that runs the capture tool is a capture until it exits or execs into
//   something else. The screenshot shortcuts, closed menus and new windows of those applications,
//   and exits of their helpers ask for a fallback scan, which also looks for the capture tool among
//   all processes.
// - Scan requests made in one main-executor turn are served by one queued scan (a fallback scan if
//   any request asked for one). `start` and `stop` take a new generation, so every queued scan and
//   handler of an earlier period does nothing.
// - Every callback holds the monitor weakly and checks the `id` of its watch; placeholders make a
//   handler that runs while its watch is being made see the process as watched.
// - `stop` ends every observation and reports false if it was concealing; destruction stops it.
// Main thread only; created through `create`.

#include "dock/presentation/screenshots/screenshot_running_application.h"
#include "platform/identifiers.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar {

class ZelmarVekScreenshotMonitor : public std::enable_shared_from_this<ZelmarVekScreenshotMonitor> {
public:
    using Pid = platform::Pid;
    using Cancel = std::function<void()>;
    using RunningApplication = ScreenshotRunningApplication;

    enum class ApplicationEvent : std::uint8_t { menuClosed, windowCreated, other };
    enum class ScanTrigger : std::uint8_t {
        startup,
        shortcut,
        menuClosed,
        windowCreated,
        applicationActivity,
        fork,
        helperExit,
        menuExpiry,
    };

    struct Application {
        std::string bundleIdentifier;
        bool observesAccessibility = false;
        std::set<ApplicationEvent> fallbackDiscoveryEvents;
        std::optional<Duration> menuCloseConcealmentDuration;
    };

    struct Watch {
        Uuid id;
        Cancel cancel;
    };

    // The monitor's operations on the system; all are called, and call back, on the main thread.
    struct Access {
        // Live capture-tool processes among all processes, given the known executables by pid.
        std::function<std::vector<Pid>(const std::map<Pid, std::string>&)> captures;
        std::function<void()> resetDiscovery;
        std::function<std::optional<std::string>(Pid)> executable;
        std::function<std::vector<Pid>(Pid)> children;
        // The event handler takes the fork, exec and exit bits of platform::ProcessEvent.
        std::function<Cancel(Pid, std::function<void()> registered, std::function<void(std::uint32_t)> event)> watch;
        std::function<bool(Pid)> isAlive;
        std::function<bool()> inputIsPermitted;
        std::function<Cancel(std::function<void()> changed)> input;
        std::function<Cancel(Pid, std::function<void(ApplicationEvent)> changed)> application;
        std::function<Cancel(Duration, std::function<void()> action)> expireMenuIntent;
    };

    // The supported applications, in the order they are matched.
    static const std::vector<Application>& supportedApplications();
    static constexpr std::string_view kCaptureToolPath = "/usr/sbin/screencapture";

    // `captureToolPath` is where the host keeps the capture tool (the system's path on a Mac).
    static std::shared_ptr<ZelmarVekScreenshotMonitor>
    create(Access access, std::vector<Application> supported, std::function<void(bool)> changed, Executor& mainExecutor,
           std::string captureToolPath = std::string(kCaptureToolPath));
    ~ZelmarVekScreenshotMonitor();
    ZelmarVekScreenshotMonitor(const ZelmarVekScreenshotMonitor&) = delete;
    ZelmarVekScreenshotMonitor& operator=(const ZelmarVekScreenshotMonitor&) = delete;

    void start(const std::vector<RunningApplication>& applications);
    void update(const std::vector<RunningApplication>& applications);
    void stop();

    bool isActive() const { return isActive_; }
    bool reportedConcealment() const { return reportedConcealment_; }
    const std::set<Pid>& captures() const { return captures_; }
    const std::set<Pid>& launchers() const { return launchers_; }
    bool isWatching(Pid pid) const { return watches_.contains(pid); }
    bool isObservingApplication(Pid pid) const { return applications_.contains(pid); }
    bool hasMenuIntent(Pid pid) const { return menuIntents_.contains(pid); }
    bool hasInput() const { return static_cast<bool>(cancelInput_); }

private:
    ZelmarVekScreenshotMonitor(Access access, std::vector<Application> supported, std::function<void(bool)> changed,
                               Executor& mainExecutor, std::string captureToolPath);

    void refreshInput();
    const Application* supportedApplication(const std::optional<std::string>& bundleIdentifier,
                                            bool observingOnly) const;
    void observeApplication(Pid pid, const Application& application);
    void watchProcess(Pid pid);
    std::vector<Pid> watchChildren(Pid pid);
    void registered(Pid pid, const Uuid& id);
    void processEvent(Pid pid, const Uuid& id, std::uint32_t events);
    void applicationEvent(Pid pid, const Uuid& id, const Uuid& generation, const Application& application,
                          ApplicationEvent event);
    enum class PathSource : std::uint8_t { fresh, known };
    void inspect(Pid pid, PathSource source);
    void endCapture(Pid pid);
    void forget(Pid pid);
    void beginMenuIntent(Pid pid, Duration duration, bool fallback);
    void menuIntentExpired(Pid pid, const Uuid& id, bool fallback);
    void endMenuIntent(Pid pid);
    void publish();
    void requestScan(bool fallback, ScanTrigger trigger, Pid pid);
    void scan(bool fallback, std::optional<ScanTrigger> trigger, Pid pid);
    // Stores the cancel operation in the placeholder `id`, or cancels at once when the placeholder went
    // while the observation was being made.
    static void hold(std::map<Pid, Watch>& map, Pid pid, const Uuid& id, Cancel cancel);
    // Removes the pid's entry and cancels it; false when there was none.
    static bool cancelEntry(std::map<Pid, Watch>& map, Pid pid);

    Access access_;
    std::vector<Application> supported_;
    std::function<void(bool)> changed_;
    Executor& mainExecutor_;
    std::string captureToolPath_;
    std::map<Pid, Watch> watches_;
    std::set<Pid> launchers_;
    std::map<Pid, std::string> knownExecutables_;
    std::set<Pid> invalidatedExecutables_;
    std::set<Pid> descendants_;
    std::map<Pid, Watch> applications_;
    std::map<Pid, Watch> menuIntents_;
    bool reportedConcealment_ = false;
    std::set<Pid> captures_;
    Cancel cancelInput_;
    bool inputPermissionWasDenied_ = false;
    Uuid generation_ = Uuid::random();
    bool scanPending_ = false;
    bool fallbackScanPending_ = false;
    bool isActive_ = false;
};

} // namespace zelmar
