#pragma once

// RunningApplicationMonitorHooks: the running-application monitor's contacts with the system,
// replaceable one by one, and the ones of normal operation.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/url.h"
#include "model/applications/saved_application_descriptor.h"
#include "platform/apps/private_application_services.h"
#include "platform/apps/running_applications.h"
#include "running/launch_services/launch_services_running_application_sourcing.h"
#include "running/monitor/monitor_records.h"
#include "running/monitor/sources/application_observation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelmar {

// The monitor's contacts with the system, replaceable one by one. All are called on the main
// executor and must be set, except the source factory, whose absence reads as a registry that
// cannot be bound. `defaultRunningApplicationMonitorHooks` gives the ones of normal operation.
struct RunningApplicationMonitorHooks {
    using ChangeHandler = std::function<void(ApplicationChange)>;
    using SourceFactory = std::function<std::shared_ptr<LaunchServicesRunningApplicationSourcing>()>;

    // Observes one workspace application object until the observation is cancelled or released.
    std::function<std::shared_ptr<ApplicationObservation>(const platform::RunningApplicationRef&, ChangeHandler)>
        observeApplication;
    std::function<WallDate()> wallNow;
    std::function<ContinuousInstant()> monotonicNow;
    // Completes at the instant; throws CancellationError when its task is cancelled.
    std::function<Task<void>(ContinuousInstant)> sleepUntilLaunchDeadline;
    // Nothing when the private registry cannot be bound.
    SourceFactory makeLaunchServicesApplicationSource;
    std::function<SavedApplicationDescriptor(const std::string&)> resolveSavedApplication;
};

// The hooks of normal operation: observation of the four properties through the workspace,
// the system's clocks, sleeping on `clock`, the given source factory, and saved applications named
// after the bundle that `applicationURL` finds (the identifier itself, without location, when none).
RunningApplicationMonitorHooks
defaultRunningApplicationMonitorHooks(platform::RunningApplications& workspace, Executor& mainExecutor, Clock& clock,
                                      RunningApplicationMonitorHooks::SourceFactory makeSource,
                                      std::function<std::optional<Url>(const std::string&)> applicationURL);

// The factory of the private registry's source over `services`; it makes nothing when the
// registry's functions cannot be bound. Snapshots away from the main thread run on `background`.
RunningApplicationMonitorHooks::SourceFactory
launchServicesApplicationSourceFactory(platform::PrivateApplicationServices& services, MainExecutor& mainQueue,
                                       Executor& background);

} // namespace zelmar
