#pragma once

// RunningApplicationOperations: everything the system does to the process of another application,
// as one value of replaceable functions, so that every system call can be stood in for.
//
// - A plain value; copies behave alike. A default-built value refuses everything (handlers answer
//   false, nothing or failure) and supports termination; the composition root builds the live one
//   (live_running_application_operations.h) and tests replace single handlers.
// - The operations guard the handlers: a process identifier not greater than 0 is refused with a
//   logged error before any handler is called, because on a real system such identifiers name
//   process groups or every process, and a kill sent there would reach far more than the target.
// - Callers also use three fields directly: `openApplicationHandler`, `isUnresponsiveHandler` for an
//   application with a live process, and `isTerminatedHandler` with `forceQuitEscalationDelay`
//   (force_quit_escalation.h).
// Main thread only.

#include "model/applications/running_application_descriptor.h"
#include "model/placement/running_application_behavior.h"
#include "platform/apps/running_applications.h"
#include "platform/identifiers.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {

enum class RunningApplicationTerminationAction { quit, forceQuit };

struct RunningApplicationOperations {
    using Pid = platform::Pid;
    using Application = platform::RunningApplicationRef;

    // An application as the hide targets compare it: by process, else by bundle identifier.
    struct ApplicationReference {
        std::optional<std::string> bundleIdentifier;
        Pid processIdentifier = -1;

        bool operator==(const ApplicationReference&) const = default;

        // Whether the application (bundle identifier, process identifier) is this one: the same positive
        // process identifier, else both bundle identifiers present and equal, exactly or lowercased.
        bool matches(const std::optional<std::string>& otherBundleIdentifier, Pid otherProcessIdentifier) const;
    };

    enum class SIGKILLOutcome { sent, noSuchProcess, failed };

    bool supportsTermination = true;
    std::function<bool(const Application&, bool bringAllWindowsForward)> activateHandler = [](const Application&,
                                                                                              bool) { return false; };
    std::function<Task<Expected<Application, Error>>(Url)> openApplicationHandler = refuseOpen;
    std::function<bool(Pid)> isUnresponsiveHandler = [](Pid) { return false; };
    std::function<bool(const Application&)> terminateHandler = [](const Application&) { return false; };
    std::function<bool(const Application&)> forceTerminateHandler = [](const Application&) { return false; };
    std::function<Task<Expected<void, Error>>(RunningApplicationDescriptor)> stopRunningInBackgroundHandler =
        refuseStop;
    Duration forceQuitEscalationDelay = std::chrono::seconds(5);
    std::function<bool(const Application&)> isTerminatedHandler = [](const Application& application) {
        return !application || application->isTerminated;
    };
    std::function<bool(Pid)> sendSIGKILLHandler = [](Pid) { return false; };
    std::function<bool(Pid)> processExistsHandler = [](Pid) { return true; };
    std::function<std::optional<ApplicationReference>()> frontmostApplicationHandler = [] {
        return std::optional<ApplicationReference>();
    };
    std::function<std::vector<ApplicationReference>()> regularApplicationsHandler = [] {
        return std::vector<ApplicationReference>();
    };
    std::function<bool(Pid)> hideHandler = [](Pid) { return false; };

    // `activateHandler` for an application with a positive process identifier; otherwise logs and
    // answers false.
    bool activateByProcessIdentifier(const Application& application, bool bringAllWindowsForward) const;
    // `hideHandler` for a positive process identifier; otherwise logs and answers false.
    bool hideProcess(Pid processIdentifier) const;
    // The processes that `hidePrevious` and `hideOthers` hide for the clicked `target`; empty for
    // every other action. Each is to be hidden through `hideProcess`.
    std::vector<Pid> processIdentifiersToHide(RunningApplicationClickAction action,
                                              const ApplicationReference& target) const;
    // Quits or force-quits; false when termination is unsupported or the request was not sent.
    bool terminate(const Application& application, RunningApplicationTerminationAction action) const;
    // Kills a positive process identifier; `noSuchProcess` when it failed because the process is gone.
    SIGKILLOutcome sendSIGKILL(Pid processIdentifier) const;
    // Awaits `stopRunningInBackgroundHandler`, or fails with the Cocoa error `featureUnsupported` when
    // termination is unsupported.
    Task<Expected<void, Error>> stopRunningInBackground(RunningApplicationDescriptor descriptor) const {
        return stopInBackground(*this, std::move(descriptor));
    }

private:
    // A coroutine over a copy, so that the task never reaches back into a value that may be gone.
    static Task<Expected<void, Error>> stopInBackground(RunningApplicationOperations operations,
                                                        RunningApplicationDescriptor descriptor);
    static Task<Expected<Application, Error>> refuseOpen(Url url);
    static Task<Expected<void, Error>> refuseStop(RunningApplicationDescriptor descriptor);
};

} // namespace zelmar
