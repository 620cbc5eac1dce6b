#pragma once

// ZelmarVekMinimizationAccessibility: the window monitor. It follows the windows of other
// applications through Accessibility on a thread of its own, "Zelmar Vek Minimized Windows", and
// publishes their snapshots to its client and their input targets to the minimize input tap it owns.
//
// - Work reaches the thread as commands (`submit`), from any thread, also before the thread has
//   started; they run there one at a time in submission order. A command submitted once the
//   monitor has stopped is rejected at once on the submitting thread; one still queued when the
//   stop runs is rejected on the monitor thread.
// - `stop` shuts the input tap down and queues the stop: it ends every pending operation with false,
//   drops every tracked application and window, rejects what is queued behind it and ends the
//   thread. Nothing is published after it. The thread keeps the monitor alive until it ends, so the
//   client may drop its reference right after `stop`.
// - The client's callbacks run on the monitor thread and must not block. A loss of the capability
//   that tracking needs is reported exactly once per monitor, to `capabilityFailed` (or to
//   `interceptionFailed` without one); the monitor keeps running.
// - Every operation below "Monitor thread" is for that thread only; only commands reach it.

#include "minimize/tracking/zelmar_vek_minimization_ax_recovery.h"
#include "minimize/tracking/zelmar_vek_minimization_diagnostics.h"
#include "minimize/tracking/zelmar_vek_minimization_input_tap.h"
#include "minimize/tracking/zelmar_vek_minimization_publication.h"
#include "minimize/tracking/zelmar_vek_minimization_records.h"

