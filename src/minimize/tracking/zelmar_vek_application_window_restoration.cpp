/*
 * Restores an application's minimized windows and then activates it, in a task that can be
 * cancelled. start() matches the descriptor to a running process and spawns the task, which first
 * awaits an optional earlier one. Our own process is then handed to a callback, while another
 * application needs authorization before its windows are walked. Accessibility calls run on the
 * walk executor and the checks for cancellation and identity on the main one, so the walk hops
 * between them for each window. Tasks share the constant environment, which therefore outlives the
 * object that started them.
 */
#include "minimize/tracking/zelmar_vek_application_window_restoration.h"

#include "minimize/tracking/zelmar_vek_minimization_window_reader.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/text/logged_text.h"

#include <utility>
#include <vector>

namespace zelmar {

namespace {

using Restoration = ZelmarVekApplicationWindowRestoration;
using Environment = Restoration::Environment;

// Another application's name, cut for a log line.
std::string nameOf(const RunningApplicationDescriptor& descriptor) {
    return loggedForeignText(descriptor.localizedName);
}

// The CF type identifier the system gives a value, 0 for none.
unsigned long typeIdentifier(const std::optional<platform::AXValue>& value) {
    // Relies on typeText() giving "nil" or a decimal number, because std::stoul throws on text
    // that does not begin with one.
    const std::string text = ZelmarVekMinimizationWindowReader::typeText(value);
    return text == "nil" ? 0 : std::stoul(text);
}

// Decides what to do with one window without changing its minimized state. The walk passes over
// both `failed` and `skip`; they differ in that a failure has been logged.
Restoration::Decision classifyWindow(const Environment& environment, long index, const platform::AXElement& window,
                                     const std::string& name, platform::Pid pid) {
    platform::Accessibility& accessibility = *environment.accessibility;
    // Set before the reads below, so that an application that does not answer cannot hold the walk
    // executor for longer than this timeout on each of them.
    if (const platform::AXError error = accessibility.setMessagingTimeout(window, Restoration::restorationTimeout);
        error != platform::kAXErrorSuccess) {
        Loggers::windows.error("Setting window restoration timeout failed for %{public}s, PID %{public}d, window index "
                               "%{public}ld, error %{public}d",
                               name, pid, index, error);
        return Restoration::Decision::failed;
    }
    const platform::AXAttributeResult read = accessibility.copyAttribute(window, platform::kAXMinimizedAttribute);
    // Needs both a successful read and a Boolean value. A success that carries another type also
    // counts as failed, and its log line then shows the success code.
    const bool* minimized =
        read.error == platform::kAXErrorSuccess && read.value ? std::get_if<bool>(&*read.value) : nullptr;
    if (!minimized) {
        Loggers::windows.error(
            "Reading minimized state failed for %{public}s, PID %{public}d, window index %{public}ld, error %{public}d",
            name, pid, index, read.error);
        return Restoration::Decision::failed;
    }
    if (!*minimized) {
        return Restoration::Decision::skip;
    }
    // Where the system offers no window numbers, the result is made to look like a failed lookup,
    // so both cases take the same path below.
    const platform::AXWindowNumberResult number =
        accessibility.hasWindowNumber() ? accessibility.windowNumber(window)
                                        : platform::AXWindowNumberResult{platform::kAXErrorNotImplemented, 0};
    if (number.error != platform::kAXErrorSuccess || number.number == 0) {
        Loggers::windows.error("Reading native window identity before restoration failed for %{public}s, PID "
                               "%{public}d, window index %{public}ld, error %{public}d",
                               name, pid, index, number.error);
        // The window is known to be minimized and only its space cannot be checked, so it is
        // restored all the same.
        return Restoration::Decision::restore;
    }
    const std::optional<bool> onSpace =
        environment.windowHasAssignedSpace ? environment.windowHasAssignedSpace(number.number) : std::nullopt;
    // Only a definite false skips the window. True restores it, and so does nullopt, whether the
    // callback is absent or could not tell.
    return onSpace == false ? Restoration::Decision::skip : Restoration::Decision::restore;
}

bool restoreWindow(const Environment& environment, long index, const platform::AXElement& window,
                   const std::string& name, platform::Pid pid) {
    const platform::AXError error =
        environment.accessibility->setAttribute(window, platform::kAXMinimizedAttribute, platform::AXValue(false));
    // A refused write is logged and leaves the window out of the count, but the walk goes on to
    // the next one.
    if (error != platform::kAXErrorSuccess) {
        Loggers::windows.error(
            "Restoring window failed for %{public}s, PID %{public}d, window index %{public}ld, error %{public}d", name,
            pid, index, error);
        return false;
    }
    return true;
}

// Whether the restoration may go on: not cancelled and still the same application. Main thread.
bool stillCurrent(const Environment& environment, const RunningApplicationDescriptor& descriptor,
                  const platform::RunningApplicationRef& application) {
    // Cancellation is tested first, so a cancelled task does not log a refusal from
    // resolveApplication(). Passing `application` ties the check to the process found at the
    // start.
    return !currentTaskIsCancelled() && Restoration::resolveApplication(environment, descriptor, application);
}

// Walks the application's windows on the walk executor, checking the application on the main
// thread before each window and each restore; answers how many it restored.
Task<std::size_t> restoreMinimizedWindows(std::shared_ptr<const Environment> environment,
                                          RunningApplicationDescriptor descriptor,
                                          platform::RunningApplicationRef application) {
    if (!stillCurrent(*environment, descriptor, application)) {
        co_return 0;
    }
    // Name and process identifier are taken before the hop, so the walk executor works with plain
    // copies and does not touch the application object.
    const std::string name = nameOf(descriptor);
    const platform::Pid pid = application->processIdentifier;
    co_await resumeOn(*environment->walkExecutor);
    platform::Accessibility& accessibility = *environment->accessibility;
    const platform::AXElement element = accessibility.applicationElement(pid);
    if (const platform::AXError error = accessibility.setMessagingTimeout(element, Restoration::restorationTimeout);
        error != platform::kAXErrorSuccess) {
        Loggers::windows.error("Setting restoration timeout failed for %{public}s, PID %{public}d, error %{public}d",
                               name, pid, error);
        co_return 0;
    }
    const platform::AXAttributeResult list = accessibility.copyAttribute(element, platform::kAXWindowsAttribute);
    const auto* windows = list.error == platform::kAXErrorSuccess && list.value
                              ? std::get_if<std::vector<platform::AXElement>>(&*list.value)
                              : nullptr;
    // An empty list is a valid answer and leads to a count of 0 without a log line; only a failed
    // read or another type ends here.
    if (!windows) {
        Loggers::windows.error("Reading windows to restore failed for %{public}s, PID %{public}d, error %{public}d, CF "
                               "type %{public}lu",
                               name, pid, list.error, typeIdentifier(list.value));
        co_return 0;
    }
    // The list is read once. A window opened during the walk is not visited, and the index in log
    // lines refers to this order.
    const std::vector<platform::AXElement> walk = *windows;
    std::size_t count = 0;
    for (std::size_t index = 0; index < walk.size(); ++index) {
        // The application can quit or the task be cancelled between two windows, and the check
        // belongs on the main thread.
        co_await resumeOn(*environment->mainExecutor);
        if (!stillCurrent(*environment, descriptor, application)) {
            // Leaves the loop instead of returning 0, so windows restored so far still count.
            break;
        }
        co_await resumeOn(*environment->walkExecutor);
        const long position = static_cast<long>(index);
        if (classifyWindow(*environment, position, walk[index], name, pid) != Restoration::Decision::restore) {
            continue;
        }
        // Checked a second time because the reads in classifyWindow() may have waited on the
        // application, and nothing may be written to one that has since gone or been replaced.
        co_await resumeOn(*environment->mainExecutor);
        if (!stillCurrent(*environment, descriptor, application)) {
            break;
        }
        co_await resumeOn(*environment->walkExecutor);
        // Only successful writes count: of three windows, one skipped, one restored and one
        // refused, the result is 1.
        count += restoreWindow(*environment, position, walk[index], name, pid) ? 1 : 0;
    }
    co_return count;
}

Task<void> restore(std::shared_ptr<const Environment> environment, RunningApplicationDescriptor descriptor,
                   platform::RunningApplicationRef application) {
    if (!stillCurrent(*environment, descriptor, application)) {
        co_return;
    }
    const std::string name = nameOf(descriptor);
    const platform::Pid pid = application->processIdentifier;
    // Our own windows are restored through the callback, without authorization or the walk. It
    // gets a function to ask about cancellation while it works.
    if (pid == environment->ownProcess) {
        const std::size_t restored = environment->restoreOwnWindows
                                         ? environment->restoreOwnWindows([] { return currentTaskIsCancelled(); })
                                         : 0;
        // With nothing restored, our application is not brought forward.
        if (restored > 0 && !currentTaskIsCancelled() && environment->activateOwnApplication) {
            environment->activateOwnApplication();
        }
        co_return;
    }
    // Begins as a failure, so an environment without an `authorize` callback takes the logged path
    // below instead of walking the windows.
    Restoration::Authorization authorization{Restoration::Authorization::Outcome::failed,
                                             "Accessibility cannot be asked for"};
    if (environment->authorize) {
        authorization = co_await environment->authorize(descriptor.localizedName);
    }
    // A cancelled authorization ends quietly, while a failed one is logged with its description.
    if (authorization.outcome == Restoration::Authorization::Outcome::cancelled) {
        co_return;
    }
    if (authorization.outcome == Restoration::Authorization::Outcome::failed) {
        Loggers::windows.error("Could not authorize restoring all windows of %{public}s, PID %{public}d: %{public}s",
                               name, pid, authorization.description);
        co_return;
    }
    // The application may have quit while authorization was awaited, so the earlier check no
    // longer holds.
    if (!stillCurrent(*environment, descriptor, application)) {
        co_return;
    }
    const std::size_t count = co_await restoreMinimizedWindows(environment, descriptor, application);
    // Activation follows only if at least one window came back and the application is still the
    // same one.
    if (count == 0 || !stillCurrent(*environment, descriptor, application)) {
        co_return;
    }
    if (!environment->runningApplications->activate(application, platform::ActivationOptions::allWindows)) {
        Loggers::windows.error("Activating %{public}s after restoring %{public}ld windows failed, PID %{public}d", name,
                               static_cast<long>(count), pid);
    }
}

// Parameters are taken by value because the coroutine runs on after start() has returned;
// references to that call's arguments would dangle.
Task<void> afterPrevious(std::shared_ptr<const Environment> environment, RunningApplicationDescriptor descriptor,
                         platform::RunningApplicationRef application, std::optional<TaskHandle<void>> previous) {
    if (previous) {
        try {
            co_await *previous;
        } catch (...) {
            // The first half's outcome is its own; the native half goes on regardless.
        }
    }
    // The catch above would also swallow a cancellation thrown by the wait, so it is asked for
    // explicitly before any window is touched.
    if (currentTaskIsCancelled()) {
        co_return;
    }
    co_await restore(environment, descriptor, application);
}

} // namespace

ZelmarVekApplicationWindowRestoration::ZelmarVekApplicationWindowRestoration(Environment environment)
    : environment_(std::make_shared<const Environment>(std::move(environment))) {}

// Cancelling is cooperative: a task notices it at its next check, and windows restored before then
// stay restored.
ZelmarVekApplicationWindowRestoration::~ZelmarVekApplicationWindowRestoration() {
    for (const TaskHandle<void>& task : running_) {
        task.cancel();
    }
}

platform::RunningApplicationRef
ZelmarVekApplicationWindowRestoration::resolveApplication(const Environment& environment,
                                                          const RunningApplicationDescriptor& descriptor,
                                                          const platform::RunningApplicationRef& expected) {
    const platform::Pid pid = descriptor.id.processIdentifier;
    // A descriptor without a live process is not looked up at all and is refused below.
    platform::RunningApplicationRef found =
        descriptor.hasLiveProcess ? environment.runningApplications->runningApplication(pid) : nullptr;
    // The launch date guards against a reused process identifier: if process 500 quits and another
    // application gets 500, the dates differ and the restoration is refused. `expected` is null
    // only for the first lookup in start(); later checks also demand the same application.
    if (!found || found->isTerminated || found->launchDate != descriptor.launchDate ||
        (expected && !platform::isSameApplication(*found, *expected))) {
        Loggers::windows.error("Refused to restore windows for stale or unavailable application %{public}s, PID "
                               "%{public}d",
                               nameOf(descriptor), pid);
        return nullptr;
    }
    return found;
}

// Gives nullopt when the application cannot be resolved; no task is spawned then and `after` is
// not awaited.
std::optional<TaskHandle<void>>
ZelmarVekApplicationWindowRestoration::start(const RunningApplicationDescriptor& descriptor,
                                             std::optional<TaskHandle<void>> after) {
    const platform::RunningApplicationRef application = resolveApplication(*environment_, descriptor, nullptr);
    if (!application) {
        return std::nullopt;
    }
    // Happens within the call itself, before the task waits or reads anything, and so even if no
    // window turns out to be minimized. Our own process has nobody to yield to.
    if (application->processIdentifier != environment_->ownProcess && environment_->yieldActivation) {
        environment_->yieldActivation(application);
    }
    // Finished handles are dropped only here, which keeps the list from growing with every start.
    std::erase_if(running_, [](const TaskHandle<void>& task) { return task.isFinished(); });
    running_.push_back(
        spawn(*environment_->mainExecutor, afterPrevious(environment_, descriptor, application, std::move(after))));
    // The caller gets a copy of the handle, while the one in the list lets the destructor cancel
    // the task.
    return running_.back();
}

} // namespace zelmar
