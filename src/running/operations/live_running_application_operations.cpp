/*
 * Builds the set of handlers that carry out activation, opening, hiding, termination and process
 * checks on the real platform. The factory moves the facilities into shared storage, and the
 * handlers capture that storage or single services from it, so they stay usable after the factory
 * returns. Activation tries a chain of routes and stops at the first that succeeds. Opening and
 * stopping are coroutines that hop to the main executor first; the remaining handlers answer
 * directly.
 */
#include "running/operations/live_running_application_operations.h"

#include "running/launch_services/process_manager_functions.h"

#include "foundation/logging/loggers.h"

#include <cerrno>
#include <csignal>

namespace zelmar {

namespace {

using platform::RunningApplicationRef;
using Facilities = LiveRunningApplicationOperationsFacilities;
using Pid = platform::Pid;

// Prefers the localized name, then the bundle identifier, then a fixed word, so a log line has a
// name even for a record that carries neither.
std::string logName(const platform::RunningApplication& application) {
    return application.localizedName.value_or(application.bundleIdentifier.value_or("unknown"));
}

// Brings the application to the front through the Process Manager; false when it is missing or refuses.
bool activateThroughProcessManager(ProcessManagerFunctions& functions, const platform::RunningApplication& application,
                                   bool bringAllWindowsForward) {
    const std::string name = logName(application);
    const Pid pid = application.processIdentifier;
    const ProcessManagerFunctions::ProcessManager* processManager = functions.processManager();
    if (!processManager) {
        Loggers::items.error("Could not resolve Process Manager activation functions for running application "
                             "%{public}s with pid %{public}d. Falling back to AppKit activation",
                             name, pid);
        return false;
    }
    platform::private_pm::ProcessSerialNumber serialNumber;
    // The activation call takes a serial number and not a pid, so the pid is translated first.
    // Zero means success for both calls, and any other status hands over to the caller's fallback.
    if (const std::int32_t status = processManager->getProcessForPID(pid, serialNumber); status != 0) {
        Loggers::items.error("Failed to get the ProcessSerialNumber for running application %{public}s with pid "
                             "%{public}d, status: %{public}d. Falling back to AppKit activation",
                             name, pid, status);
        return false;
    }
    // The flag is the inverse of the parameter: bringing all windows forward passes 0, bringing
    // only the front window passes 1.
    const std::uint32_t frontWindowOnly = bringAllWindowsForward ? 0 : 1;
    const std::int32_t status = processManager->setFrontProcessWithOptions(serialNumber, frontWindowOnly);
    if (status != 0) {
        Loggers::items.error("Failed to activate running application %{public}s with pid %{public}d through "
                             "SetFrontProcessWithOptions, bringing all windows forward: %{bool,public}d, status: "
                             "%{public}d. Falling back to AppKit activation",
                             name, pid, bringAllWindowsForward, status);
        return false;
    }
    return true;
}

// Tries the Process Manager first and AppKit second, and answers true as soon as one accepts. A
// null application is refused before any step dereferences it.
bool activate(const Facilities& facilities, ProcessManagerFunctions& functions,
              const RunningApplicationRef& application, bool bringAllWindowsForward) {
    if (!application) {
        return false;
    }
    // Without a way to recognise this process, the target is treated as another application and
    // activation is yielded to it. Yielding comes before both attempts, since it lets the target
    // take activation from this process.
    if (!facilities.isCurrentApplication || !facilities.isCurrentApplication(*application)) {
        if (facilities.yieldActivationToApplication) {
            facilities.yieldActivationToApplication(application);
        }
    }
    if (activateThroughProcessManager(functions, *application, bringAllWindowsForward)) {
        return true;
    }
    const auto options =
        bringAllWindowsForward ? platform::ActivationOptions::allWindows : platform::ActivationOptions::none;
    if (facilities.runningApplications->activate(application, options)) {
        return true;
    }
    Loggers::items.error("Failed to activate running application %{public}s with pid %{public}d through AppKit, "
                         "bringing all windows forward: %{bool,public}d",
                         logName(*application), application->processIdentifier, bringAllWindowsForward);
    return false;
}

// Needs both function sets and a serial number for the pid. A missing piece answers false, so
// false means "not known to be unresponsive" and not proof that the application responds.
bool isUnresponsive(ProcessManagerFunctions& functions, Pid pid) {
    const ProcessManagerFunctions::ProcessManager* processManager = functions.processManager();
    const ProcessManagerFunctions::WindowServer* windowServer = functions.windowServer();
    if (!processManager || !windowServer) {
        return false;
    }
    platform::private_pm::ProcessSerialNumber serialNumber;
    if (processManager->getProcessForPID(pid, serialNumber) != 0) {
        return false;
    }
    return windowServer->eventIsAppUnresponsive(windowServer->mainConnectionID(), serialNumber);
}

// The workspace and the URL are taken by value because the coroutine suspends before it uses them;
// the executor is only referenced and must outlive the task.
Task<Expected<RunningApplicationRef, Error>> openOnMain(Executor& mainExecutor,
                                                        std::shared_ptr<platform::Workspace> workspace, Url url) {
    co_await resumeOn(mainExecutor);
    platform::ApplicationOpenOptions options;
    options.activates = true;
    // With substitution allowed, the application that is answered may be an already running one
    // from another location than the URL.
    options.allowsRunningApplicationSubstitution = true;
    co_return co_await workspace->openApplication(std::move(url), options);
}

Task<Expected<void, Error>> stopOnMain(Executor& mainExecutor,
                                       std::function<Task<Expected<void, Error>>(RunningApplicationDescriptor)> stop,
                                       RunningApplicationDescriptor descriptor) {
    co_await resumeOn(mainExecutor);
    // An empty function cannot be called, so a missing stop facility becomes an
    // unsupported-feature error, found only after the hop to the main executor.
    if (!stop) {
        co_return unexpected(Error::cocoa(CocoaError::featureUnsupported));
    }
    co_return co_await stop(std::move(descriptor));
}

// Signal 0 delivers nothing and only tests whether the process could be signalled. Success gives
// true, EPERM gives true because the process is there but belongs to someone else, and ESRCH gives
// false. An error outside the POSIX domain also counts as existing, so doubt never reports a
// process as gone.
bool processExists(platform::ProcessControl& control, Pid pid) {
    const Expected<void, Error> answer = control.kill(pid, 0);
    return answer || answer.error().domain != ErrorDomain::posix || answer.error().code != ESRCH;
}

RunningApplicationOperations::ApplicationReference referenceTo(const platform::RunningApplication& application) {
    return {application.bundleIdentifier, application.processIdentifier};
}

void addApplicationHandlers(RunningApplicationOperations& operations, const std::shared_ptr<Facilities>& shared) {
    // Captured on its own, so these handlers share ownership of the running-applications service
    // without holding the other facilities.
    const auto running = shared->runningApplications;
    operations.terminateHandler = [running](const RunningApplicationRef& application) {
        return running->terminate(application);
    };
    operations.forceTerminateHandler = [running](const RunningApplicationRef& application) {
        return running->forceTerminate(application);
    };
    // A null record counts as terminated, so callers may ask without checking for null first.
    operations.isTerminatedHandler = [](const RunningApplicationRef& application) {
        return !application || application->isTerminated;
    };
    operations.frontmostApplicationHandler = [running] {
        const RunningApplicationRef frontmost = running->frontmostApplication();
        return frontmost ? std::optional(referenceTo(*frontmost)) : std::nullopt;
    };
    operations.regularApplicationsHandler = [running] {
        std::vector<RunningApplicationOperations::ApplicationReference> references;
        for (const RunningApplicationRef& application : running->runningApplications()) {
            // Leaves out accessory and background applications, as well as regular ones that have
            // ended but are still listed.
            if (application->activationPolicy == platform::ActivationPolicy::regular && !application->isTerminated) {
                references.push_back(referenceTo(*application));
            }
        }
        return references;
    };
    operations.hideHandler = [running](Pid pid) {
        // Hiding works on a record, so the pid is looked up at call time; a pid with no record
        // answers false.
        const RunningApplicationRef application = running->runningApplication(pid);
        return application && running->hide(application);
    };
}

void addProcessHandlers(RunningApplicationOperations& operations, const std::shared_ptr<Facilities>& shared) {
    const auto control = shared->processControl;
    // Only success or failure is passed on. The reason for a failed kill is dropped here, which is
    // why `sendSIGKILL` asks the existence handler afterwards.
    operations.sendSIGKILLHandler = [control](Pid pid) { return control->kill(pid, SIGKILL).has_value(); };
    operations.processExistsHandler = [control](Pid pid) { return processExists(*control, pid); };
}

} // namespace

RunningApplicationOperations makeLiveRunningApplicationOperations(Facilities facilities) {
    const auto shared = std::make_shared<Facilities>(std::move(facilities));
    // One instance serves both activation and the responsiveness probe, and lives as long as
    // either handler does.
    const auto functions = std::make_shared<ProcessManagerFunctions>(shared->privateApplicationServices);
    RunningApplicationOperations operations;
    operations.supportsTermination = true;
    operations.activateHandler = [shared, functions](const RunningApplicationRef& application, bool allWindows) {
        return activate(*shared, *functions, application, allWindows);
    };
    operations.openApplicationHandler = [shared](Url url) {
        // The executor pointer is dereferenced without a check, here and in the stop handler, so
        // the facilities must carry a real one although the field defaults to null.
        return openOnMain(*shared->mainExecutor, shared->workspace, std::move(url));
    };
    operations.isUnresponsiveHandler = [functions](Pid pid) { return isUnresponsive(*functions, pid); };
    operations.stopRunningInBackgroundHandler = [shared](RunningApplicationDescriptor descriptor) {
        return stopOnMain(*shared->mainExecutor, shared->stopRunningInBackground, std::move(descriptor));
    };
    // This is the wait `forceQuitWithEscalation` makes between the force quit and the kill: an
    // application that ends within five seconds gets no SIGKILL.
    operations.forceQuitEscalationDelay = std::chrono::seconds(5);
    addApplicationHandlers(operations, shared);
    addProcessHandlers(operations, shared);
    return operations;
}

} // namespace zelmar
