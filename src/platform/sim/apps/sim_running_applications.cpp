/*
 * Forwards queries about running applications, and actions on them, to the World's process table,
 * and keeps no state besides the reference to the World. An action on an ordinary record passes
 * through actedOn, which checks that the record still stands for a live process and asks the fault
 * rules. It then changes the table and hands its answer to logged. Activating or terminating this
 * program's own record branches off before that, because the program has to be asked rather than
 * acted on.
 */
#include "platform/sim/apps/sim_running_applications.h"

#include "platform/sim/dock/world_dock.h"

#include "platform/sim/apps/world_apps.h"
#include "platform/sim/world.h"

namespace zelmar::platform::sim {

std::vector<RunningApplicationRef> SimRunningApplications::runningApplications() const {
    return world_.apps().workspaceApplications();
}

RunningApplicationRef SimRunningApplications::runningApplication(Pid pid) const {
    // The table is searched first; this program's own record is kept apart from it, so a miss here
    // is not yet the answer.
    if (RunningApplicationRef found = world_.apps().process(pid)) {
        return found;
    }
    // As on the Mac, this program's own process is found by its identifier too.
    RunningApplicationRef self = world_.apps().self();
    return self->processIdentifier == pid ? self : nullptr;
}

RunningApplicationRef SimRunningApplications::currentApplication() const {
    return world_.apps().self();
}

RunningApplicationRef SimRunningApplications::frontmostApplication() const {
    return world_.apps().frontmost();
}

Signal<>& SimRunningApplications::runningApplicationsChanged() {
    return world_.apps().changed();
}

ApplicationMessages& SimRunningApplications::applicationMessages() {
    return world_.apps().messages();
}

// One signal carries the changes of all records and properties, so each connection filters for its
// own. A null application gives an empty weak pointer, and onChange then never runs.
Connection SimRunningApplications::observe(const RunningApplicationRef& application,
                                           RunningApplicationProperty property, std::function<void()> onChange) {
    // The record is held weakly: an observation keeps nothing alive, and a record gone is never
    // mistaken for a later one at the same address.
    return world_.apps().propertyChanged().connect(
        [observed = std::weak_ptr<const RunningApplication>(application), property, onChange = std::move(onChange)](
            const RunningApplication* changed, RunningApplicationProperty changedProperty) {
            // The lock also keeps the record alive until onChange has returned.
            const RunningApplicationRef record = observed.lock();
            // Records are compared by address and not by process identifier, so an observer still
            // hears from a record whose identifier has just changed.
            if (record && record.get() == changed && changedProperty == property) {
                onChange();
            }
        });
}

namespace {

// A program started without a bundle has no identifier, so one with process 501 is logged as
// "501".
std::string nameOf(const RunningApplication& application) {
    return application.bundleIdentifier.value_or(std::to_string(application.processIdentifier));
}

} // namespace

// There are three outcomes: null refuses the action, a process with `dropped` false lets it go
// ahead, and a process with `dropped` true means answering true without touching the table.
std::shared_ptr<RunningApplication> SimRunningApplications::actedOn(const RunningApplicationRef& application,
                                                                    std::string_view action, bool& dropped) const {
    dropped = false;
    // A record keeps its process identifier after it has ended, so isTerminated has to be tested
    // as well.
    if (!application || application->processIdentifier <= 0 || application->isTerminated) {
        return nullptr;
    }
    std::shared_ptr<RunningApplication> process = world_.apps().process(application->processIdentifier);
    // The identifier may by now belong to another record, so the table must hold this very object.
    // This program's own record is refused here too, as the table has no process for it.
    if (process.get() != application.get()) {
        return nullptr;
    }
    const std::string operation = "RunningApplications." + std::string(action);
    if (auto fault = world_.faults().take(operation, application->bundleIdentifier.value_or(""))) {
        // Every kind of fault other than drop refuses the action.
        dropped = fault->kind == FaultAction::Kind::drop;
        return dropped ? process : nullptr;
    }
    return process;
}

// Gives the answer back unchanged so that an action can end with this call. A null record is
// logged with an empty name.
bool SimRunningApplications::logged(const RunningApplicationRef& application, std::string_view action,
                                    bool answer) const {
    world_.calls().record("RunningApplications", action, {application ? nameOf(*application) : std::string()},
                          answer ? "true" : "false");
    return answer;
}

bool SimRunningApplications::isOwnRecord(const RunningApplicationRef& application) const {
    return application && application == world_.apps().self();
}

bool SimRunningApplications::activate(const RunningApplicationRef& application, ActivationOptions) {
    // This has to come before actedOn, which would refuse the own record. No fault rule is asked
    // on this path.
    if (isOwnRecord(application)) {
        world_.post(world_.apps().ownActivationRequested());
        return logged(application, "activate", true);
    }
    bool dropped = false;
    const auto process = actedOn(application, "activate", dropped);
    // A dropped activation skips bringToFront, which would otherwise answer false for a
    // background-only application.
    return logged(application, "activate",
                  process && (dropped || world_.apps().bringToFront(process->processIdentifier)));
}

bool SimRunningApplications::hide(const RunningApplicationRef& application) {
    bool dropped = false;
    const auto process = actedOn(application, "hide", dropped);
    // setHidden answers false when the application is already hidden, so the list's change is
    // posted only for a real one.
    if (process && !dropped && world_.apps().setHidden(process, true)) {
        world_.post(world_.apps().changed());
    }
    // The answer tells whether the request was accepted, so hiding an already hidden application
    // is true as well.
    return logged(application, "hide", process != nullptr);
}

bool SimRunningApplications::unhide(const RunningApplicationRef& application) {
    bool dropped = false;
    const auto process = actedOn(application, "unhide", dropped);
    if (process && !dropped && world_.apps().setHidden(process, false)) {
        world_.post(world_.apps().changed());
    }
    return logged(application, "unhide", process != nullptr);
}

bool SimRunningApplications::terminate(const RunningApplicationRef& application) {
    if (isOwnRecord(application)) {
        world_.post(world_.apps().ownTerminationRequested());
        return logged(application, "terminate", true);
    }
    bool dropped = false;
    const auto process = actedOn(application, "terminate", dropped);
    // `process` shares ownership of the record, so its identifier can still be read below after
    // quit has taken it out of the table.
    const bool quit = process && (dropped || world_.apps().quit(process->processIdentifier));
    // launchd starts a new Dock when its process goes.
    if (quit && !dropped && process->processIdentifier == world_.dock().pid()) {
        world_.dock().relaunch();
    }
    return logged(application, "terminate", quit);
}

// The own record has no branch here, unlike in terminate: actedOn refuses it and the answer is
// false.
bool SimRunningApplications::forceTerminate(const RunningApplicationRef& application) {
    bool dropped = false;
    const auto process = actedOn(application, "forceTerminate", dropped);
    return logged(application, "forceTerminate",
                  process && (dropped || world_.apps().quit(process->processIdentifier)));
}

} // namespace zelmar::platform::sim
