/*
 * Puts the shared rules in front of replaceable handlers: each operation checks its pid or the
 * termination switch first, and only then calls the handler that does the work. Choosing what to
 * hide is separate from hiding, so a caller gets a list of pids and passes them on one at a time.
 * Failures come back as false, an outcome or an error value, and refusals for a nonpositive pid
 * are logged.
 */
#include "running/operations/running_application_operations.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/text.h"

#include <algorithm>

namespace zelmar {

namespace {

using Pid = RunningApplicationOperations::Pid;
using ApplicationReference = RunningApplicationOperations::ApplicationReference;

// Two missing identifiers do not match, or all applications without one would count as the same.
// Case is ignored: "com.example.App" equals "com.example.app". The exact comparison comes first
// and spares the lowercased copies in the common case.
bool sameBundleIdentifier(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && (*a == *b || lowercased(*a) == lowercased(*b));
}

// Answers at most one pid. It reads the frontmost application at the moment of the call, so it has
// to be asked before the target is activated; afterwards the target itself is in front and the
// list is empty.
std::vector<Pid> previousToHide(const RunningApplicationOperations& operations, const ApplicationReference& target) {
    const std::optional<ApplicationReference> frontmost = operations.frontmostApplicationHandler();
    if (!frontmost || frontmost->processIdentifier <= 0 ||
        target.matches(frontmost->bundleIdentifier, frontmost->processIdentifier)) {
        return {};
    }
    return {frontmost->processIdentifier};
}

std::vector<Pid> othersToHide(const RunningApplicationOperations& operations, const ApplicationReference& target) {
    std::vector<Pid> hidden;
    for (const ApplicationReference& reference : operations.regularApplicationsHandler()) {
        const Pid pid = reference.processIdentifier;
        // For a target with pid 10 and bundle "a", the references (10, a), (11, A), (12, b), (12,
        // b), (-1, c) leave only 12: the first is the target, the second shares its bundle, the
        // fourth is a duplicate and the last has no usable pid.
        if (pid <= 0 || pid == target.processIdentifier ||
            sameBundleIdentifier(reference.bundleIdentifier, target.bundleIdentifier) ||
            std::find(hidden.begin(), hidden.end(), pid) != hidden.end()) {
            continue;
        }
        hidden.push_back(pid);
    }
    return hidden;
}

// A null application becomes -1, so the callers' single test for a nonpositive pid covers null as
// well.
Pid processIdentifierOf(const RunningApplicationOperations::Application& application) {
    return application ? application->processIdentifier : -1;
}

} // namespace

bool RunningApplicationOperations::ApplicationReference::matches(
    const std::optional<std::string>& otherBundleIdentifier, Pid otherProcessIdentifier) const {
    // The pid must be positive to count, or two references that both carry -1 would match as one
    // process. When the pids differ, equal bundle identifiers are still enough, so a second
    // instance of an application matches too.
    if (otherProcessIdentifier > 0 && otherProcessIdentifier == processIdentifier) {
        return true;
    }
    return sameBundleIdentifier(bundleIdentifier, otherBundleIdentifier);
}

bool RunningApplicationOperations::activateByProcessIdentifier(const Application& application,
                                                               bool bringAllWindowsForward) const {
    const Pid pid = processIdentifierOf(application);
    if (pid <= 0) {
        Loggers::items.error("Cannot activate an application through process operations with pid %{public}d", pid);
        return false;
    }
    return activateHandler(application, bringAllWindowsForward);
}

bool RunningApplicationOperations::hideProcess(Pid processIdentifier) const {
    if (processIdentifier <= 0) {
        Loggers::items.error("Cannot hide an application through process operations with pid %{public}d",
                             processIdentifier);
        return false;
    }
    return hideHandler(processIdentifier);
}

std::vector<Pid> RunningApplicationOperations::processIdentifiersToHide(RunningApplicationClickAction action,
                                                                        const ApplicationReference& target) const {
    switch (action) {
    case RunningApplicationClickAction::hidePrevious:
        return previousToHide(*this, target);
    case RunningApplicationClickAction::hideOthers:
        return othersToHide(*this, target);
    // Other click actions hide nothing, and neither application handler is asked.
    default:
        return {};
    }
}

bool RunningApplicationOperations::terminate(const Application& application,
                                             RunningApplicationTerminationAction action) const {
    if (!supportsTermination) {
        return false;
    }
    // A plain quit needs only a record and leaves the pid to the handler, while the force quit
    // below also demands a positive pid.
    if (action == RunningApplicationTerminationAction::quit) {
        return application && terminateHandler(application);
    }
    const Pid pid = processIdentifierOf(application);
    if (pid <= 0) {
        Loggers::items.error("Cannot force quit an application without a live process, pid %{public}d", pid);
        return false;
    }
    return forceTerminateHandler(application);
}

// Nonpositive pids must never reach the handler: to POSIX `kill`, 0 addresses the caller's process
// group, -1 every process it may signal, and other negative numbers a whole group.
RunningApplicationOperations::SIGKILLOutcome RunningApplicationOperations::sendSIGKILL(Pid processIdentifier) const {
    if (processIdentifier <= 0) {
        Loggers::items.error("Refused to send SIGKILL to nonpositive pid %{public}d", processIdentifier);
        return SIGKILLOutcome::failed;
    }
    if (sendSIGKILLHandler(processIdentifier)) {
        return SIGKILLOutcome::sent;
    }
    // A kill can fail because the process ended by itself in the meantime. Asking whether it still
    // exists separates that harmless case from a real failure.
    return processExistsHandler(processIdentifier) ? SIGKILLOutcome::failed : SIGKILLOutcome::noSuchProcess;
}

// Static, with the operations taken by value, so the coroutine keeps its own copy of the handler
// while it waits for the stop to finish.
Task<Expected<void, Error>> RunningApplicationOperations::stopInBackground(RunningApplicationOperations operations,
                                                                           RunningApplicationDescriptor descriptor) {
    if (!operations.supportsTermination) {
        co_return unexpected(Error::cocoa(CocoaError::featureUnsupported));
    }
    co_return co_await operations.stopRunningInBackgroundHandler(std::move(descriptor));
}

// Ignores its argument and fails at once with the unsupported-feature error, in the signature of
// an open handler; the function below does the same for stopping.
Task<Expected<RunningApplicationOperations::Application, Error>> RunningApplicationOperations::refuseOpen(Url) {
    co_return unexpected(Error::cocoa(CocoaError::featureUnsupported));
}

Task<Expected<void, Error>> RunningApplicationOperations::refuseStop(RunningApplicationDescriptor) {
    co_return unexpected(Error::cocoa(CocoaError::featureUnsupported));
}

} // namespace zelmar
