/*
 * Settles whether off-screen windows are open by checking a finished window list against what the
 * owning applications report through Accessibility. A read awaits the inner source, picks the
 * processes worth asking, hops to the dependency queue, queries them one after another and only
 * then writes the answers into the list. The helpers keep no state; what outlasts a read is the
 * shared state object, whose mutex guards the record of what has been logged. Choosing processes
 * and settling windows use the same candidate test, so a window that fails it neither causes a
 * query nor is changed by one.
 */
#include "running/windows/zelmar_vek_running_application_window_source.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

using platform::AXError;
using platform::Pid;

// Compared strictly and on both sides: a window of 3 by 500 is left out, one of 4 by 4 is taken.
constexpr double kMinimumWindowExtent = 3;

// A complete answer from one process. A number missing from the set counts as evidence that the
// window is not open, so a partly read list must not end up here.
struct AccessibilityReading {
    std::set<std::uint32_t> windowNumbers;
    bool isHidden = false;
};

// Three outcomes are told apart: a reading to settle by, a failure text to log, or neither, which
// means the hidden state changed midway and the process is passed over silently.
struct ReadingOutcome {
    std::optional<AccessibilityReading> reading;
    std::string failure;
};

// The test for `id` is also a precondition for `settle`, which dereferences the number without a
// check of its own.
bool isCandidate(const RunningApplicationWindow& window, Pid ownProcess) {
    return !window.isVisible && window.id && window.processIdentifier != ownProcess &&
           window.frame.width() > kMinimumWindowExtent && window.frame.height() > kMinimumWindowExtent;
}

std::set<Pid> candidateProcesses(const std::vector<RunningApplicationWindow>& windows, Pid ownProcess,
                                 const platform::RunningApplications& runningApplications) {
    std::set<Pid> result;
    for (const RunningApplicationWindow& window : windows) {
        // Testing the set first spares a second lookup for a process already accepted; a refused
        // process is looked up again for each further candidate window.
        if (!isCandidate(window, ownProcess) || result.contains(window.processIdentifier)) {
            continue;
        }
        const platform::RunningApplicationRef application =
            runningApplications.runningApplication(window.processIdentifier);
        // A process that is not found, has terminated or is not a regular application is never
        // asked, so its windows keep the `isOpen` they came with.
        if (application && !application->isTerminated &&
            application->activationPolicy == platform::ActivationPolicy::regular) {
            result.insert(window.processIdentifier);
        }
    }
    return result;
}

// The hidden state, or the failure to log.
ReadingOutcome readHidden(const platform::Accessibility& accessibility, const platform::AXElement& application) {
    const platform::AXAttributeResult hidden = accessibility.copyAttribute(application, platform::kAXHiddenAttribute);
    // A missing value and a value of another type both give a null pointer, so one test below
    // covers them together with the error code.
    const bool* flag = hidden.value ? std::get_if<bool>(&*hidden.value) : nullptr;
    if (hidden.error != platform::kAXErrorSuccess || !flag) {
        return {std::nullopt,
                "Reading AXHidden returned " + std::to_string(hidden.error) + " or an invalid hidden state"};
    }
    // The number set stays empty here; `readProcess` takes only the flag from this reading.
    return {AccessibilityReading{{}, *flag}, {}};
}

// The window numbers with the hidden state they were read under. A state that changes during the
// read leaves nothing to settle by, so the read counts for nothing (and is no failure).
ReadingOutcome readProcess(platform::Accessibility& accessibility, Pid pid) {
    const platform::AXElement application = accessibility.applicationElement(pid);
    // Set before the first attribute is read, so that an application that does not answer cannot
    // hold the queue for longer than the time-out on a request.
    if (const AXError error =
            accessibility.setMessagingTimeout(application, ZelmarVekRunningApplicationWindowSource::kMessagingTimeout);
        error != platform::kAXErrorSuccess) {
        return {std::nullopt, "Setting AX messaging timeout returned " + std::to_string(error)};
    }
    // First of two samples of the hidden state, taken on either side of the window list to show
    // whether the list belongs to one state.
    ReadingOutcome before = readHidden(accessibility, application);
    if (!before.reading) {
        return before;
    }
    const platform::AXAttributeResult windows = accessibility.copyAttribute(application, platform::kAXWindowsAttribute);
    const auto* elements = windows.value ? std::get_if<std::vector<platform::AXElement>>(&*windows.value) : nullptr;
    if (windows.error != platform::kAXErrorSuccess || !elements) {
        return {std::nullopt,
                "Reading AXWindows returned " + std::to_string(windows.error) + " or an invalid window list"};
    }
    AccessibilityReading reading;
    for (const platform::AXElement& element : *elements) {
        // An element of no process is none at all.
        if (element.pid <= 0) {
            return {std::nullopt, "AXWindows contained an invalid window element"};
        }
        const platform::AXWindowNumberResult number = accessibility.windowNumber(element);
        // One unreadable number discards the whole reading. Leaving out just that window would
        // make `settle` mark it as not open. A number of 0 counts as unreadable even when the call
        // reports success.
        if (number.error != platform::kAXErrorSuccess || number.number == 0) {
            return {std::nullopt, "Reading an AX window identity returned " + std::to_string(number.error) + ", ID " +
                                      std::to_string(number.number)};
        }
        reading.windowNumbers.insert(number.number);
    }
    ReadingOutcome after = readHidden(accessibility, application);
    if (!after.reading) {
        return after;
    }
    // If the application went from shown to hidden in between, windows may be missing from the
    // list only because of the hiding, and settling by it could mark open windows as closed.
    if (after.reading->isHidden != before.reading->isHidden) {
        return {};
    }
    reading.isHidden = before.reading->isHidden;
    return {std::move(reading), {}};
}