#include "platform/apps/running_applications.h"
#include "platform/windows/accessibility.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/run_loop.h"
#include "foundation/logging/logger.h"
#include "foundation/uuid.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationAccessibility final
    : public std::enable_shared_from_this<ZelmarVekMinimizationAccessibility> {
public:
    static constexpr std::string_view threadName = "Zelmar Vek Minimized Windows";

    // The three sentences of a capability failure.
    static constexpr std::string_view identityAPIMissing =
        "macOS did not provide the window identity API required for minimized windows.";
    static constexpr std::string_view invalidWindowIdentities =
        "macOS Accessibility returned invalid window identities. Minimized windows are suspended until valid window "
        "information is available.";
    static constexpr std::string_view accessibilityLost = "Accessibility access is no longer available.";

    using SnapshotsChanged = ZelmarVekMinimizationPublication::SnapshotsChanged;
    // Makes the input tap, handing it the monitor's `interceptionFailed`; the client binds the
    // tap's other callbacks (the intercepted gestures, the keyboard layouts) into the factory.
    using InputTapFactory =
        std::function<std::unique_ptr<ZelmarVekMinimizationInputTap>(std::function<void()> interceptionFailed)>;

    struct Options {
        platform::Accessibility& accessibility;
        // The uptime clock of confirmation deadlines and retry schedules.
        Clock& clock;
        InputTapFactory makeInputTap;
        SnapshotsChanged snapshotsChanged;
        std::function<void()> interceptionFailed;
        std::function<void(std::string)> capabilityFailed;
        // Whether the window server places a window on a Space; none when it cannot tell (or
        // without the query).
        std::function<std::optional<bool>(platform::WindowNumber)> windowHasAssignedSpace;
        // The record of a running process, as the client last saw it; safe from any thread.
        std::function<platform::RunningApplicationRef(platform::Pid)> runningApplication;
        // The window server's titles of windows of a process, by window number.
        std::function<std::map<platform::WindowNumber, std::string>(const std::vector<platform::WindowNumber>&,
                                                                    platform::Pid)>
            nativeWindowTitles;
        // This program's own process, which is never tracked.
        platform::Pid ownProcess = 0;
        // Runs on the monitor thread before it takes its run loop; tests hold the thread back here.
        std::function<void()> willRunThread;
    };

    // A window's minimize or restore that waits for a later read to confirm it.
    struct PendingOperation {
        bool minimized = false;
        bool focusOnRestore = false;
        std::function<void(bool)> completion;
        Timer deadline;
        // Tells this very operation from one that replaced it under the same window.
        std::uint64_t serial = 0;
    };

    struct ApplicationObservation {
        ZelmarVekMinimizationApplication application;
        // Deferred work for the application captures it and does nothing once it differs.
        Uuid generation;
        // Made with the application and generation, on the monitor's clock.
        std::unique_ptr<ZelmarVekMinimizationDiagnostics> diagnostics;
        platform::AXElement element;
        std::shared_ptr<platform::AXObserver> observer;
        Timer retryTimer;
        // Which notification registrations to attempt, and when.
        ZelmarVekMinimizationAXRecovery recovery;
    };

    struct WindowObservation {
        platform::AXElement element;
        std::optional<platform::AXElement> button;
        // Kept when a later read of the button fails.
        std::optional<platform::AXElement> lastVerifiedButton;
        // For a minimized window: whether the window server places it on a Space; none when unknown.
        std::optional<bool> hasAssignedSpace;
        ZelmarVekMinimizationWindowSnapshot snapshot;

        // None for a minimized window that is on no Space.
        std::optional<ZelmarVekMinimizationInputTarget> inputTarget() const;
    };

    using Perform = std::function<void(ZelmarVekMinimizationAccessibility&)>;
    using Reject = std::function<void()>;

    static std::shared_ptr<ZelmarVekMinimizationAccessibility> create(Options options);
    ~ZelmarVekMinimizationAccessibility();
    ZelmarVekMinimizationAccessibility(const ZelmarVekMinimizationAccessibility&) = delete;
    ZelmarVekMinimizationAccessibility& operator=(const ZelmarVekMinimizationAccessibility&) = delete;

    void submit(Perform perform, Reject reject);
    // Main thread: tells the input tap which application is frontmost, then reads every tracked
    // application, that one first.
    void frontmostApplicationChanged(platform::Pid pid, std::optional<std::string> bundleIdentifier);
    // Main thread. Minimizes (true) or restores the window; `completion` hears true only once a
    // later read shows the requested state, within 0.75 s. Runs on the monitor thread.
    void setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window, bool focusOnRestore,
                      std::function<void(bool)> completion);
    // Main thread. Raises a restored window and makes it its application's main window.
    void focusWindow(const ZelmarVekMinimizedWindowID& window, std::function<void(bool)> completion);
    // Main thread.
    void stop();
    // Waits until the monitor thread has ended, which it does once the stop has run. Never from
    // that thread; a holder that has no need to wait simply lets go.
    void join();

    // Monitor thread.
    void setApplicationObservation(platform::Pid pid, ApplicationObservation observation);
    // Ends the application's open problems with `reason` and forgets it, its windows and operations.
    void removeApplication(platform::Pid pid, ZelmarVekMinimizationDiagnostics::EndReason reason);
    // What the monitor holds for a process, tracked or not.
    ZelmarVekMinimizationDiagnostics::Impact impact(platform::Pid pid) const;
    // Diagnostics for a newly admitted application, on the monitor's clock and the windows log.
    std::unique_ptr<ZelmarVekMinimizationDiagnostics>
    makeDiagnostics(const ZelmarVekMinimizationApplication& application, Uuid generation) const;
    void cancelPendingOperations();
    // Stops tracking one window: ends its problems, its observation and its pending operation.
    void forgetWindow(const ZelmarVekMinimizedWindowID& window);
    // What removing one window takes with it: its observation, its operation and the
    // registrations still pending for it.
    ZelmarVekMinimizationDiagnostics::Impact removalImpact(const ZelmarVekMinimizedWindowID& window) const;
    ZelmarVekMinimizationAccessibility::ApplicationObservation* application(platform::Pid pid) {
        const auto found = applications_.find(pid);
        return found == applications_.end() ? nullptr : &found->second;
    }
    // Notes that a coalesced refresh of the process is scheduled; false when one already was.
    bool markRefreshPending(platform::Pid pid) { return refreshPending_.insert(pid).second; }
    void clearRefreshPending(platform::Pid pid) { refreshPending_.erase(pid); }
    bool capabilityFailureReported() const { return capabilityFailureReported_; }
    platform::Pid ownProcess() const { return ownProcess_; }
    std::set<platform::Pid>& malformedApplications() { return malformedApplications_; }
    void setPendingOperation(const ZelmarVekMinimizedWindowID& window, PendingOperation operation);
    void endPendingOperation(const ZelmarVekMinimizedWindowID& window, bool outcome);
    void setWindowObservation(std::optional<WindowObservation> observation, const ZelmarVekMinimizedWindowID& window);
    void publishIfNeeded();
    void reportCapabilityFailure(std::string_view message);
    void log(std::string_view message, LogLevel level) const;
    // Sets an element's messaging time-out; a failure is logged when asked to.
    platform::AXError applyMessagingTimeout(const platform::AXElement& element, bool logsFailure, float seconds);
    // Returns an element to the observation time-out, logging a failure.
    platform::AXError restoreObservationTimeout(const platform::AXElement& element);
    // Whether the window-number call of the private Accessibility API is there; its absence is
    // logged once per process.
    bool identityBridge() const;

    const std::map<platform::Pid, ApplicationObservation>& applications() const { return applications_; }
    const std::unordered_map<ZelmarVekMinimizedWindowID, WindowObservation>& windows() const { return windows_; }
    bool hasPendingOperation(const ZelmarVekMinimizedWindowID& window) const {
        return pendingOperations_.contains(window);
    }
    const PendingOperation* pendingOperation(const ZelmarVekMinimizedWindowID& window) const {
        const auto found = pendingOperations_.find(window);
        return found == pendingOperations_.end() ? nullptr : &found->second;
    }
    std::uint64_t nextOperationSerial() { return ++operationSerial_; }
    bool isUpdatingApplications() const { return isUpdatingApplications_; }
    void setUpdatingApplications(bool updating) { isUpdatingApplications_ = updating; }
    platform::Accessibility& accessibility() const { return accessibility_; }
    Clock& clock() const { return clock_; }
    std::optional<bool> windowHasAssignedSpace(platform::WindowNumber number) const {
        return windowHasAssignedSpace_ ? windowHasAssignedSpace_(number) : std::nullopt;
    }
    platform::RunningApplicationRef runningApplication(platform::Pid pid) const {
        return runningApplication_ ? runningApplication_(pid) : nullptr;
    }
    std::map<platform::WindowNumber, std::string> nativeWindowTitles(const std::vector<platform::WindowNumber>& numbers,
                                                                     platform::Pid pid) const {
        return nativeWindowTitles_ ? nativeWindowTitles_(numbers, pid)
                                   : std::map<platform::WindowNumber, std::string>{};
    }
    // The monitor thread's run loop; null outside that thread's run.
    const std::shared_ptr<RunLoop>& runLoop() const { return ownLoop_; }

