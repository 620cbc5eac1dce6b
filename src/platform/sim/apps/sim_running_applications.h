#pragma once

// SimRunningApplications: the RunningApplications facility of the simulated Mac, a view of the
// World's process table (WorldApps). Reads are not logged.
//
// The actions act on the World's process of the record, logged as "RunningApplications" with the
// bundle identifier (or the process identifier) and the answer. They refuse a record without a
// process, one that no longer runs, and any that a fault rule on "RunningApplications.<action>"
// (argument: the bundle identifier) refuses with `fail`; activation also refuses background-only
// applications. A `drop` rule makes the action answer true and leave the process as it is, as an
// application that accepts a quit and then never ends. Hiding and unhiding announce the change as the process table's
// change.
//
// The list holds this program's own record too (WorldApps::workspaceApplications). Activating or
// terminating that record asks the program itself (WorldApps::ownActivationRequested and
// ownTerminationRequested) and answers true; the other actions refuse it.

#include "platform/apps/running_applications.h"

namespace zelmar::platform::sim {

class World;

class SimRunningApplications final : public RunningApplications {
public:
    explicit SimRunningApplications(World& world) : world_(world) {}

    std::vector<RunningApplicationRef> runningApplications() const override;
    RunningApplicationRef runningApplication(Pid pid) const override;
    RunningApplicationRef frontmostApplication() const override;
    RunningApplicationRef currentApplication() const override;
    Signal<>& runningApplicationsChanged() override;
    ApplicationMessages& applicationMessages() override;
    Connection observe(const RunningApplicationRef& application, RunningApplicationProperty property,
                       std::function<void()> onChange) override;

    bool activate(const RunningApplicationRef& application, ActivationOptions options) override;
    bool hide(const RunningApplicationRef& application) override;
    bool unhide(const RunningApplicationRef& application) override;
    bool terminate(const RunningApplicationRef& application) override;
    bool forceTerminate(const RunningApplicationRef& application) override;

    using RunningApplications::runningApplications;

private:
    // The World's process of `application` when the action may go ahead; `dropped` tells that a fault
    // rule accepted the action without letting it happen.
    std::shared_ptr<RunningApplication> actedOn(const RunningApplicationRef& application, std::string_view action,
                                                bool& dropped) const;
    bool logged(const RunningApplicationRef& application, std::string_view action, bool answer) const;
    bool isOwnRecord(const RunningApplicationRef& application) const;

    World& world_;
};

} // namespace zelmar::platform::sim