// With numbers {41, 57} read from an application that is not hidden, window 41 becomes open and
// window 60 not open. Had the application been hidden, 41 would still become open and 60 would
// keep its value.
void settle(std::vector<RunningApplicationWindow>& windows, Pid ownProcess,
            const std::map<Pid, AccessibilityReading>& readings) {
    for (RunningApplicationWindow& window : windows) {
        const auto reading = readings.find(window.processIdentifier);
        if (!isCandidate(window, ownProcess) || reading == readings.end()) {
            continue;
        }
        if (reading->second.windowNumbers.contains(*window.id)) {
            window.isOpen = true;
        } else if (!reading->second.isHidden) {
            window.isOpen = false;
        }
    }
}

} // namespace

ZelmarVekRunningApplicationWindowSource::ZelmarVekRunningApplicationWindowSource(Dependencies dependencies)
    : state_(std::make_shared<State>()) {
    state_->dependencies = std::move(dependencies);
}

Task<std::vector<RunningApplicationWindow>> ZelmarVekRunningApplicationWindowSource::windows() {
    return validate(state_, state_->dependencies.inner->windows());
}

// Takes the state by value as a shared pointer: the coroutine's frame then keeps dependencies and
// mutex alive even if the source is destroyed while a read is suspended.
Task<std::vector<RunningApplicationWindow>>
ZelmarVekRunningApplicationWindowSource::validate(std::shared_ptr<State> state,
                                                  Task<std::vector<RunningApplicationWindow>> inner) {
    std::vector<RunningApplicationWindow> windows = co_await std::move(inner);
    const Dependencies& dependencies = state->dependencies;
    // Nothing is asked of other applications before this point, so a cancelled or untrusted read
    // costs no Accessibility request.
    if (currentTaskIsCancelled() || !dependencies.accessibility->isProcessTrusted()) {
        co_return windows;
    }
    if (!dependencies.accessibility->hasWindowNumber()) {
        const std::lock_guard lock(state->mutex);
        // The exchange sets the flag and returns its old value in one step under the lock, so of
        // several overlapping reads only the first logs.
        if (!std::exchange(state->loggedMissingWindowNumber, true)) {
            Loggers::windows.error(
                "Accessibility window validation is unavailable because _AXUIElementGetWindow could not be resolved");
        }
        co_return windows;
    }
    const std::set<Pid> processes =
        candidateProcesses(windows, dependencies.ownProcessIdentifier, *dependencies.runningApplications);
    {
        // A process that came back with off-screen windows has its failures logged again.
        const std::lock_guard lock(state->mutex);
        std::erase_if(state->loggedFailures, [&](const auto& entry) { return !processes.contains(entry.first); });
    }
    // Tested after the record has been pruned, so a read without candidates still empties it.
    // Returning here also spares the hop to the queue.
    if (processes.empty()) {
        co_return windows;
    }
    co_await resumeOn(*dependencies.queue);
    std::map<Pid, AccessibilityReading> readings;
    for (const Pid pid : processes) {
        // Checked before each process, as a query may take up to several time-outs. Readings
        // already gathered are dropped, so a cancelled read returns the list untouched instead of
        // half settled.
        if (currentTaskIsCancelled()) {
            co_return windows;
        }
        ReadingOutcome outcome = readProcess(*dependencies.accessibility, pid);
        if (outcome.reading) {
            readings.emplace(pid, *std::move(outcome.reading));
            continue;
        }
        if (outcome.failure.empty()) {
            continue;
        }
        const std::lock_guard lock(state->mutex);
        // Insertion succeeds only for a text not yet recorded for this process. The texts carry
        // the error code, so the same step failing with a different code is logged as a new
        // failure.
        if (state->loggedFailures[pid].insert(outcome.failure).second) {
            Loggers::windows.error("Open-window validation for PID %{public}d is unavailable: %{public}s", pid,
                                   outcome.failure);
        }
    }
    settle(windows, dependencies.ownProcessIdentifier, readings);
    co_return windows;
}

std::shared_ptr<RunningApplicationWindowSourcing>
makeDefaultRunningApplicationWindowSource(std::shared_ptr<platform::WindowServer> windowServer,
                                          std::shared_ptr<platform::Accessibility> accessibility,
                                          std::shared_ptr<platform::RunningApplications> runningApplications,
                                          Executor& queue, platform::Pid ownProcessIdentifier) {
    ZelmarVekRunningApplicationWindowSource::Dependencies dependencies;
    dependencies.inner = std::make_shared<CoreGraphicsRunningApplicationWindowSource>(std::move(windowServer), queue);
    dependencies.accessibility = std::move(accessibility);
    dependencies.runningApplications = std::move(runningApplications);
    dependencies.queue = &queue;
    dependencies.ownProcessIdentifier = ownProcessIdentifier;
    return std::make_shared<ZelmarVekRunningApplicationWindowSource>(std::move(dependencies));
}

} // namespace zelmar
