#pragma once

// LaunchTracking: decides whether a running application still counts as launching, for the
// running-application monitor's `isLaunching` flag. The monitor holds one as a member, asks
// `trackLaunch` for every descriptor its passes build and `pruneLaunches` with the identities a pass
// still sees; everything runs on the main executor.
//
// - A launch ends when the application reports finished launching or terminated, when the caller
//   says no live process stands behind it, or at its deadline: 30 seconds after its launch date,
//   measured on the continuous clock from the moment the launch is first seen.
// - An ended launch never starts again; its record stays until pruned so that a refresh with the
//   same object and date answers at once. Only an earlier deadline ever replaces a later one.
// - A time-out task per launching record ends launches that no refresh ends. It holds the tracking
//   state and the record weakly, and acts only when, after its sleep, the record is still the
//   current one for its identity, has the deadline the task was started for, is still launching, the
//   monitor is monitoring, and the continuous clock has reached the deadline (a sleep that returns
//   early sleeps again). It then clears the descriptor's flag in the published list at once.
// - Destroying the tracking cancels every time-out task.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/logging/loggers.h"
#include "foundation/logging/signposter.h"
#include "model/applications/running_application_descriptor.h"
#include "model/applications/running_application_identity.h"
#include "running/monitor/monitor_records.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelmar {

inline constexpr Duration kLaunchTimeLimit = std::chrono::seconds(30);

// What launch tracking asks of the monitor that holds it. Every function is called on the main
// executor and must be set.
struct LaunchTrackingHooks {
    std::function<bool()> isMonitoring;
    std::function<WallDate()> wallNow;
    // The clock that keeps counting while the computer sleeps.
    std::function<ContinuousInstant()> monotonicNow;
    // Completes at the instant; throws CancellationError when its task is cancelled.
    std::function<Task<void>(ContinuousInstant)> sleepUntilLaunchDeadline;
    // The published list, and its replacement (which notifies the list's observers).
    std::function<const std::vector<RunningApplicationDescriptor>&()> applications;
    std::function<void(std::vector<RunningApplicationDescriptor>)> assignApplications;
    // The descriptor diagnostic line of the monitor's change log, with its label.
    std::function<void(std::string_view label, const RunningApplicationDescriptor&)> logDescriptor;
};

class LaunchTracking {
public:
    using Launches = std::unordered_map<RunningApplicationIdentity, std::shared_ptr<ApplicationLaunch>>;
    using IdentitySet = std::unordered_set<RunningApplicationIdentity>;

    // `main` must outlive the tracking and its time-out tasks.
    LaunchTracking(Executor& main, LaunchTrackingHooks hooks, Signposter signposter = Signposter(Loggers::app));
    ~LaunchTracking();
    LaunchTracking(const LaunchTracking&) = delete;
    LaunchTracking& operator=(const LaunchTracking&) = delete;

    // Whether the identity is still launching. `hasLiveProcess`: the application has an object with a
    // positive process identifier.
    bool trackLaunch(const RunningApplicationIdentity& identity, const platform::RunningApplicationRef& application,
                     const std::optional<WallDate>& launchDate, bool hasLiveProcess);

    // Removes the launches whose identity is not in the set, cancelling their time-out tasks.
    void pruneLaunches(const IdentitySet& identities);

    // Clears `isLaunching` of the first published descriptor with this id, when it is launching, and
    // writes its diagnostic line and signpost event.
    void completeLaunch(const RunningApplicationIdentity& identity);

    // The application object reported finished launching: ends every launching record of its
    // process whose object is the same application and whose launch date agrees (either date
    // missing, or equal), and completes each one.
    void finishLaunchesOfApplication(const platform::RunningApplicationRef& application);

    // Monitoring stopped: every time-out task is cancelled; the records stay.
    void cancelTimeoutTasks();

    // Now on the monotonic clock plus what is left of the time limit after the launch date; a
    // missing date, one in the future or one that is not a number leaves the whole limit.
    ContinuousInstant launchDeadline(const std::optional<WallDate>& launchDate) const;

    const Launches& applicationLaunches() const;

    // Shared with the tracking's tasks, which hold it weakly; defined in the source file.
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace zelmar
