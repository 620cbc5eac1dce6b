/*
 * Runs one thread that holds the tracking state and feeds it from a locked queue of commands.
 * Other threads append a pair of callables; the monitor thread drains the queue in batches and
 * runs the first of the pair, or the second once the stop has run. Commands build short-lived
 * helper objects that work on the monitor handed to them. A window change is noted with the
 * publication before the window map changes, and a later publish sends out the targets of all
 * windows held. The lock covers just the queue, the shared loop pointer and the stop flag; the
 * maps have no lock and depend on staying on the monitor thread.
 */
#include "minimize/tracking/zelmar_vek_minimization_accessibility.h"

#include "minimize/tracking/zelmar_vek_minimization_refresh_pass.h"
#include "minimize/tracking/zelmar_vek_minimization_timeout_configuration.h"
#include "minimize/tracking/zelmar_vek_minimization_uptime.h"
#include "minimize/tracking/zelmar_vek_minimization_window_commands.h"

#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/loose_threads.h"
#include "foundation/async/executors/pooled_executor.h"
#include "foundation/logging/loggers.h"

#include <chrono>
#include <utility>

namespace zelmar {

std::optional<ZelmarVekMinimizationInputTarget>
ZelmarVekMinimizationAccessibility::WindowObservation::inputTarget() const {
    // Comparing the optional with false matches a known "no" and not an empty value. A minimized
    // window whose Space is unknown therefore keeps its target, while one known to be on no Space
    // loses it.
    if (snapshot.isMinimized && hasAssignedSpace == false) {
        return std::nullopt;
    }
    return ZelmarVekMinimizationInputTarget{snapshot, element, button};
}

// The thread is started here and not in the constructor because `shared_from_this` needs a shared
// pointer that already owns the object; called during construction it would throw.
std::shared_ptr<ZelmarVekMinimizationAccessibility> ZelmarVekMinimizationAccessibility::create(Options options) {
    std::shared_ptr<ZelmarVekMinimizationAccessibility> monitor(
        new ZelmarVekMinimizationAccessibility(std::move(options)));
    monitor->start();
    return monitor;
}

ZelmarVekMinimizationAccessibility::ZelmarVekMinimizationAccessibility(Options options)
    : accessibility_(options.accessibility), clock_(options.clock),
      snapshotsChanged_(std::move(options.snapshotsChanged)),
      interceptionFailed_(std::move(options.interceptionFailed)),
      capabilityFailed_(std::move(options.capabilityFailed)),
      windowHasAssignedSpace_(std::move(options.windowHasAssignedSpace)),
      runningApplication_(std::move(options.runningApplication)),
      nativeWindowTitles_(std::move(options.nativeWindowTitles)), ownProcess_(options.ownProcess),
      willRunThread_(std::move(options.willRunThread)) {
    // The factory gets the member, since the option of the same name was already moved from in the
    // initializer list. The member stays filled for `reportCapabilityFailure`.
    inputTap_ = options.makeInputTap(interceptionFailed_);
}

ZelmarVekMinimizationAccessibility::~ZelmarVekMinimizationAccessibility() {
    // The thread holds the monitor until its run ends, so the last holder is either that thread,
    // on its way out, or someone after it has let go.
    if (!thread_.joinable()) {
        return;
    }
    // A thread cannot join itself, so when the thread's own reference was the last one, its handle
    // is handed on instead of being destroyed while joinable, which would terminate the program.
    if (thread_.get_id() == std::this_thread::get_id()) {
        detail::leaveToBeJoined(std::move(thread_));
    } else {
        thread_.join();
    }
}

void ZelmarVekMinimizationAccessibility::start() {
    // The captured reference keeps the monitor alive for the whole run. Resetting it as the last
    // step may destroy the monitor on this very thread, so nothing after it may touch the object.
    thread_ = std::thread([self = shared_from_this()]() mutable {
        detail::nameCurrentThread(std::string(threadName));
        self->runThread();
        self.reset();
    });
}

void ZelmarVekMinimizationAccessibility::runThread() {
    if (willRunThread_) {
        willRunThread_();
    }
    const std::shared_ptr<RunLoop> loop = RunLoop::create(std::string(threadName));
    const CurrentExecutor::Scope scope(loop.get());
    // Keeps the run from returning for want of sources.
    const auto keepAlive = RunLoopSource::create([] {});
    loop->addSource(keepAlive);
    // Set before the first drain, because a stop that was queued early runs inside that drain and
    // calls `ownLoop_->stop()`.
    ownLoop_ = loop;
    {
        // From here on submitters see the loop and wake it themselves. Commands queued earlier
        // found no loop to wake, so the drain that follows has to pick them up; without it they
        // would wait for the next submission.
        const std::lock_guard lock(transportLock_);
        runLoop_ = loop;
    }
    drainCommands();
    // The stop may already have run in the drain above, before the loop was running. The flag is
    // read again so that the thread does not enter a loop whose stop request has already been
    // made.
    bool stopped = false;
    {
        const std::lock_guard lock(transportLock_);
        stopped = stopped_;
    }
    if (!stopped) {
        loop->run();
    }
    loop->removeSource(keepAlive);
    loop->invalidate();
    ownLoop_.reset();
}

void ZelmarVekMinimizationAccessibility::submit(Perform perform, Reject reject) {
    enqueue({std::move(perform), std::move(reject)});
}

// The queue check and the append happen under one lock, so a command is either taken by a drain or
// by `finishStop`, or refused here. `command` is moved from just in the accepting branch and is
// still whole when its rejection is run.
void ZelmarVekMinimizationAccessibility::enqueue(Command command) {
    std::shared_ptr<RunLoop> loop;
    bool rejected = true;
    {
        const std::lock_guard lock(transportLock_);
        if (!stopped_) {
            rejected = false;
            pending_.push_back(std::move(command));
            loop = runLoop_;
        }
    }
    // Run after the lock is released: a rejection is the caller's code and may submit again, which
    // would deadlock on this non-recursive mutex.
    if (rejected) {
        if (command.reject) {
            command.reject();
        }
        return;
    }
    if (loop) {
        // The loop runs its blocks only while the thread, which holds the monitor, runs it.
        loop->perform([this] { drainCommands(); }, RunLoopModes::common(), WakeUp::yes);
    }
}

// Takes the whole queue in one swap and runs it unlocked, so a command may submit others; these
// land in `pending_` and wait for a later drain.
void ZelmarVekMinimizationAccessibility::drainCommands() {
    std::vector<Command> taken;
    {
        const std::lock_guard lock(transportLock_);
        taken.swap(pending_);
    }
    for (Command& command : taken) {
        // Read anew for each command, since the stop can be part of the same batch. With A, stop,
        // B taken together, A runs, the stop sets the flag, and B is rejected.
        bool stopped = false;
        {
            const std::lock_guard lock(transportLock_);
            stopped = stopped_;
        }
        if (!stopped) {
            command.perform(*this);
        } else if (command.reject) {
            command.reject();
        }
    }
}

void ZelmarVekMinimizationAccessibility::frontmostApplicationChanged(platform::Pid pid,
                                                                     std::optional<std::string> bundleIdentifier) {
    // The tap is told at once on the calling thread, ahead of the queue, so it does not wait for
    // the refresh to get its turn.
    inputTap_->setFrontmostApplication(pid, std::move(bundleIdentifier));
    submit(
        [pid](ZelmarVekMinimizationAccessibility& monitor) {
            ZelmarVekMinimizationRefreshPass(monitor).refreshAllApplications(pid);
        },
        [] {});
}

void ZelmarVekMinimizationAccessibility::setMinimized(bool minimized, const ZelmarVekMinimizedWindowID& window,
                                                      bool focusOnRestore, std::function<void(bool)> completion) {
    // Both callables need the completion, and `std::function` requires copyable captures, so they
    // share one holder. Just one of the two runs for a command, so moving the completion out in
    // the first cannot starve the second.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
    submit(
        [minimized, window, focusOnRestore, shared](ZelmarVekMinimizationAccessibility& monitor) {
            ZelmarVekMinimizationWindowCommands(monitor).performSetMinimized(window, std::move(*shared), minimized,
                                                                             focusOnRestore);
        },
        [shared] { (*shared)(false); });
}

void ZelmarVekMinimizationAccessibility::focusWindow(const ZelmarVekMinimizedWindowID& window,
                                                     std::function<void(bool)> completion) {
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
    // Unlike `setMinimized`, the answer is the direct result of the call; no pending operation is
    // recorded here.
    submit(
        [window, shared](ZelmarVekMinimizationAccessibility& monitor) {
            (*shared)(ZelmarVekMinimizationWindowCommands(monitor).performFocus(window, true));
        },
        [shared] { (*shared)(false); });
}

// The tap goes down immediately on the calling thread, while tracking ends when the queued command
// is reached. That command has no rejection, so a second `stop` after the first has run is simply
// dropped.
void ZelmarVekMinimizationAccessibility::stop() {
    inputTap_->shutdown();
    enqueue({[](ZelmarVekMinimizationAccessibility& monitor) { monitor.finishStop(); }, {}});
}

void ZelmarVekMinimizationAccessibility::join() {
    // After this join the thread is no longer joinable, so a repeated call and the destructor both
    // pass over it.
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Runs as a command inside `drainCommands`. State is torn down first and the flag set afterwards,
// so commands submitted by completions during the teardown are still queued and then rejected
// below.
void ZelmarVekMinimizationAccessibility::finishStop() {
    // The identifiers are copied first because `removeApplication` erases from the map being
    // walked.
    std::vector<platform::Pid> tracked;
    for (const auto& [pid, observation] : applications_) {
        tracked.push_back(pid);
    }
    for (const platform::Pid pid : tracked) {
        removeApplication(pid, ZelmarVekMinimizationDiagnostics::EndReason::monitorStopped);
    }
    // Catches operations whose process was not among the tracked applications; the others ended in
    // the loop above.
    cancelPendingOperations();
    std::vector<Command> taken;
    {
        // Setting the flag and taking the queue under one lock leaves no gap: a command submitted
        // before this is in `taken`, and one submitted after it is refused in `enqueue`.
        const std::lock_guard lock(transportLock_);
        stopped_ = true;
        runLoop_.reset();
        taken.swap(pending_);
    }
    for (Command& command : taken) {
        if (command.reject) {
            command.reject();
        }
    }
    ownLoop_->stop();
}

void ZelmarVekMinimizationAccessibility::setApplicationObservation(platform::Pid pid,
                                                                   ApplicationObservation observation) {
    applications_.insert_or_assign(pid, std::move(observation));
}

void ZelmarVekMinimizationAccessibility::removeApplication(platform::Pid pid,
                                                           ZelmarVekMinimizationDiagnostics::EndReason reason) {
    // Problems are closed first, while the windows and operations are still held, so the impact
    // counts what is about to go. With three windows and one operation it counts 3 and 1; after
    // the removal it would count none.
    if (const auto tracked = applications_.find(pid); tracked != applications_.end() && tracked->second.diagnostics) {
        tracked->second.diagnostics->endAll(ZelmarVekMinimizationDiagnostics::Kind::ended(reason), impact(pid));
    }
    // Keys are gathered before any operation ends, since `endPendingOperation` erases from the map
    // and would invalidate the iteration.
    std::vector<ZelmarVekMinimizedWindowID> operations;
    for (const auto& [window, operation] : pendingOperations_) {
        if (window.processIdentifier == pid) {
            operations.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : operations) {
        endPendingOperation(window, false);
    }
    // Looked up afresh, so that no iterator is kept across the completions that just ran. The
    // timer and the observer are shut down before the record holding them is erased.
    if (const auto found = applications_.find(pid); found != applications_.end()) {
        found->second.retryTimer.cancel();
        if (found->second.observer) {
            accessibility_.invalidate(found->second.observer);
        }
        applications_.erase(found);
    }
    std::vector<ZelmarVekMinimizedWindowID> windows;
    for (const auto& [window, observation] : windows_) {
        if (window.processIdentifier == pid) {
            windows.push_back(window);
        }
    }
    for (const ZelmarVekMinimizedWindowID& window : windows) {
        // Goes through `setWindowObservation` and not a plain erase, so that the publication
        // learns of each target that disappears.
        setWindowObservation(std::nullopt, window);
    }
    refreshPending_.erase(pid);
    malformedApplications_.erase(pid);
}

ZelmarVekMinimizationDiagnostics::Impact ZelmarVekMinimizationAccessibility::impact(platform::Pid pid) const {
    ZelmarVekMinimizationDiagnostics::Impact counted;
    for (const auto& [window, observation] : windows_) {
        counted.retainedWindows += window.processIdentifier == pid ? 1 : 0;
    }
    for (const auto& [window, operation] : pendingOperations_) {
        counted.retainedOperations += window.processIdentifier == pid ? 1 : 0;
    }
    if (const auto application = applications_.find(pid); application != applications_.end()) {
        counted.pendingSubscriptions =
            static_cast<std::int64_t>(application->second.recovery.pendingSubscriptionCount());
    }
    return counted;
}

ZelmarVekMinimizationDiagnostics::Impact
ZelmarVekMinimizationAccessibility::removalImpact(const ZelmarVekMinimizedWindowID& window) const {
    // Counts for one window what `impact` counts for a process: each of the first two numbers is 0
    // or 1, and the third covers this window's registration alone. It must be called before the
    // window is dropped.
    ZelmarVekMinimizationDiagnostics::Impact counted{windows_.contains(window) ? 1 : 0,
                                                     pendingOperations_.contains(window) ? 1 : 0, 0};
    if (const auto application = applications_.find(window.processIdentifier); application != applications_.end()) {
        if (const ZelmarVekMinimizationAXRegistration* registration =
                application->second.recovery.registration(ZelmarVekMinimizationAXRecovery::Target::windowOf(window))) {
            counted.pendingSubscriptions = static_cast<std::int64_t>(registration->pending.size());
        }
    }
    return counted;
}

std::unique_ptr<ZelmarVekMinimizationDiagnostics>
ZelmarVekMinimizationAccessibility::makeDiagnostics(const ZelmarVekMinimizationApplication& application,
                                                    Uuid generation) const {
    // Captures the clock by reference and not the monitor, so the clock has to outlive the
    // diagnostics.
    return std::make_unique<ZelmarVekMinimizationDiagnostics>(application, generation,
                                                              [&clock = clock_] { return uptimeSeconds(clock); });
}

void ZelmarVekMinimizationAccessibility::setPendingOperation(const ZelmarVekMinimizedWindowID& window,
                                                             PendingOperation operation) {
    // An operation already stored for the window is replaced without its completion being called.
    // A caller that wants the earlier one answered ends it first.
    pendingOperations_.insert_or_assign(window, std::move(operation));
}

void ZelmarVekMinimizationAccessibility::endPendingOperation(const ZelmarVekMinimizedWindowID& window, bool outcome) {
    const auto found = pendingOperations_.find(window);
    if (found == pendingOperations_.end()) {
        return;
    }
    // The operation leaves the map before its completion runs. The completion then sees no pending
    // operation, may start a new one for the same window, and cannot be called twice, because a
    // second call for this window returns above.
    PendingOperation operation = std::move(found->second);
    pendingOperations_.erase(found);
    operation.deadline.cancel();
    if (std::function<void(bool)> completion = std::exchange(operation.completion, {})) {
        completion(outcome);
    }
}

void ZelmarVekMinimizationAccessibility::cancelPendingOperations() {
    std::vector<ZelmarVekMinimizedWindowID> operations;
    for (const auto& [window, operation] : pendingOperations_) {
        operations.push_back(window);
    }
    for (const ZelmarVekMinimizedWindowID& window : operations) {
        endPendingOperation(window, false);
    }
}

void ZelmarVekMinimizationAccessibility::forgetWindow(const ZelmarVekMinimizedWindowID& window) {
    if (const auto application = applications_.find(window.processIdentifier);
        application != applications_.end() && application->second.diagnostics) {
        // Counted before the two calls at the end, which remove what is being counted. Those calls
        // also run when the application is not tracked.
        const ZelmarVekMinimizationDiagnostics::Impact own = removalImpact(window);
        application->second.diagnostics->endWindow(
            window,
            ZelmarVekMinimizationDiagnostics::Kind::ended(ZelmarVekMinimizationDiagnostics::EndReason::windowRemoved),
            own);
    }
    setWindowObservation(std::nullopt, window);
    endPendingOperation(window, false);
}

void ZelmarVekMinimizationAccessibility::setWindowObservation(std::optional<WindowObservation> observation,
                                                              const ZelmarVekMinimizedWindowID& window) {
    const auto current = windows_.find(window);
    // Both targets are worked out before the map changes: the old one is a copy that survives the
    // replacement, and the new one must be read before `observation` is moved from. A window that
    // becomes minimized on no Space stays in the map but goes from a target to none.
    const std::optional<ZelmarVekMinimizationInputTarget> old =
        current == windows_.end() ? std::nullopt : current->second.inputTarget();
    const std::optional<ZelmarVekMinimizationInputTarget> updated =
        observation ? observation->inputTarget() : std::nullopt;
    publication_.note(old, updated);
    if (observation) {
        windows_.insert_or_assign(window, std::move(*observation));
    } else if (current != windows_.end()) {
        windows_.erase(current);
    }
}

void ZelmarVekMinimizationAccessibility::publishIfNeeded() {
    // While the updating flag is set nothing goes out, so many changes can be published together.
    // Whoever sets the flag has to clear it and call this again, or the noted changes stay unsent
    // until the next call.
    if (isUpdatingApplications_) {
        return;
    }
    std::vector<ZelmarVekMinimizationInputTarget> targets;
    targets.reserve(windows_.size());
    // Targets are collected in the order of an unordered map, so their positions carry no meaning.
    for (const auto& [window, observation] : windows_) {
        if (std::optional<ZelmarVekMinimizationInputTarget> target = observation.inputTarget()) {
            targets.push_back(std::move(*target));
        }
    }
    publication_.publish(std::move(targets), snapshotsChanged_, *inputTap_);
}

void ZelmarVekMinimizationAccessibility::reportCapabilityFailure(std::string_view message) {
    if (capabilityFailureReported_) {
        return;
    }
    // Set before any callback, so a failure reported from within one returns early. The flag is
    // not cleared in this file, which holds the report to one per monitor.
    capabilityFailureReported_ = true;
    // Interception ends before the client hears of the failure.
    inputTap_->stopIntercepting();
    log(message, LogLevel::error);
    if (capabilityFailed_) {
        capabilityFailed_(std::string(message));
    } else if (interceptionFailed_) {
        interceptionFailed_();
    }
}

void ZelmarVekMinimizationAccessibility::log(std::string_view message, LogLevel level) const {
    Loggers::windows.log(level, "Minimized-window Accessibility: %{public}s", std::string(message));
}

platform::AXError ZelmarVekMinimizationAccessibility::applyMessagingTimeout(const platform::AXElement& element,
                                                                            bool logsFailure, float seconds) {
    const platform::AXError result = accessibility_.setMessagingTimeout(element, seconds);
    // The error is returned in either case; `logsFailure` decides just whether it is also logged,
    // for callers that expect failures.
    if (result != platform::kAXErrorSuccess && logsFailure) {
        log("Setting AX messaging timeout to " + shortestDecimal(seconds) + " s failed, error " +
                std::to_string(result),
            LogLevel::error);
    }
    return result;
}

platform::AXError ZelmarVekMinimizationAccessibility::restoreObservationTimeout(const platform::AXElement& element) {
    return applyMessagingTimeout(element, true, observationTimeout);
}

bool ZelmarVekMinimizationAccessibility::identityBridge() const {
    if (accessibility_.hasWindowNumber()) {
        return true;
    }
    // The static flag is shared by all monitors and limits the log line alone; availability is
    // asked again on each call.
    static std::once_flag reported;
    std::call_once(reported, [] {
        Loggers::windows.error("Minimized-window identity bridge _AXUIElementGetWindow is unavailable");
    });
    return false;
}

} // namespace zelmar