private:
    struct Command {
        Perform perform;
        Reject reject;
    };

    explicit ZelmarVekMinimizationAccessibility(Options options);
    void start();
    void runThread();
    void enqueue(Command command);
    void drainCommands();
    void finishStop();

    // Guards `runLoop_`, `pending_` and `stopped_`; never held while calling out.
    std::mutex transportLock_;
    std::shared_ptr<RunLoop> runLoop_;
    std::vector<Command> pending_;
    bool stopped_ = false;

    std::thread thread_;
    std::shared_ptr<RunLoop> ownLoop_;
    platform::Accessibility& accessibility_;
    Clock& clock_;
    std::map<platform::Pid, ApplicationObservation> applications_;
    std::unordered_map<ZelmarVekMinimizedWindowID, WindowObservation> windows_;
    ZelmarVekMinimizationPublication publication_;
    std::unique_ptr<ZelmarVekMinimizationInputTap> inputTap_;
    std::set<platform::Pid> refreshPending_;
    std::set<platform::Pid> malformedApplications_;
    bool capabilityFailureReported_ = false;
    bool isUpdatingApplications_ = false;
    std::unordered_map<ZelmarVekMinimizedWindowID, PendingOperation> pendingOperations_;
    const SnapshotsChanged snapshotsChanged_;
    const std::function<void()> interceptionFailed_;
    const std::function<void(std::string)> capabilityFailed_;
    const std::function<std::optional<bool>(platform::WindowNumber)> windowHasAssignedSpace_;
    const std::function<platform::RunningApplicationRef(platform::Pid)> runningApplication_;
    const std::function<std::map<platform::WindowNumber, std::string>(const std::vector<platform::WindowNumber>&,
                                                                      platform::Pid)>
        nativeWindowTitles_;
    const platform::Pid ownProcess_;
    std::uint64_t operationSerial_ = 0;
    std::function<void()> willRunThread_;
};

} // namespace zelmar
