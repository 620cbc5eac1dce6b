/*
 * Carries out what a click or command asks of a running application, from activating, reopening,
 * hiding or revealing it to quitting it, and opens or stops background applications. Work is
 * either done at once through environment_.operations or spawned on the main executor, so an empty
 * Pending means that nothing is left to wait for. With a live process the action addresses that
 * process; without one, the logical path works from the descriptor, its bundle URL and whatever
 * AppKit record remains. Coroutines get copies of the operations and at most a weak pointer to the
 * object, so waiting does not keep it alive.
 */
#include "central/actions/running_application_actions.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/coding/raw_value.h"
#include "foundation/logging/loggers.h"

#include <string_view>

namespace zelmar {

namespace {

using Action = RunningApplicationClickAction;

std::string actionName(Action action) {
    return std::string(rawValue(action));
}

const char* verb(RunningApplicationTerminationAction action) {
    return action == RunningApplicationTerminationAction::quit ? "terminate" : "force terminate";
}

// Prefers the URL recorded in the descriptor and falls back to the bundle path of the AppKit
// record, so a descriptor without a URL can still be reopened or revealed while a record exists.
// Empty when neither knows the bundle.
std::optional<Url> bundleURLOf(const RunningApplicationDescriptor& descriptor,
                               const platform::RunningApplicationRef& application) {
    if (descriptor.bundleURL) {
        return descriptor.bundleURL;
    }
    if (application && application->bundlePath) {
        return Url::fileURL(application->bundlePath->string());
    }
    return std::nullopt;
}

// Both tests are needed, because a record can exist without a process; AppKit then reports the
// identifier -1. Code that addresses a process by its number relies on this check.
bool hasLiveProcess(const platform::RunningApplicationRef& application) {
    return application && application->processIdentifier > 0;
}

} // namespace

// Command is tested before Shift, so Command-Shift runs the Command action. Option has no say
// here: handleClick treats it as an addition, so Option-Shift still selects the Shift action.
RunningApplicationClickAction runningApplicationClickActionFor(const PaletteConfiguration& configuration,
                                                               std::uint64_t modifierFlags) {
    if (modifierFlags & modifier_flags::command) {
        return configuration.runningApplicationCommandClickAction;
    }
    if (modifierFlags & modifier_flags::shift) {
        return configuration.runningApplicationShiftClickAction;
    }
    return configuration.runningApplicationClickAction;
}

// The pid is the one recorded in the descriptor and can differ from that of the live record, which
// is why it is labelled so. The serial number is written high part first: parts 0 and 4660 read
// "ASN 0:4660".
std::string describeRunningApplication(const RunningApplicationDescriptor& descriptor) {
    std::string text = descriptor.localizedName + ", bundle " + descriptor.id.bundleIdentifier.value_or("unknown") +
                       ", recorded pid " + std::to_string(descriptor.id.processIdentifier) + ", ASN ";
    if (const auto& serial = descriptor.id.applicationSerialNumber) {
        text += std::to_string(serial->highPart) + ":" + std::to_string(serial->lowPart);
    } else {
        text += "none";
    }
    return text;
}

// Instances are created under a shared_ptr because startReopen passes on weak_from_this(). For an
// object without such an owner that pointer is empty, and reopen would end at once.
std::shared_ptr<RunningApplicationActions> RunningApplicationActions::create(Environment environment) {
    return std::make_shared<RunningApplicationActions>(Private{}, std::move(environment));
}

RunningApplicationActions::RunningApplicationActions(Private, Environment environment)
    : environment_(std::move(environment)) {}

// Runs the click in a fixed order: find the process, report the activation, hide other
// applications for Option, then perform the action. onActionFinished is called in every case that
// returns normally, at once when the action leaves nothing pending.
RunningApplicationActions::Pending
RunningApplicationActions::handleClick(const PaletteConfiguration& configuration,
                                       const RunningApplicationDescriptor& descriptor, std::uint64_t modifierFlags,
                                       std::function<void()> onActionFinished) {
    // Looked up anew for each click, since the descriptor is only a recording and the process may
    // have ended since. A null result is allowed and leads to the logical path.
    const Application application = environment_.liveApplication(descriptor);
    const Action action = runningApplicationClickActionFor(configuration, modifierFlags);
    if (onAppActivationHandled) {
        onAppActivationHandled();
    }
    // Option adds to the click instead of replacing its action. Option-Command first hides what
    // the Option setting selects and then runs the Command action.
    if (modifierFlags & modifier_flags::option) {
        hideApplicationsBeforeClick(configuration.runningApplicationOptionModifierAction, descriptor.id);
    }
    return finishAfter(performRunningApplicationAction(action, application, descriptor), std::move(onActionFinished));
}

// Returns the handle of the action itself, not of the task that waits for it, so the caller keeps
// hold of the real work.
RunningApplicationActions::Pending RunningApplicationActions::finishAfter(Pending pending,
                                                                          std::function<void()> finished) {
    if (!finished) {
        return pending;
    }
    // With nothing pending the callback runs before this method returns, so the caller of
    // handleClick must be ready for it during the call.
    if (!pending) {
        finished();
        return pending;
    }
    // A static function with parameters, not a lambda with captures: captures live in the closure
    // object, which would be gone when the coroutine resumes, while parameters are moved into the
    // coroutine's frame.
    struct Join {
        static Task<void> run(TaskHandle<void> action, std::function<void()> finished) {
            // Cancellation counts as an end like any other. Swallowing the exception here is what
            // lets the callback still run.
            try {
                co_await action;
            } catch (const CancellationError&) {
            }
            finished();
        }
    };
    spawn(*environment_.mainExecutor, Join::run(*pending, std::move(finished)));
    return pending;
}

// Acts on the live process where there is one. A handle comes back only when a reopen was started;
// the other actions are complete on return.
RunningApplicationActions::Pending
RunningApplicationActions::performRunningApplicationAction(Action action, const Application& application,
                                                           const RunningApplicationDescriptor& descriptor) {
    // A record whose pid is -1 takes this branch too. Action::activate then becomes a reopen by
    // bundle URL, while Action::hide is logged and dropped.
    if (!hasLiveProcess(application)) {
        Loggers::items.notice("Running application action %{public}s has no verified live process for %{public}s, "
                              "AppKit record %{bool,public}d, current PID %{public}d. Using its logical application "
                              "action",
                              actionName(action), describeRunningApplication(descriptor), application != nullptr,
                              application ? application->processIdentifier : -1);
        return performLogicalApplicationAction(action, application, descriptor);
    }
    switch (action) {
    case Action::showAllWindows:
        // Activation is tried first, and only a refusal leads to a reopen, which brings all
        // windows forward itself once the opened process is live.
        if (activateRunningApplication(application, descriptor, true)) {
            return std::nullopt;
        }
        return startReopen(application, descriptor, true);
    case Action::activate:
        // The result is dropped on purpose of this action's narrower meaning: a refusal is logged
        // by the callee but, unlike showAllWindows, does not lead to a reopen.
        activateRunningApplication(application, descriptor, false);
        return std::nullopt;
    case Action::reopen:
        return startReopen(application, descriptor, false);
    case Action::reopenAndShowAll:
        return startReopen(application, descriptor, true);
    case Action::hide:
        if (!environment_.operations.hideProcess(application->processIdentifier)) {
            Loggers::items.error("Failed to hide running application %{public}s with pid %{public}d",
                                 descriptor.localizedName, descriptor.id.processIdentifier);
        }
        return std::nullopt;
    case Action::revealInFinder:
        // A missing bundle URL passes without a log entry here; the logical path asks for one.
        reveal(application, descriptor, false);
        return std::nullopt;
    case Action::quit:
    case Action::hidePrevious:
    case Action::hideOthers:
        // These need no live process: with a record, both paths do the same.
        return performLogicalApplicationAction(action, application, descriptor);
    }
    return std::nullopt;
}

// The application may be null here, so each case must either cope with that or test it. Activating
// turns into reopening, hiding is refused, and quitting needs at least the AppKit record.
RunningApplicationActions::Pending
RunningApplicationActions::performLogicalApplicationAction(Action action, const Application& application,
                                                           const RunningApplicationDescriptor& descriptor) {
    switch (action) {
    // Without a process there are no windows to bring forward yet, so showing all windows and
    // reopening with all windows come to the same thing. The next pair of cases merges for the
    // same reason.
    case Action::showAllWindows:
    case Action::reopenAndShowAll:
        return startReopen(application, descriptor, true);
    case Action::activate:
    case Action::reopen:
        return startReopen(application, descriptor, false);
    case Action::hide:
        Loggers::items.error("Cannot hide %{public}s because it has no verified live process",
                             describeRunningApplication(descriptor));
        return std::nullopt;
    case Action::revealInFinder:
        reveal(application, descriptor, true);
        return std::nullopt;
    case Action::quit:
        // performTermination reads the record without testing it, so null has to stop here. A
        // record without a live pid goes through, since a plain quit does not check the number.
        if (!application) {
            Loggers::items.error("Cannot quit %{public}s because its AppKit record is unavailable",
                                 describeRunningApplication(descriptor));
            return std::nullopt;
        }
        return performTermination(RunningApplicationTerminationAction::quit, application, descriptor);
    case Action::hidePrevious:
    case Action::hideOthers:
        // Passes on the click's own action, not the Option setting, so the choice of processes to
        // hide follows what was clicked.
        hideApplicationsBeforeClick(action, descriptor.id);
        return std::nullopt;
    }
    return std::nullopt;
}

// Expects a live process; the callers test hasLiveProcess first. The result lets showAllWindows
// fall back to a reopen, and the logged pid is the recorded one.
bool RunningApplicationActions::activateRunningApplication(const Application& application,
                                                           const RunningApplicationDescriptor& descriptor,
                                                           bool allWindows) {
    const bool activated = environment_.operations.activateByProcessIdentifier(application, allWindows);
    if (!activated) {
        Loggers::items.error("Failed to activate running application %{public}s with pid %{public}d, bringing all "
                             "windows forward: %{bool,public}d",
                             descriptor.localizedName, descriptor.id.processIdentifier, allWindows);
    }
    return activated;
}

// Goes through all selected processes even when some cannot be hidden; each failure is logged and
// does not hold up the click.
void RunningApplicationActions::hideApplicationsBeforeClick(Action action, const RunningApplicationIdentity& clicked) {
    const RunningApplicationOperations::ApplicationReference target{clicked.bundleIdentifier,
                                                                    clicked.processIdentifier};
    for (const platform::Pid pid : environment_.operations.processIdentifiersToHide(action, target)) {
        bool hidden = false;
        // Numbers below 1 do not name a single process and are kept from hideHandler. Such a pid
        // is logged twice: here with the reason, and below with the action and the clicked pid.
        if (pid < 1) {
            Loggers::items.error("Cannot hide an application through process operations with pid %{public}d", pid);
        } else {
            hidden = environment_.operations.hideHandler(pid);
        }
        if (!hidden) {
            Loggers::items.error(
                "Failed to perform %{public}s by hiding running application with pid %{public}d before clicking pid "
                "%{public}d",
                actionName(action), pid, clicked.processIdentifier);
        }
    }
}

// Works with a null application as long as the descriptor has a URL. logsRefusal decides only
// whether a missing URL is logged.
void RunningApplicationActions::reveal(const Application& application, const RunningApplicationDescriptor& descriptor,
                                       bool logsRefusal) {
    const std::optional<Url> url = bundleURLOf(descriptor, application);
    if (!url) {
        if (logsRefusal) {
            Loggers::items.error("Cannot reveal %{public}s because its bundle URL is unavailable",
                                 describeRunningApplication(descriptor));
        }
        return;
    }
    if (environment_.revealInFinder) {
        environment_.revealInFinder(*url);
    }
}

// Reports the activation only after the record was found, so a refused command is not reported as
// handled. handleClick differs: it reports before it knows whether the action can be done.
RunningApplicationActions::Pending
RunningApplicationActions::terminateRunningApplication(RunningApplicationTerminationAction action,
                                                       const RunningApplicationDescriptor& descriptor) {
    const Application application = environment_.liveApplication(descriptor);
    if (!application) {
        Loggers::items.error("Cannot %{public}s %{public}s because its AppKit record is unavailable", verb(action),
                             describeRunningApplication(descriptor));
        return std::nullopt;
    }
    if (onAppActivationHandled) {
        onAppActivationHandled();
    }
    return performTermination(action, application, descriptor);
}

// Needs a non-null application, which both callers ensure. A quit sends one request and returns
// nothing to wait for; a force quit also returns the task that escalates after the grace period.
RunningApplicationActions::Pending
RunningApplicationActions::performTermination(RunningApplicationTerminationAction action,
                                              const Application& application,
                                              const RunningApplicationDescriptor& descriptor) {
    const RunningApplicationOperations& operations = environment_.operations;
    if (!operations.supportsTermination) {
        return std::nullopt;
    }
    // Taken before the request is sent, because the escalation later compares the record with this
    // number to tell whether it still stands for the same process.
    const platform::Pid pid = application->processIdentifier;
    const bool forceQuit = action == RunningApplicationTerminationAction::forceQuit;
    if (forceQuit) {
        // Only a force quit can end in a signal to a bare number, hence the test. For the system's
        // kill call, 0 means the caller's own process group and -1 every process the caller may
        // signal.
        if (pid < 1) {
            Loggers::items.notice("Ignoring Force Quit for application %{public}s because it has no live process",
                                  descriptor.localizedName);
            return std::nullopt;
        }
        Loggers::items.debug("Force quitting running application %{public}s with pid %{public}d",
                             descriptor.localizedName, descriptor.id.processIdentifier);
    }
    if (!operations.terminate(application, action)) {
        Loggers::items.error("Failed to %{public}s running application %{public}s with pid %{public}d", verb(action),
                             descriptor.localizedName, descriptor.id.processIdentifier);
    }
    if (!forceQuit) {
        return std::nullopt;
    }
    // Also after a refused request: a process that ignores it is killed once the grace period ends.
    return spawn(*environment_.mainExecutor, escalateAfterGracePeriod(weak_from_this(), operations, application, pid,
                                                                      descriptor.localizedName, environment_.clock));
}

// Second stage of a force quit: waits out the grace period and then kills the process if it is
// still the same one. It works on its own copies of the operations, pid and name, but clock is not
// owned and has to outlive the wait.
Task<void> RunningApplicationActions::escalateAfterGracePeriod(std::weak_ptr<RunningApplicationActions>,
                                                               RunningApplicationOperations operations,
                                                               Application application, platform::Pid processIdentifier,
                                                               std::string localizedName, Clock* clock) {
    try {
        // The deadline is fixed when the coroutine starts. With a clock reading of 100 s and a
        // delay of, say, 5 s, it wakes at 105 s.
        co_await sleepUntil(*clock, clock->continuousNow() + operations.forceQuitEscalationDelay);
    } catch (const CancellationError&) {
        // Cancelling during the grace period calls off the kill; the termination request already
        // sent is not taken back.
        co_return;
    }
    // A record that ended, or that now stands for another process, is left alone: the number may
    // have been reused.
    if (operations.isTerminatedHandler(application) || application->processIdentifier != processIdentifier) {
        co_return;
    }
    Loggers::items.debug(
        "Running application %{public}s with pid %{public}d is still running after the Force Quit grace period, "
        "sending SIGKILL",
        localizedName, processIdentifier);
    // Only the outcome failed is logged; the others end the run without an entry.
    if (operations.sendSIGKILL(processIdentifier) == RunningApplicationOperations::SIGKILLOutcome::failed) {
        Loggers::items.error("Failed to send SIGKILL to running application %{public}s with pid %{public}d",
                             localizedName, processIdentifier);
    }
}

RunningApplicationActions::Pending
RunningApplicationActions::startReopen(const Application& application, const RunningApplicationDescriptor& descriptor,
                                       bool allWindows) {
    return spawn(*environment_.mainExecutor, reopen(weak_from_this(), application, descriptor, allWindows));
}

// Opens the application at its bundle URL and, when that fails, falls back to activating the
// process known from the click. Parameters are taken by value because the caller's references may
// be gone when the coroutine resumes.
Task<void> RunningApplicationActions::reopen(std::weak_ptr<RunningApplicationActions> weak, Application application,
                                             RunningApplicationDescriptor descriptor, bool allWindows) {
    std::shared_ptr<RunningApplicationActions> self = weak.lock();
    if (!self) {
        co_return;
    }
    const std::optional<Url> url = bundleURLOf(descriptor, application);
    if (!url) {
        Loggers::items.error("Cannot reopen %{public}s because its bundle URL is unavailable",
                             describeRunningApplication(descriptor));
        // Without a URL nothing can be opened, but a process that is still running can at least be
        // brought forward.
        if (hasLiveProcess(application)) {
            self->activateRunningApplication(application, descriptor, allWindows);
        }
        co_return;
    }
    // The copied operations stay usable if the object is destroyed during the launch, and
    // releasing self keeps a slow launch from holding the object alive.
    const RunningApplicationOperations operations = self->environment_.operations;
    self.reset();
    const std::optional<Application> opened = co_await openApplication(operations, *url, descriptor, "reopen");
    // Locked again because the object may have gone during the wait. The application may then be
    // open, but its windows are not activated.
    self = weak.lock();
    if (!self) {
        co_return;
    }
    if (opened) {
        // Uses the record the open returned, since a relaunch gives a new process: with an old pid
        // of -1 and a new one of 731, the activation goes to 731. The returned record can itself
        // be null or without a process, hence the test.
        if (allWindows && hasLiveProcess(*opened)) {
            self->activateRunningApplication(*opened, descriptor, true);
        }
        co_return;
    }
    // The open failed, so the record from the click is all that is left. Its pid is read only now,
    // after the wait, and a record without a process is skipped.
    if (hasLiveProcess(application)) {
        self->activateRunningApplication(application, descriptor, allWindows);
    }
}

// Turns a failure into a log entry and an empty optional. An engaged result means only that the
// open succeeded; the record inside may still be null. verb serves the log text alone.
Task<std::optional<RunningApplicationActions::Application>>
RunningApplicationActions::openApplication(RunningApplicationOperations operations, Url url,
                                           RunningApplicationDescriptor descriptor, std::string verb) {
    Expected<Application, Error> opened = co_await operations.openApplicationHandler(url);
    if (!opened) {
        Loggers::items.error("Failed to %{public}s %{public}s at %{public}s: %{public}@", verb,
                             describeRunningApplication(descriptor), url.path(), opened.error());
        co_return std::nullopt;
    }
    co_return *opened;
}

// Both refusals come before onAppActivationHandled, so a refused call leaves nothing behind but
// its log entry.
RunningApplicationActions::Pending
RunningApplicationActions::openBackgroundApplication(const RunningApplicationDescriptor& descriptor) {
    if (!descriptor.isRunningInBackground) {
        Loggers::items.error("Refused to open running application %{public}s as a background application because its "
                             "descriptor is not marked as running in background",
                             descriptor.localizedName);
        return std::nullopt;
    }
    // No AppKit record is looked up on this path, so there is no fallback through bundleURLOf and
    // the descriptor must bring the URL itself.
    if (!descriptor.bundleURL) {
        Loggers::items.error("Failed to open background application %{public}s with pid %{public}d because "
                             "LaunchServices provided no bundle URL",
                             descriptor.localizedName, descriptor.id.processIdentifier);
        return std::nullopt;
    }
    if (onAppActivationHandled) {
        onAppActivationHandled();
    }
    return spawn(*environment_.mainExecutor,
                 openInBackground(environment_.operations, *descriptor.bundleURL, descriptor));
}

// Drops the result, because openApplication has already logged a failure and no window is brought
// forward for a background application. Wrapping it in a Task<void> also gives the handle type
// that Pending holds.
Task<void> RunningApplicationActions::openInBackground(RunningApplicationOperations operations, Url url,
                                                       RunningApplicationDescriptor descriptor) {
    co_await openApplication(std::move(operations), std::move(url), std::move(descriptor), "open");
}

RunningApplicationActions::Pending
RunningApplicationActions::stopBackgroundApplication(const RunningApplicationDescriptor& descriptor) {
    if (!descriptor.isRunningInBackground) {
        Loggers::items.error("Refused to stop running application %{public}s as a background application because its "
                             "descriptor is not marked as running in background",
                             descriptor.localizedName);
        return std::nullopt;
    }
    // Stopping goes by the serial number instead of the bundle URL. The check must stay ahead of
    // the spawn, because stopInBackground dereferences the number when it logs a failure.
    if (!descriptor.id.applicationSerialNumber) {
        Loggers::items.error("Failed to stop background application %{public}s with pid %{public}d because "
                             "LaunchServices provided no ASN",
                             descriptor.localizedName, descriptor.id.processIdentifier);
        return std::nullopt;
    }
    if (onAppActivationHandled) {
        onAppActivationHandled();
    }
    return spawn(*environment_.mainExecutor, stopInBackground(environment_.operations, descriptor));
}

// Waits for the stop and sorts its end: success is silent, a cancelled wait is a debug entry, and
// other failures are logged as errors.
Task<void> RunningApplicationActions::stopInBackground(RunningApplicationOperations operations,
                                                       RunningApplicationDescriptor descriptor) {
    Expected<void, Error> stopped;
    // A thrown cancellation becomes an error value, so the tests below cover thrown and returned
    // errors alike.
    try {
        stopped = co_await operations.stopRunningInBackground(descriptor);
    } catch (const CancellationError&) {
        stopped = unexpected(Error::cancelled());
    }
    if (stopped) {
        co_return;
    }
    // An error of the task domain is taken as a cancelled wait, not a failed stop, and is kept out
    // of the error log.
    if (stopped.error().domain == ErrorDomain::task) {
        Loggers::items.debug("Cancelled waiting to stop background application %{public}s", descriptor.localizedName);
        co_return;
    }
    // Relies on stopBackgroundApplication having refused descriptors without a serial number; any
    // new caller has to check this as well.
    const RunningApplicationSerialNumber serial = *descriptor.id.applicationSerialNumber;
    Loggers::items.error("Could not stop background application %{public}s, ASN %{public}u:%{public}u: %{public}@",
                         descriptor.localizedName, serial.highPart, serial.lowPart, stopped.error());
}

} // namespace zelmar
